// inih: ini_parse calls back for every key line; the handler keeps the
// value of each line that matches, so the last one wins as in this library.
#include <ini.h>

#include <cstring>

#include "implementations.h"

namespace inffile_bench {

namespace {

struct inih_query {
    const char* section;
    const char* key;
    char* value;
    std::size_t len;
    bool found;
};

int keep_matching_value(void* user, const char* section, const char* name, const char* value)
{
    auto* query = static_cast<inih_query*>(user);
    if ((query->section == nullptr || std::strcmp(section, query->section) == 0) &&
        std::strcmp(name, query->key) == 0) {
        copy_value(value, query->value, query->len);
        query->found = true;
    }
    return 1;
}

}  // namespace

bool inih_lookup(const char* path, const char* section, const char* key, char* value, std::size_t len)
{
    inih_query query{section, key, value, len, false};
    ini_parse(path, keep_matching_value, &query);
    return query.found;
}

}  // namespace inffile_bench
