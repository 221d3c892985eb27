#pragma once
// One running copy of the game owns a data folder at a time: an advisory lock (flock) on the file
// "tarvo.lock" inside it, held while this object lives. The system drops the lock when the process
// ends, however it ends, so a crash never leaves the folder locked.

#include <filesystem>
#include <string>

namespace eng {

class DataFolderLock {
public:
    enum class Outcome {
        Locked,         // this copy owns the folder
        HeldByAnother,  // another running copy owns it; the message names the folder and that copy
        Unlockable,  // no lock file can be made there (a read-only disk): nothing can be saved there either
    };

    static constexpr const char* kFileName = "tarvo.lock";

    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Takes the lock on `folder` (an existing folder), releasing any lock held before. `message` says
    // what happened when the outcome is not Locked.
    Outcome Acquire(const std::filesystem::path& folder, std::string& message);
    void Release();
    bool Held() const { return fd >= 0; }

private:
    int fd = -1;
};

}  // namespace eng
