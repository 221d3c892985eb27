#pragma once
// Replacing a file so that an interruption at any moment leaves either the old content or the new
// content whole: write a temporary file of this write's own beside the target, fsync it, rename it
// over the target, fsync the folder. Two writers of one target never touch each other's temporary
// file, so the last rename always moves a whole file into place. POSIX file calls.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace Brantik {

struct AtomicWriteResult {
    bool ok = false;
    // What failed, naming the file; empty when ok.
    std::string error;
    // The temporary file this write used (empty if none was made); gone unless the write was cut short.
    std::filesystem::path temporary;
};

class AtomicFile {
public:
    // The points at which a write can be cut short, in the order they are passed.
    enum class Step {
        TempCreated,    // the temporary file exists, empty
        PartlyWritten,  // half of the bytes are in the temporary file
        Written,        // all bytes written, not yet flushed
        Synced,         // the temporary file is flushed to the disk
        Renamed,        // the target is the new file; the folder entry is not yet flushed
    };
    // Test seam: called after each step. Returning false stops the write right there as a crash
    // would, leaving every file as it is (the temporary file included); Write then fails.
    using StepHook = std::function<bool(Step)>;

    // Replaces `target` with `bytes`. A failure before the rename leaves the old file untouched; a
    // failure to flush the folder afterwards leaves the new file in place but maybe not yet durable.
    static AtomicWriteResult Write(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                                   const StepHook& hook = {});

    // Whether `file` is a temporary file of a write of `target` (its name + ".tmp" + anything).
    static bool IsTemporaryOf(const std::filesystem::path& file, const std::filesystem::path& target);
    // Removes the temporary files that interrupted writes of `target` left beside it. Only for the
    // owner of the folder: a temporary file of a write still running elsewhere would go too.
    static void RemoveStaleTemporaries(const std::filesystem::path& target);
    static const char* StepName(Step step);
};

}  // namespace Brantik
