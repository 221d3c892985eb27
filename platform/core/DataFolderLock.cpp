/*
 * Holds an exclusive flock on a file in the data folder; the open descriptor kept in fd stands for
 * the lock. Acquire drops any earlier lock, opens the file, tries the lock without waiting, and
 * stores the descriptor only on success, so after a failure fd stays -1. The process id in the
 * file serves the message alone: flock decides who owns the folder, so an old id left behind
 * blocks nobody.
 */
#include "platform/core/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

namespace {

// The lock file holds the process id of its owner, for the message another copy shows.
std::string OwnerOf(int fd) {
    char text[32] = {};
    ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return "";
    std::string pid(text, static_cast<std::size_t>(n));
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    // Anything but digits counts as no id, and the caller's message then leaves out the process
    // part.
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) return "";
    return pid;
}

void WriteOwner(int fd) {
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Without the cut, writing "42\n" over "1234\n" would leave "42\n4\n", which OwnerOf turns
    // down.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
}

}  // namespace

DataFolderLock::~DataFolderLock() {
    Release();
}

void DataFolderLock::Release() {
    if (fd >= 0) ::close(fd);  // closing drops the flock
    fd = -1;
}

DataFolderLock::Outcome DataFolderLock::Acquire(const std::filesystem::path& folder, std::string& message) {
    Release();
    const std::filesystem::path file = folder / kFileName;
    bool writable = true;
    int handle = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (handle < 0 && (errno == EROFS || errno == EACCES || errno == EPERM)) {
        // A read-only folder may still hold the lock file of a copy that runs from it.
        writable = false;
        handle = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (handle < 0) {
        message = "cannot make the lock file " + file.string() + " (" + std::strerror(errno) +
                  "): another copy of the game could use the data folder at the same time";
        return Outcome::Unlockable;
    }
    while (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // Kept now, because OwnerOf and close may change errno before the message is built.
        const int error = errno;
        if (error == EWOULDBLOCK) {
            const std::string owner = OwnerOf(handle);
            ::close(handle);
            message = "the data folder " + folder.string() +
                      " is in use by another running copy of the game" +
                      (owner.empty() ? "" : " (process " + owner + ")") +
                      "; close that one first, or give this one a folder of its own with --data-dir";
            return Outcome::HeldByAnother;
        }
        ::close(handle);
        message = "cannot lock " + file.string() + " (" + std::strerror(error) +
                  "): another copy of the game could use the data folder at the same time";
        return Outcome::Unlockable;
    }
    // Done only with the lock held, so a copy that is refused never overwrites the owner's id.
    if (writable) WriteOwner(handle);
    fd = handle;
    return Outcome::Locked;
}

}  // namespace eng
