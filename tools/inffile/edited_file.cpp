#include "edited_file.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cxx_runtime.h"
#include "output.h"
#include "write_calls.h"

namespace inffile_tool {

namespace {

// How often the name may turn out to give another file than the one just
// looked up or locked before the edit gives up: each time, another editor
// created or replaced it in between, so this is reached only when others
// edit without pause.
constexpr int lock_attempts = 1000;

// path resolved: every symbolic link followed, no "." or ".." left.
std::optional<std::string> resolved(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        return std::nullopt;
    }
    std::string result = real;
    std::free(real);
    return result;
}

std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "inffile: message: the system's reason for error", and what follows.
void say(const std::string& message, int error, const std::string& after = "")
{
    print_error(message + ": " + std::strerror(error) + after);
}

// How often a list or a value of an extended attribute may grow between
// its measuring and its reading before the edit gives up.
constexpr int measure_attempts = 100;

// The names of fd's extended attributes that this user can read, each
// ended by a zero byte; nullopt with errno set when they cannot be listed.
// A file system without them lists none.
std::optional<std::string> attribute_names(int fd)
{
    for (int attempt = 0; attempt < measure_attempts; ++attempt) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) {
            return errno == ENOTSUP ? std::optional<std::string>("") : std::nullopt;
        }
        std::string names(static_cast<std::size_t>(size), '\0');
        const ssize_t listed = ::flistxattr(fd, names.data(), names.size());
        if (listed >= 0) {
            names.resize(static_cast<std::size_t>(listed));
            return names;
        }
        if (errno != ERANGE) {
            return std::nullopt;
        }
        // The list grew in between: measure it again.
    }
    return std::nullopt;
}

enum class copied { done, gone, failed };

// Gives to the extended attribute name of from; gone when from lost it
// in between, failed with errno set.
copied copy_attribute(int from, int to, const char* name)
{
    for (int attempt = 0; attempt < measure_attempts; ++attempt) {
        ssize_t size = ::fgetxattr(from, name, nullptr, 0);
        std::string value;
        if (size > 0) {
            value.resize(static_cast<std::size_t>(size));
            size = ::fgetxattr(from, name, value.data(), value.size());
        }
        if (size >= 0) {
            return ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(size), 0) == 0 ? copied::done
                                                                                                : copied::failed;
        }
        if (errno == ENODATA) {
            return copied::gone;
        }
        if (errno != ERANGE) {
            return copied::failed;
        }
        // The value grew in between: measure it again.
    }
    return copied::failed;
}

// Gives to the extended attributes of from that this user can read: its
// access control list and security label among them, which the mode
// alone does not carry.  The name of the attribute that could not be
// copied, empty when none could be listed, with errno set; nullopt when
// all were.
std::optional<std::string> copy_attributes(int from, int to)
{
    const std::optional<std::string> names = attribute_names(from);
    if (!names) {
        return "";
    }
    for (std::size_t at = 0; at < names->size();) {
        const char* const name = names->c_str() + at;
        at += std::strlen(name) + 1;
        if (copy_attribute(from, to, name) == copied::failed) {
            return name;
        }
    }
    return std::nullopt;
}

// Opens the file at target for reading, not following a link there.
// O_NONBLOCK, so that a FIFO is not waited on for a writer before it can
// be refused; but a file that another process holds a lease on (a file
// server's) refuses such an open until the lease is given up, so that open
// is made again waiting, or, within a bounded wait, again and again until
// it is given up.  -1 with errno set (EWOULDBLOCK when the wait ran out).
int open_target(const std::string& target, lock_wait& wait)
{
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
    for (;;) {
        const int fd = ::open(target.c_str(), flags | O_NONBLOCK);
        if (fd >= 0 || errno != EWOULDBLOCK) {
            return fd;
        }
        if (!wait.bounded()) {
            return ::open(target.c_str(), flags);
        }
        if (wait.over()) {
            return -1;
        }
        wait.pause();
    }
}

// Says that another process kept the file from this editor for longer than
// the wait: the lock of another editor, or a lease.
void say_held(const char* what, const std::string& name, const lock_wait& wait, const char* held_by)
{
    print_error(std::string("cannot ") + what + " '" + name + "': " + held_by + ", not given up within " +
                wait.seconds() + " seconds; '" + name + "' is unchanged");
}

// The path of the file that name gives, every symbolic link followed, or
// where a new file of that name goes when there is none; nullopt, the
// reason told, when there is neither.
std::optional<std::string> target_of(const std::string& name)
{
    for (int attempt = 0; attempt < lock_attempts; ++attempt) {
        if (std::optional<std::string> target = resolved(name)) {
            return target;
        }
        const int error = errno;
        struct stat link {};
        if (error != ENOENT) {
            print_file_error("open", name, error);
            return std::nullopt;
        }
        if (::lstat(name.c_str(), &link) != 0) {
            // Not there: a new file in the name's folder.
            const std::optional<std::string> folder = resolved(folder_of(name));
            if (!folder) {
                print_file_error("open", name, errno);
                return std::nullopt;
            }
            return (*folder == "/" ? "" : *folder) + "/" + base_of(name);
        }
        if (S_ISLNK(link.st_mode)) {
            // A symbolic link to nothing, whose target is not this tool's
            // to invent.
            print_file_error("open", name, error);
            return std::nullopt;
        }
        // The name is there now: another editor created it after the name
        // was resolved.  It is resolved again.
    }
    print_error("cannot open '" + name + "': other editors kept creating and removing it");
    return std::nullopt;
}

}  // namespace

std::optional<edited_file> edited_file::open(const std::string& name, lock_wait wait)
{
    wait.start();
    for (int attempt = 0; attempt < lock_attempts; ++attempt) {
        // The folder of the file itself, not of a link to it, is where the
        // new file goes: a rename across folders can fail, and would
        // replace the link rather than edit what it points to.  The name is
        // resolved again on every attempt, as the file it gives may have
        // changed.
        const std::optional<std::string> target = target_of(name);
        if (!target) {
            return std::nullopt;
        }
        edited_file file(name, *target, folder_of(*target));
        // The target has every link followed, so a link found there now
        // was put there since (O_NOFOLLOW fails then), and the name is
        // looked up again.
        const int fd = open_target(file.target_, wait);
        if (fd < 0) {
            if (errno == EWOULDBLOCK) {
                say_held("open", name, wait, "another process holds a lease on it");
                return std::nullopt;
            }
            if (errno == ENOENT) {
                return file;  // does not exist (any longer): it will be created
            }
            if (errno == ELOOP) {
                continue;
            }
            print_file_error("open", name, errno);
            return std::nullopt;
        }
        struct stat named {};
        const lock_result locked = lock_within(fd, wait);
        if (locked == lock_result::timed_out) {
            say_held("lock", name, wait, "it is locked by another editor");
            ::close(fd);
            return std::nullopt;
        }
        if (locked != lock_result::locked || ::fstat(fd, &file.info_) != 0) {
            print_file_error("lock", name, errno);
            ::close(fd);
            return std::nullopt;
        }
        // lstat: a link put in the file's place is not the file.
        if (::lstat(file.target_.c_str(), &named) != 0 || named.st_dev != file.info_.st_dev ||
            named.st_ino != file.info_.st_ino) {
            // Another editor replaced the file while this one waited.
            ::close(fd);
            continue;
        }
        file.fd_ = fd;
        if (!S_ISREG(file.info_.st_mode)) {
            print_error("refused: '" + name + "' is not a regular file: only a file is replaced by a new one");
            return std::nullopt;
        }
        if (file.info_.st_nlink > 1) {
            print_error("refused: '" + name + "' has " + std::to_string(file.info_.st_nlink) +
                        " hard links: the edit writes a new file in its place, so the other names would keep "
                        "the old content");
            return std::nullopt;
        }
        // The new file is put in the old one's place by a rename, which the
        // folder's mode allows: the file's own mode must allow the edit too.
        // (A read-only file system is said when the new file cannot be made.)
        if (::faccessat(AT_FDCWD, file.target_.c_str(), W_OK, AT_EACCESS) != 0 && errno != EROFS) {
            print_file_error("write", name, errno);
            return std::nullopt;
        }
        return file;
    }
    print_error("cannot lock '" + name + "': other editors kept replacing it");
    return std::nullopt;
}

edited_file::edited_file(edited_file&& other) noexcept
    : name_(std::move(other.name_)),
      target_(std::move(other.target_)),
      folder_(std::move(other.folder_)),
      fd_(other.fd_),
      info_(other.info_)
{
    other.fd_ = -1;
}

edited_file::~edited_file()
{
    // Closing the only descriptor of the file releases the lock.
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

edited_file::new_file::new_file(new_file&& other) noexcept : path_(std::move(other.path_)), fd_(other.fd_)
{
    other.fd_ = -1;
    other.path_.clear();
}

edited_file::new_file::new_file(std::string path, int fd) : path_(std::move(path)), fd_(fd)
{
    remove_on_out_of_memory(path_.c_str());
}

edited_file::new_file::~new_file()
{
    if (fd_ >= 0) {
        ::unlink(path_.c_str());
        ::close(fd_);
    }
    if (!path_.empty()) {
        remove_on_out_of_memory(nullptr);
    }
}

std::optional<edited_file::new_file> edited_file::write_new(std::span<const std::string_view> pieces) const
{
    const std::string unchanged = "; '" + name_ + (exists() ? "' is unchanged" : "' was not created");
    std::string temporary = folder_ + "/." + base_of(target_) + ".inffile-XXXXXX";
    const int fd = write_calls::create_temporary(temporary.data());
    if (fd < 0) {
        const int error = errno;
        say("cannot create a new file in '" + folder_ + "'", error, unchanged);
        return std::nullopt;
    }
    new_file written(std::move(temporary), fd);
    for (const std::string_view piece : pieces) {
        for (std::size_t done = 0; done < piece.size();) {
            const long count = write_calls::write_some(fd, piece.data() + done, piece.size() - done);
            if (count <= 0) {
                say("cannot write '" + written.path_ + "'", count < 0 ? errno : ENOSPC, unchanged);
                return std::nullopt;
            }
            done += static_cast<std::size_t>(count);
        }
    }
    return written;
}

edited_file::outcome edited_file::put_in_place(new_file written) const
{
    const std::string unchanged = "; '" + name_ + (exists() ? "' is unchanged" : "' was not created");
    const int fd = written.fd_;
    const std::string& temporary = written.path_;
    const auto fail = [&](const std::string& what, int error) {
        say("cannot " + what, error, unchanged);
        return outcome::failed;
    };
    const std::string written_to = " '" + temporary + "'";
    // The content came first: a write takes from a file its capabilities
    // and, for anyone but root, its set-user-ID and set-group-ID bits,
    // which the steps after it give.
    //
    // Then the owner and group: a change of owner clears the set-user-ID
    // and set-group-ID bits that the mode may set.  Who may not give the
    // new file the old one's owner and group, or its extended attributes,
    // edits nothing, so that no edit changes who may use the file.  Only
    // the system knows all of its rules for that (a folder's group,
    // capabilities, security modules), so the new file is given them and
    // the system says.
    if (exists()) {
        struct stat made {};
        // Not given when the new file has them already (a folder's group
        // passes to the files made in it): some file systems refuse every
        // change of owner.
        if (::fstat(fd, &made) != 0 || ((made.st_uid != info_.st_uid || made.st_gid != info_.st_gid) &&
                                        ::fchown(fd, info_.st_uid, info_.st_gid) != 0)) {
            return fail("give the old file's owner and group to" + written_to, errno);
        }
        if (const std::optional<std::string> attribute = copy_attributes(fd_, fd)) {
            const int error = errno;
            const std::string which =
                attribute->empty() ? "extended attributes" : "extended attribute '" + *attribute + "'";
            return fail("give the old file's " + which + " to" + written_to, error);
        }
    }
    mode_t mode = info_.st_mode & 07777;
    if (!exists()) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) {
        return fail("give the old file's mode to" + written_to, errno);
    }
    if (write_calls::sync(fd) != 0) {
        return fail("flush" + written_to, errno);
    }
    // Closed here, where a failure counts, not by the destructor.
    written.fd_ = -1;
    if (write_calls::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return fail("close" + written_to, error);
    }
    if (write_calls::rename(temporary.c_str(), target_.c_str(), exists()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        if (!exists() && error == EEXIST) {
            return outcome::name_taken;
        }
        return fail("rename" + written_to + " to '" + target_ + "'", error);
    }
    remove_on_out_of_memory(nullptr);
    // The rename is only on the disk once the folder is.
    const int folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || write_calls::sync(folder) != 0) {
        const int error = errno;
        say("'" + name_ + "' is replaced, but its folder '" + folder_ + "' cannot be flushed", error,
            "; the change may not survive a power cut");
        if (folder >= 0) {
            ::close(folder);
        }
        return outcome::failed;
    }
    ::close(folder);
    return outcome::replaced;
}

}  // namespace inffile_tool
