// The integer readers, the platform-file variants and the call that does
// nothing: thin layers over get_string_from_inf_file.
#include "decimal.h"
#include "inffile.h"
#include "lookup.h"

namespace {

// The value of a key converted, from a buffer beside the lookup's own.
// False when the key was not found.
bool find_number(const char* path, const char* section, const char* key, int32_t& number) noexcept
{
    char text[INF_NUMBER_SIZE];
    static_assert(sizeof text + inffile::value_lookup_buffers <= inffile::buffers_stack,
                  "the number's text beside the value lookup's buffers");
    if (get_string_from_inf_file(path, section, key, text, sizeof text) == nullptr) {
        return false;
    }
    number = inffile::decimal_to_int32(text);
    return true;
}

}  // namespace

extern "C" int32_t get_integer_from_inf_file(const char* path, const char* section, const char* key)
{
    int32_t number = 0;
    find_number(path, section, key, number);
    return number;
}

extern "C" int32_t get_integer_from_inf_file_v2(const char* path, const char* section, const char* key,
                                                int32_t* value)
{
    if (value == nullptr || !find_number(path, section, key, *value)) {
        return -1;
    }
    return 0;
}

extern "C" char* get_string_from_platform_inf(const char* section, const char* key, char* dst, size_t len)
{
    return get_string_from_inf_file(INF_PLATFORM_FILE, section, key, dst, len);
}

extern "C" int32_t get_integer_from_platform_inf(const char* section, const char* key)
{
    return get_integer_from_inf_file(INF_PLATFORM_FILE, section, key);
}

// Failure gives -1 and leaves *value as it was, as with an explicit path.
extern "C" int32_t get_integer_from_platform_inf_v2(const char* section, const char* key, int32_t* value)
{
    return get_integer_from_inf_file_v2(INF_PLATFORM_FILE, section, key, value);
}

extern "C" int inffile_update_sprom_num_ports(void)
{
    return 0;
}
