#pragma once
// Writes save records on a thread of its own, so a frame that saves never waits for the disk. Each
// write is an AtomicFile::Write, so the file on disk is always the old record or the new one whole.
// Records queued for the same file while one is being written replace one another: only the newest
// is written next. Queue, Wait and TakeFinished are for the main thread. A record queued for a file
// that already has a slot reuses it, so saving in a steady frame allocates nothing. A record the
// file already holds (the same bytes as this writer last wrote or was told of, and the file not
// touched since) is not written again: a quit with nothing new to save does not wait for the disk.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "kit/AtomicFile.h"

namespace Brantik {

class SaveWriter {
public:
    struct Finished {
        std::filesystem::path target;
        AtomicWriteResult result;
    };

    SaveWriter() = default;
    // Writes what is still queued, then stops.
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Makes the slot for `target` with room for a record, and starts the writing thread: done at a
    // load, the first save in the middle of a frame allocates nothing.
    void Prepare(const std::filesystem::path& target, std::size_t recordBytes);
    void Queue(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);
    // Tells the writer that `target` holds `bytes` now (it was just read whole).
    void Known(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);
    // Returns once everything queued so far is written (or has failed).
    void Wait();
    // The newest record queued for `target` and not yet written whole, into `out`; false when none.
    bool Pending(const std::filesystem::path& target, std::vector<std::uint8_t>& out);
    // Moves the results of the writes finished since the last call into `out`, oldest first.
    void TakeFinished(std::vector<Finished>& out);

private:
    // Which file a path names and its state, to see that nobody touched it since.
    struct FileIdentity {
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modifiedNs = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    // One file's newest record; a slot stays with its file once used.
    struct Job {
        std::string target;
        std::vector<std::uint8_t> bytes;
        bool queued = false;
        std::uint64_t order = 0;  // when it was queued: files are written oldest first
        // What the file holds as far as this writer knows (written or read by this process).
        std::vector<std::uint8_t> onDisk;
        FileIdentity onDiskIdentity;
        bool onDiskKnown = false;
    };
    void Run();
    bool AnyQueued() const;
    Job& SlotFor(const std::string& target);
    static bool Identify(const std::string& path, FileIdentity& out);

    std::mutex mutex;
    std::condition_variable wake, idle;
    std::vector<Job> jobs;
    std::uint64_t nextOrder = 0;
    std::vector<Finished> finished;
    bool writing = false;
    Job current;  // being written
    bool stopping = false;
    std::thread thread;
};

}  // namespace Brantik
