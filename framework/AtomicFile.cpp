#include "framework/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/core/Storage.h"

namespace Brantik {

namespace {

// Closes the descriptor on every way out, as the system would after a crash.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd; }
    // Close and report: a failed close can be the first sign that the data never reached the disk.
    int Close() {
        int rc = ::close(fd);
        fd = -1;
        return rc;
    }

private:
    int fd;
};

std::string Failure(const char* doing, const std::filesystem::path& path, int error) {
    return std::string("cannot ") + doing + " " + path.string() + ": " + std::strerror(error);
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes, int& error) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

bool FsyncRetrying(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

}  // namespace

std::filesystem::path AtomicFile::TempPathFor(const std::filesystem::path& target) {
    std::filesystem::path temp = target;
    temp += ".tmp";
    return temp;
}

const char* AtomicFile::StepName(Step step) {
    switch (step) {
        case Step::TempCreated:
            return "after creating the temporary file";
        case Step::PartlyWritten:
            return "during the write";
        case Step::Written:
            return "after the write";
        case Step::Synced:
            return "after the flush";
        case Step::Renamed:
            return "after the rename";
    }
    return "?";
}

AtomicWriteResult AtomicFile::Write(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                                    const StepHook& hook) {
    const std::filesystem::path temp = TempPathFor(target);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";

    auto interrupted = [&](Step step) { return hook && !hook(step); };
    auto interruption = [&](Step step) {
        return AtomicWriteResult{false, "writing " + target.string() + " was interrupted " + StepName(step)};
    };

    // A stale temporary file may be left by an interrupted write, possibly read-only: remove it
    // rather than open it, so the new one always starts empty and ours alone.
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return {false, Failure("remove", temp, errno)};
    Descriptor file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (file.Get() < 0) return {false, Failure("create", temp, errno)};
    if (interrupted(Step::TempCreated)) return interruption(Step::TempCreated);

    auto fail = [&](const char* doing, const std::filesystem::path& path, int error) {
        // A plain failure (not a simulated crash) cleans up after itself.
        ::unlink(temp.c_str());
        return AtomicWriteResult{false, Failure(doing, path, error)};
    };

    int error = 0;
    const std::size_t half = bytes.size() / 2;
    if (!WriteAll(file.Get(), bytes.first(half), error)) return fail("write", temp, error);
    if (interrupted(Step::PartlyWritten)) return interruption(Step::PartlyWritten);
    if (!WriteAll(file.Get(), bytes.subspan(half), error)) return fail("write", temp, error);
    if (interrupted(Step::Written)) return interruption(Step::Written);

    if (!FsyncRetrying(file.Get())) return fail("flush", temp, errno);
    if (file.Close() != 0) return fail("close", temp, errno);
    if (interrupted(Step::Synced)) return interruption(Step::Synced);

    if (::rename(temp.c_str(), target.c_str()) != 0) return fail("replace", target, errno);
    if (interrupted(Step::Renamed)) return interruption(Step::Renamed);

    // Without this the rename itself may be lost on power failure. Some file systems cannot sync a
    // folder (EINVAL); there is nothing more to do there.
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) return {false, Failure("open the folder", folder, errno)};
    if (!FsyncRetrying(dir.Get()) && errno != EINVAL && errno != ENOTSUP)
        return {false, Failure("flush the folder", folder, errno)};
    eng::Storage::NotifyWritten();
    return {true, ""};
}

}  // namespace Brantik
