#pragma once
// Writes save records on a thread of its own, so a frame that saves never waits for the disk. Each
// write is an AtomicFile::Write, so the file on disk is always the old record or the new one whole.
// Records queued for the same file while one is being written replace one another: only the newest
// is written next. Queue, Wait and TakeFinished are for the main thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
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

    void Queue(std::filesystem::path target, std::vector<std::uint8_t> bytes);
    // Returns once everything queued so far is written (or has failed).
    void Wait();
    // The newest record queued for `target` and not yet written whole, into `out`; false when none.
    bool Pending(const std::filesystem::path& target, std::vector<std::uint8_t>& out);
    // Moves the results of the writes finished since the last call into `out`, oldest first.
    void TakeFinished(std::vector<Finished>& out);

private:
    struct Job {
        std::filesystem::path target;
        std::vector<std::uint8_t> bytes;
    };
    void Run();

    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<Job> jobs;
    std::vector<Finished> finished;
    bool writing = false;
    Job current;  // being written
    bool stopping = false;
    std::thread thread;
};

}  // namespace Brantik
