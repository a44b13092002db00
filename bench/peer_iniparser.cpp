// iniparser: load the whole file into a dictionary, ask it, free it.  It
// has no lookup without a section, so that one asks every section in turn.
#include <iniparser.h>

#include <cstdio>

#include "implementations.h"

namespace inffile_bench {

namespace {

bool get_from(dictionary* dict, const char* section, const char* key, char* value, std::size_t len)
{
    char name[512];
    std::snprintf(name, sizeof name, "%s:%s", section, key);
    const char* text = iniparser_getstring(dict, name, nullptr);
    if (text == nullptr) {
        return false;
    }
    copy_value(text, value, len);
    return true;
}

}  // namespace

bool iniparser_lookup(const char* path, const char* section, const char* key, char* value, std::size_t len)
{
    dictionary* dict = iniparser_load(path);
    if (dict == nullptr) {
        return false;
    }
    bool found = false;
    if (section != nullptr) {
        found = get_from(dict, section, key, value, len);
    } else {
        const int sections = iniparser_getnsec(dict);
        for (int i = 0; i < sections; ++i) {
            found = get_from(dict, iniparser_getsecname(dict, i), key, value, len) || found;
        }
    }
    iniparser_freedict(dict);
    return found;
}

}  // namespace inffile_bench
