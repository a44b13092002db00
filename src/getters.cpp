// The integer readers, the platform-file variants and the call that does
// nothing: thin layers over get_string_from_inf_file.
#include "decimal.h"
#include "inffile.h"

// A result of 0 is ambiguous: the lookup failed, the text has no leading number, or the number is
// 0. get_integer_from_inf_file_v2 tells a failed lookup apart.
extern "C" int32_t get_integer_from_inf_file(const char* path, const char* section, const char* key)
{
    char number[INF_NUMBER_SIZE];
    if (get_string_from_inf_file(path, section, key, number, sizeof number) == nullptr) {
        return 0;
    }
    return inffile::decimal_to_int32(number);
}

// Returns 0 on success and -1 on failure. *value is written only on success, so a default put
// there beforehand survives a failed lookup; text such as "abc" still succeeds, with 0.
extern "C" int32_t get_integer_from_inf_file_v2(const char* path, const char* section, const char* key,
                                                int32_t* value)
{
    // Tested before the lookup, so a null value costs no file access.
    if (value == nullptr) {
        return -1;
    }
    char number[INF_NUMBER_SIZE];
    if (get_string_from_inf_file(path, section, key, number, sizeof number) == nullptr) {
        return -1;
    }
    *value = inffile::decimal_to_int32(number);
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
