// GLib's key file: load the whole file, ask it, free it.  Without a
// section every group is asked in turn, the last answer kept.
#include <glib.h>

#include "implementations.h"

namespace inffile_bench {

namespace {

bool get_from(GKeyFile* file, const char* group, const char* key, char* value, std::size_t len)
{
    gchar* text = g_key_file_get_string(file, group, key, nullptr);
    if (text == nullptr) {
        return false;
    }
    copy_value(text, value, len);
    g_free(text);
    return true;
}

}  // namespace

bool glib_lookup(const char* path, const char* section, const char* key, char* value, std::size_t len)
{
    GKeyFile* file = g_key_file_new();
    bool found = false;
    if (g_key_file_load_from_file(file, path, G_KEY_FILE_NONE, nullptr)) {
        if (section != nullptr) {
            found = get_from(file, section, key, value, len);
        } else {
            gsize count = 0;
            gchar** groups = g_key_file_get_groups(file, &count);
            for (gsize i = 0; i < count; ++i) {
                found = get_from(file, groups[i], key, value, len) || found;
            }
            g_strfreev(groups);
        }
    }
    g_key_file_free(file);
    return found;
}

}  // namespace inffile_bench
