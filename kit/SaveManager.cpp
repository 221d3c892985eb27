#include "kit/SaveManager.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <system_error>
#include <vector>

#include "kit/AtomicFile.h"
#include "kit/GameDataRepair.h"
#include "kit/SaveFormat.h"
#include "kit/SaveWriter.h"
#include "platform/core/EventStream.h"
#include "platform/core/Log.h"
#include "platform/core/Storage.h"
#include "platform/core/World.h"

namespace Brantik {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTag = "save";
// A save is a few hundred bytes; anything far larger is not one and is not read whole.
constexpr std::size_t kMaxSaveBytes = 64 * 1024;

struct FileRead {
    std::vector<std::uint8_t> bytes;
    std::string error;
};

FileRead ReadSaveFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return {{}, "it is not a regular file"};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {{}, std::string("it cannot be opened: ") + std::strerror(errno)};
    std::vector<std::uint8_t> bytes(kMaxSaveBytes + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) return {{}, "it cannot be read"};
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxSaveBytes)
        return {{},
                "it is larger than " + std::to_string(kMaxSaveBytes) + " bytes, far more than a save holds"};
    return {std::move(bytes), ""};
}

// What a save in a frame needs, made at the load: the path (the data folder does not change
// while a game runs) and room for the record.
struct FrameSave {
    fs::path path;
    std::vector<std::uint8_t> record;
};
constexpr std::size_t kRecordRoom = 1024;

// The world's save: its record, and the writer thread that saves it while the frames go on (joined,
// after writing what is queued, when the world goes).
struct SaveState {
    GameData save;
    bool background = false;
    SaveWriter writer;
    FrameSave prepared;
    std::vector<SaveWriter::Finished> finished = [] {
        std::vector<SaveWriter::Finished> room;
        room.reserve(4);
        return room;
    }();
};
SaveState& State() {
    return eng::World::Current().Local<SaveState>();
}
FrameSave& Prepared() {
    return State().prepared;
}
SaveWriter& Writer() {
    return State().writer;
}

bool ReportFailure(const fs::path& path, const AtomicWriteResult& result) {
    if (result.ok) return true;
    eng::Log::Warning(kTag, "Cannot write the save file " + path.string() + ": " + result.error);
    return false;
}

void EmitSaved(const fs::path& path) {
    if (eng::EventStream::Enabled()) eng::EventStream::Emit("save", {{"path", path.native()}});
}

bool Report(const fs::path& path, const AtomicWriteResult& result) {
    if (!ReportFailure(path, result)) return false;
    EmitSaved(path);
    return true;
}

bool WriteRecord(const GameData& data) {
    const fs::path path = SaveManager::SavePath();
    if (!Report(path, AtomicFile::Write(path, EncodeGameData(data)))) return false;
    eng::Storage::NotifyWritten();
    return true;
}

// Keeps the damaged file for a look later and goes on with a fresh record.
GameData SetAsideAndStartFresh(const fs::path& path, const std::string& problem) {
    fs::path bad = path;
    bad += ".bad";
    std::error_code ec;
    fs::rename(path, bad, ec);
    if (ec) {
        // rename replaces an older file but not an older folder of that name.
        std::error_code ignored;
        fs::remove_all(bad, ignored);
        ec.clear();
        fs::rename(path, bad, ec);
    }
    GameData fresh;
    if (ec) {
        // Never overwrite a damaged file that could not be kept.
        eng::Log::Warning(kTag, "The save file " + path.string() + " cannot be read (" + problem +
                                    ") nor moved aside to " + bad.string() + " (" + ec.message() +
                                    "); starting from a fresh save without writing it");
        return fresh;
    }
    eng::Log::Warning(kTag, "The save file " + path.string() + " cannot be read (" + problem +
                                "); kept it as " + bad.string() + " and starting from a fresh save");
    WriteRecord(fresh);
    return fresh;
}

}  // namespace

GameData& SaveManager::currentSave() {
    return State().save;
}

fs::path SaveManager::SavePath() {
    return eng::Storage::DataFolder() / fileName;
}

void SaveManager::SetBackgroundWrites(bool on) {
    if (!on) WaitForWrites();
    State().background = on;
    Prepared().path.clear();
}

void SaveManager::PrepareFrameSaves() {
    FrameSave& prepared = Prepared();
    prepared.path = SavePath();
    prepared.record.reserve(kRecordRoom);
    Writer().Prepare(prepared.path, kRecordRoom);
}

void SaveManager::WaitForWrites() {
    Writer().Wait();
    ReportFinishedWrites();
}

void SaveManager::ReportFinishedWrites() {
    std::vector<SaveWriter::Finished>& finished = State().finished;
    Writer().TakeFinished(finished);
    // The listener is told here, on the main thread, not on the writer's.
    for (const SaveWriter::Finished& f : finished)
        if (ReportFailure(f.target, f.result)) eng::Storage::NotifyWritten();
    finished.clear();
}

bool SaveManager::SaveGame() {
    try {
        if (State().background) {
            // The event goes out now, in the frame that saved, so the same input gives the same
            // stream whatever the disk does; a write that fails later is a warning then.
            FrameSave& prepared = Prepared();
            if (prepared.path.empty()) PrepareFrameSaves();
            EncodeGameData(currentSave(), prepared.record);
            Writer().Queue(prepared.path, prepared.record);
            EmitSaved(prepared.path);
            ReportFinishedWrites();
            return true;
        }
        return WriteRecord(currentSave());
    } catch (const std::exception& e) {
        eng::Log::Warning(kTag, std::string("Cannot write the save file: ") + e.what());
        return false;
    }
}

std::optional<GameData> SaveManager::LoadGame() {
    try {
        const fs::path path = SavePath();
        // A record still on its way to the disk is what the file is about to hold: read that, without
        // waiting for the disk in the middle of a scene load.
        if (State().background) {
            PrepareFrameSaves();
            std::vector<std::uint8_t> pending;
            if (Writer().Pending(path, pending)) {
                SaveDecodeResult decoded = DecodeGameData(pending);
                if (decoded.data) return decoded.data;
            }
        }
        WaitForWrites();
        std::error_code ec;
        if (fs::symlink_status(path, ec).type() == fs::file_type::not_found) {
            eng::Log::Warning(kTag, "Creating save file in " + path.string());
            // Written now, in the load, since it is read back at once. Nothing to read back: play
            // on with the record in memory.
            if (!WriteRecord(currentSave())) return currentSave();
        }
        // Left by interrupted writes; this copy owns the folder, so none of them is still being written.
        AtomicFile::RemoveStaleTemporaries(path);
        FileRead read = ReadSaveFile(path);
        std::string problem = std::move(read.error);
        if (problem.empty()) {
            SaveDecodeResult decoded = DecodeGameData(read.bytes);
            if (decoded.data) {
                if (State().background) Writer().Known(path, read.bytes);
                // The file stays as it is until the next save writes the repaired record.
                for (const std::string& change : RepairGameData(*decoded.data))
                    eng::Log::Warning(kTag, "The save file " + path.string() + ": " + change);
                return decoded.data;
            }
            problem = std::move(decoded.error);
        }
        return SetAsideAndStartFresh(path, problem);
    } catch (const std::exception& e) {
        eng::Log::Warning(
            kTag, std::string("Cannot load the save file: ") + e.what() + "; starting from a fresh save");
        return GameData{};
    }
}

void SaveManager::ResetSave() {
    currentSave() = GameData{};
}

}  // namespace Brantik
