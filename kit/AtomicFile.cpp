#include "kit/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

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

bool AtomicFile::IsTemporaryOf(const std::filesystem::path& file, const std::filesystem::path& target) {
    if (file.parent_path() != target.parent_path()) return false;
    const std::string prefix = target.filename().string() + ".tmp";
    return file.filename().string().rfind(prefix, 0) == 0;
}

void AtomicFile::RemoveStaleTemporaries(const std::filesystem::path& target) {
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    std::vector<std::filesystem::path> stale;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (IsTemporaryOf(target.parent_path() / it->path().filename(), target)) stale.push_back(it->path());
    for (const auto& path : stale) ::unlink(path.c_str());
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
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";

    auto interrupted = [&](Step step) { return hook && !hook(step); };
    // A name of this write's own, made and opened in one step (O_EXCL): nothing another writer
    // (another copy of the game, a stale file) does to its own temporary file can reach ours.
    std::string pattern = target.string() + ".tmp-XXXXXX";
    Descriptor file(::mkostemp(pattern.data(), O_CLOEXEC));
    if (file.Get() < 0) {
        std::filesystem::path shown = target;
        shown += ".tmp";
        return {false, Failure("create a temporary file", shown, errno), {}};
    }
    const std::filesystem::path temp = pattern;
    auto interruption = [&](Step step) {
        return AtomicWriteResult{false, "writing " + target.string() + " was interrupted " + StepName(step),
                                 temp};
    };
    if (interrupted(Step::TempCreated)) return interruption(Step::TempCreated);

    auto fail = [&](const char* doing, const std::filesystem::path& path, int error) {
        // A plain failure (not a simulated crash) cleans up after itself.
        ::unlink(temp.c_str());
        return AtomicWriteResult{false, Failure(doing, path, error), temp};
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
    if (dir.Get() < 0) return {false, Failure("open the folder", folder, errno), temp};
    if (!FsyncRetrying(dir.Get()) && errno != EINVAL && errno != ENOTSUP)
        return {false, Failure("flush the folder", folder, errno), temp};
    return {true, "", temp};
}

}  // namespace Brantik
