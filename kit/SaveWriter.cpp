/*
 * Keeps one slot per target file, and a single thread takes the oldest queued slot, swaps its
 * bytes into `current` and writes them with the mutex released. Queue fills slots, Run empties
 * them, and the outcome goes into `finished` for TakeFinished. The same mutex guards the slots,
 * the flags and the results; `wake` tells the thread there is work, `idle` tells Wait there is
 * none. Where threads are not available, Queue writes before it returns and the slots stay empty.
 */
#include "kit/SaveWriter.h"

#include <sys/stat.h>

#include <utility>

namespace Brantik {

namespace {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// A page without threads (they need a cross-origin isolated server) writes in the frame that saves.
constexpr bool kWriterThread = false;
#else
constexpr bool kWriterThread = true;
#endif
}  // namespace

// Run looks for a queued slot before it gives up, so `stopping` ends it only once the queue is
// empty; the join therefore waits for those writes.
SaveWriter::~SaveWriter() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
}

bool SaveWriter::Identify(const std::string& path, FileIdentity& out) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    out.device = static_cast<std::uint64_t>(st.st_dev);
    out.inode = static_cast<std::uint64_t>(st.st_ino);
    out.size = static_cast<std::uint64_t>(st.st_size);
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
    out.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

// Call with the mutex held. Adding a slot can move the others, so a returned reference must not be
// kept across another call or an unlock.
SaveWriter::Job& SaveWriter::SlotFor(const std::string& target) {
    for (Job& job : jobs)
        if (job.target == target) return job;
    jobs.emplace_back();
    jobs.back().target = target;
    return jobs.back();
}

void SaveWriter::Known(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    if (!kWriterThread) return;
    std::lock_guard lock(mutex);
    Job& slot = SlotFor(target.native());
    slot.onDisk.assign(bytes.begin(), bytes.end());
    // If the file can't be examined, the bytes don't count as known and the next record is
    // written.
    slot.onDiskKnown = Identify(slot.target, slot.onDiskIdentity);
}

void SaveWriter::Prepare(const std::filesystem::path& target, std::size_t recordBytes) {
    if (!kWriterThread) return;
    std::lock_guard lock(mutex);
    jobs.reserve(4);
    finished.reserve(4);
    Job* slot = &SlotFor(target.native());
    slot->bytes.reserve(recordBytes);
    // Run swaps this buffer with the slot's, so both need the room; otherwise a later save would
    // get the small one and allocate.
    current.bytes.reserve(recordBytes);
    current.target.reserve(slot->target.size());
    if (!thread.joinable()) thread = std::thread([this] { Run(); });
}

void SaveWriter::Queue(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    if (!kWriterThread) {
        AtomicWriteResult result = AtomicFile::Write(target, bytes);
        std::lock_guard lock(mutex);
        finished.push_back({target, std::move(result)});
        return;
    }
    {
        std::lock_guard lock(mutex);
        Job* slot = &SlotFor(target.native());
        slot->bytes.assign(bytes.begin(), bytes.end());
        // A slot already waiting keeps its place: with A at 0 and B at 1, saving A again leaves it
        // first, now with the newer bytes.
        if (!slot->queued) slot->order = nextOrder++;
        slot->queued = true;
        if (!thread.joinable()) thread = std::thread([this] { Run(); });
    }
    wake.notify_one();
}

bool SaveWriter::AnyQueued() const {
    for (const Job& job : jobs)
        if (job.queued) return true;
    return false;
}

void SaveWriter::Wait() {
    std::unique_lock lock(mutex);
    // Both tests are needed, because Run clears `queued` before the write begins.
    idle.wait(lock, [this] { return !AnyQueued() && !writing; });
}

bool SaveWriter::Pending(const std::filesystem::path& target, std::vector<std::uint8_t>& out) {
    std::lock_guard lock(mutex);
    // The queued record is looked at first, since it is newer than one being written for the same
    // file.
    for (const Job& job : jobs)
        if (job.queued && job.target == target.native()) {
            out = job.bytes;
            return true;
        }
    if (writing && current.target == target.native()) {
        out = current.bytes;
        return true;
    }
    return false;
}

void SaveWriter::TakeFinished(std::vector<Finished>& out) {
    std::lock_guard lock(mutex);
    for (Finished& f : finished) out.push_back(std::move(f));
    finished.clear();
}

void SaveWriter::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || AnyQueued(); });
        Job* next = nullptr;
        for (Job& job : jobs)
            if (job.queued && (!next || job.order < next->order)) next = &job;
        if (!next) return;  // stopping with nothing left to write
        // Swapped, not copied: the slot keeps the room of the record written before.
        current.target.assign(next->target);
        current.bytes.swap(next->bytes);
        next->queued = false;
        // Compared while the lock is held, as Queue and Known may change the slot once it is
        // released.
        const bool sameBytes = next->onDiskKnown && next->onDisk == current.bytes;
        const FileIdentity known = next->onDiskIdentity;
        writing = true;
        lock.unlock();
        FileIdentity now;
        AtomicWriteResult result;
        bool wrote = false;
        if (sameBytes && Identify(current.target, now) && now == known) {
            result.ok = true;  // the file holds this record already
        } else {
            result = AtomicFile::Write(current.target, current.bytes);
            wrote = result.ok;
        }
        // The write changes the file's identity, so it is taken anew for the next comparison.
        if (wrote) wrote = Identify(current.target, now);
        lock.lock();
        writing = false;
        {
            // Looked up again, because `jobs` may have grown and moved while the lock was
            // released.
            Job& slot = SlotFor(current.target);
            if (wrote) {
                slot.onDisk.assign(current.bytes.begin(), current.bytes.end());
                slot.onDiskIdentity = now;
            }
            // A failed write may have left anything behind: the next record is written whatever it is.
            slot.onDiskKnown = result.ok && (wrote || slot.onDiskKnown);
        }
        // Added before `idle` is signalled and under the same lock, so TakeFinished after Wait
        // sees this result.
        finished.push_back({current.target, std::move(result)});
        if (!AnyQueued()) idle.notify_all();
    }
}

}  // namespace Brantik
