// A strict reader of JSON text for the tool's tests: it accepts only what
// the JSON grammar allows, so output the tool escapes wrongly fails here.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace inffile_test {

struct json_value;
using json_array = std::vector<json_value>;
using json_object = std::map<std::string, json_value>;

struct json_value {
    // null, a boolean, an integer, a string (UTF-8), an array, an object
    std::variant<std::nullptr_t, bool, std::int64_t, std::string, std::shared_ptr<json_array>,
                 std::shared_ptr<json_object>>
        data;

    bool is_null() const { return std::holds_alternative<std::nullptr_t>(data); }
    bool boolean() const { return std::get<bool>(data); }
    std::int64_t integer() const { return std::get<std::int64_t>(data); }
    const std::string& string() const { return std::get<std::string>(data); }
    const json_array& array() const { return *std::get<std::shared_ptr<json_array>>(data); }
    const json_object& object() const { return *std::get<std::shared_ptr<json_object>>(data); }
    const json_value& operator[](const std::string& member) const { return object().at(member); }
};

class json_reader {
public:
    // The value the whole text holds, or nullopt when it is not JSON.
    static std::optional<json_value> parse(std::string_view text)
    {
        if (!well_formed_utf8(text)) {
            return std::nullopt;
        }
        json_reader reader(text);
        auto value = reader.value();
        reader.skip_space();
        if (!value || reader.at_ != text.size()) {
            return std::nullopt;
        }
        return value;
    }

private:
    // JSON text is Unicode: every multi-byte sequence must decode to a code
    // point that needs that many bytes, and to no surrogate.
    static bool well_formed_utf8(std::string_view text)
    {
        for (std::size_t at = 0; at < text.size();) {
            const auto lead = static_cast<unsigned char>(text[at]);
            const std::size_t length = lead < 0x80         ? 1
                                       : lead >> 5 == 0x6  ? 2
                                       : lead >> 4 == 0xE  ? 3
                                       : lead >> 3 == 0x1E ? 4
                                                           : 0;
            if (length == 0 || text.size() - at < length) {
                return false;
            }
            std::uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
            for (std::size_t i = 1; i < length; ++i) {
                const auto next = static_cast<unsigned char>(text[at + i]);
                if (next >> 6 != 0x2) {
                    return false;
                }
                code = code << 6 | (next & 0x3Fu);
            }
            const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
            if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                return false;
            }
            at += length;
        }
        return true;
    }

    explicit json_reader(std::string_view text) : text_(text) {}

    void skip_space()
    {
        while (at_ < text_.size() && std::string_view(" \t\n\r").find(text_[at_]) != std::string_view::npos) {
            ++at_;
        }
    }

    bool take(std::string_view word)
    {
        if (text_.substr(at_).starts_with(word)) {
            at_ += word.size();
            return true;
        }
        return false;
    }

    std::optional<json_value> value()
    {
        skip_space();
        if (take("null")) {
            return json_value{nullptr};
        }
        if (take("true")) {
            return json_value{true};
        }
        if (take("false")) {
            return json_value{false};
        }
        if (at_ < text_.size() && text_[at_] == '"') {
            auto text = string();
            return text ? std::optional<json_value>(json_value{std::move(*text)}) : std::nullopt;
        }
        if (take("[")) {
            return array();
        }
        if (take("{")) {
            return object();
        }
        return integer();
    }

    std::optional<json_value> integer()
    {
        const std::size_t start = at_;
        take("-");
        const std::size_t digits = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            ++at_;
        }
        // At least one digit, and no leading zero.
        if (at_ == digits || (text_[digits] == '0' && at_ - digits > 1)) {
            return std::nullopt;
        }
        return json_value{std::stoll(std::string(text_.substr(start, at_ - start)))};
    }

    std::optional<json_value> array()
    {
        auto items = std::make_shared<json_array>();
        skip_space();
        if (take("]")) {
            return json_value{items};
        }
        for (;;) {
            auto item = value();
            if (!item) {
                return std::nullopt;
            }
            items->push_back(std::move(*item));
            skip_space();
            if (take("]")) {
                return json_value{items};
            }
            if (!take(",")) {
                return std::nullopt;
            }
        }
    }

    std::optional<json_value> object()
    {
        auto members = std::make_shared<json_object>();
        skip_space();
        if (take("}")) {
            return json_value{members};
        }
        for (;;) {
            skip_space();
            auto name = string();
            skip_space();
            if (!name || !take(":")) {
                return std::nullopt;
            }
            auto member = value();
            if (!member || !members->emplace(std::move(*name), std::move(*member)).second) {
                return std::nullopt;
            }
            skip_space();
            if (take("}")) {
                return json_value{members};
            }
            if (!take(",")) {
                return std::nullopt;
            }
        }
    }

    std::optional<std::uint32_t> hex4()
    {
        if (text_.size() - at_ < 4) {
            return std::nullopt;
        }
        std::uint32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            const std::uint32_t digit = c >= '0' && c <= '9'   ? static_cast<std::uint32_t>(c - '0')
                                        : c >= 'a' && c <= 'f' ? static_cast<std::uint32_t>(c - 'a' + 10)
                                        : c >= 'A' && c <= 'F' ? static_cast<std::uint32_t>(c - 'A' + 10)
                                                               : 16;
            if (digit == 16) {
                return std::nullopt;
            }
            unit = unit * 16 + digit;
        }
        return unit;
    }

    static void append_utf8(std::string& out, std::uint32_t code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // A string; its text must be UTF-8 without control characters, and a
    // \u escape of a surrogate must come in a pair.
    std::optional<std::string> string()
    {
        if (!take("\"")) {
            return std::nullopt;
        }
        std::string out;
        while (at_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"') {
                return out;
            }
            if (c < 0x20) {
                return std::nullopt;
            }
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (at_ >= text_.size()) {
                return std::nullopt;
            }
            const char escape = text_[at_++];
            const std::string_view simple = "\"\\/bfnrt";
            const std::string_view meant = "\"\\/\b\f\n\r\t";
            if (const std::size_t i = simple.find(escape); i != std::string_view::npos) {
                out += meant[i];
                continue;
            }
            if (escape != 'u') {
                return std::nullopt;
            }
            auto code = hex4();
            if (code && *code >= 0xDC80 && *code <= 0xDCFF) {
                // A lone low surrogate of this range stands for the byte
                // that was not UTF-8, as inffile writes it.
                out += static_cast<char>(*code & 0xFF);
                continue;
            }
            if (!code || (*code >= 0xDC00 && *code <= 0xDFFF)) {
                return std::nullopt;
            }
            if (*code >= 0xD800 && *code <= 0xDBFF) {
                const auto low = take("\\u") ? hex4() : std::nullopt;
                if (!low || *low < 0xDC00 || *low > 0xDFFF) {
                    return std::nullopt;
                }
                *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
            }
            append_utf8(out, *code);
        }
        return std::nullopt;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace inffile_test
