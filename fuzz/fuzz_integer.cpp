// Fuzz target: the integer conversion on arbitrary value texts, against
// strtoll clamped to the 32-bit limits; directly, and through a file where
// the number buffer holds at most 63 bytes of the value.
#include <inffile.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "decimal.h"
#include "fuzz_support.h"

namespace {

constexpr std::size_t number_max = INF_NUMBER_SIZE - 1;

int32_t reference_integer(const std::string& text)
{
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    return number > INT32_MAX ? INT32_MAX : number < INT32_MIN ? INT32_MIN : static_cast<int32_t>(number);
}

// Checks both integer readers on key "k" of the file at path.
void check_readers(const char* path, const std::string& value_text)
{
    const int32_t expected = reference_integer(value_text.substr(0, number_max));
    int32_t value = 12345;
    FUZZ_CHECK(get_integer_from_inf_file_v2(path, "n", "k", &value) == 0);
    FUZZ_CHECK(value == expected);
    FUZZ_CHECK(get_integer_from_inf_file(path, "n", "k") == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static inffile_fuzz::input_file input;

    // The whole input as a C string: the conversion alone.
    const std::string text(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(inffile::decimal_to_int32(text.c_str()) == reference_integer(text));

    // Its first line, as a value of a key line: "k=" and the text (spaces
    // after "=" are skipped), short enough for the line to be read whole.
    std::string line = text.substr(0, std::min(text.find_first_of(std::string_view("\n#\0", 3)), std::size_t{250}));
    const std::string value = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    check_readers(input.hold("[n]\nk=" + line + "\n"), value + "\n");

    // As the last line of a file that does not end in a newline, its
    // trailing spaces go too.
    check_readers(input.hold("[n]\nk=" + line), value.substr(0, value.find_last_not_of(' ') + 1));
    return 0;
}
