#include "dry_run_checks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "output.h"

namespace inffile_tool {

bool new_file_can_be_made(const edited_file& file)
{
    // Making a file in a folder takes the right to write it and to search
    // it, as the editor's effective user; a read-only file system is
    // EROFS here as it is for the edit's own create.
    if (::faccessat(AT_FDCWD, file.folder().c_str(), W_OK | X_OK, AT_EACCESS) == 0) {
        return true;
    }
    const int error = errno;
    print_error("cannot create a new file in '" + file.folder() + "': " + std::strerror(error) + "; '" + file.name() +
                (file.exists() ? "' is unchanged" : "' was not created"));
    return false;
}

}  // namespace inffile_tool
