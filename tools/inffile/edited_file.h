// A file that set and unset replace: found through its symbolic links,
// locked against other editors, and replaced whole, so that at no moment
// is it missing, empty or partial.
//
// The lock is flock() on the file itself.  The system releases it when the
// descriptor closes, so also when a killed editor's process ends: a lock
// file would outlive a killed editor and block every later edit, and would
// be left in the folder.  A rename puts a new file, a new inode, under the
// name, so an editor that waited on the old inode's lock would hold the
// lock of a file that is no longer there: after locking, the file is
// checked to be the one the name still gives, and opened again if not.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lock_wait.h"

namespace inffile_tool {

class edited_file {
public:
    // Finds the file that name gives, through any symbolic links, and
    // locks it; waits while another editor holds it, as long as wait
    // allows.  A file that does not exist yet is not an error: exists() is
    // false.  Nullopt after saying why on standard error: a file that
    // cannot be opened or locked (in time), that is not a regular file,
    // that has more than one hard link, or whose mode does not let this
    // user write it.
    static std::optional<edited_file> open(const std::string& name, lock_wait wait);

    edited_file(edited_file&& other) noexcept;
    edited_file& operator=(edited_file&&) = delete;
    edited_file(const edited_file&) = delete;
    ~edited_file();

    bool exists() const { return fd_ >= 0; }
    // The name as it was given, and the folder the new file is made in.
    const std::string& name() const { return name_; }
    const std::string& folder() const { return folder_; }
    // The locked file, open for reading at its top; -1 when it does not exist.
    int descriptor() const { return fd_; }

    enum class outcome {
        replaced,    // the new content is in place
        name_taken,  // the file did not exist, and another editor created it first: start again
        failed,      // said why on standard error
    };

    // A new file beside the old one, written but not yet in its place.
    class new_file {
    public:
        new_file(new_file&& other) noexcept;
        new_file& operator=(new_file&&) = delete;
        new_file(const new_file&) = delete;
        // Removes the file unless it was put in place.
        ~new_file();
        // Open for reading and writing, at the end of what was written.
        int descriptor() const { return fd_; }

    private:
        friend class edited_file;
        new_file(std::string path, int fd);
        std::string path_;
        int fd_ = -1;
    };

    // Writes the pieces, one after another, to a new file in the same
    // folder.  Nullopt after saying why on standard error; the old file
    // stands as it was.
    std::optional<new_file> write_new(std::span<const std::string_view> pieces) const;

    // Gives the new file the mode, owner, group and the extended
    // attributes that this user can read of the old one (the mode a new
    // file gets when there is none), flushes it to the disk, renames it
    // over the old one and flushes the folder.  Until the rename the old
    // file stands as it was, and the new file is removed on every failure.
    outcome put_in_place(new_file written) const;

private:
    edited_file(std::string name, std::string target, std::string folder)
        : name_(std::move(name)), target_(std::move(target)), folder_(std::move(folder))
    {
    }

    std::string name_;    // as it was given, for messages
    std::string target_;  // the file itself, its symbolic links followed
    std::string folder_;  // the folder that holds target_
    int fd_ = -1;
    struct stat info_ {};  // of the locked file
};

}  // namespace inffile_tool
