#pragma once
// The player's progress in memory and in "GameSave.s" in the persistent data folder. Static, no
// instances; main thread only. Every part of the game reads and changes `currentSave` in place and
// calls SaveGame() after a change that must survive.

#include <filesystem>
#include <optional>
#include <string>

#include "kit/GameData.h"

namespace Brantik {

class SaveManager {
public:
    SaveManager() = delete;

    // The in-memory save; a new GameData until the loader replaces it with LoadGame()'s record.
    static inline GameData currentSave{};
    // The save's file name inside the persistent data folder.
    static inline std::string fileName = "GameSave.s";

    // The persistent data folder joined with fileName.
    static std::filesystem::path SavePath();

    // Writes currentSave over the file, atomically: an interrupted or failed save leaves the previous
    // file whole. Emits a "save" event on success; on failure logs a warning naming the path and the
    // error and returns false. With background writes on, the record is handed to the writer thread,
    // the event emitted and true returned at once; a write that fails is a warning from
    // ReportFinishedWrites.
    static bool SaveGame();

    // The game turns this on so that no frame waits for the disk; off (the default), SaveGame writes
    // before it returns.
    static void SetBackgroundWrites(bool on);
    // Takes the save path and makes room for the record and its write, so that a save in a frame
    // allocates nothing. LoadGame does it (with background writes on); so does the first save.
    static void PrepareFrameSaves();
    // Waits for every queued write, then reports them. The quit calls it; so does LoadGame.
    static void WaitForWrites();
    // Warns of the background writes that failed since the last call.
    static void ReportFinishedWrites();

    // Reads the save. A missing file is first created from currentSave (warning "Creating save file
    // in " + path). A file that is damaged or not a save is moved aside to SavePath() + ".bad" (replacing
    // an older one), with a warning naming it and the problem, and a fresh record is written and
    // returned. Always holds a record. Does not assign currentSave; the caller does.
    static std::optional<GameData> LoadGame();

    // currentSave = a new GameData. Does not write the file.
    static void ResetSave();
};

}  // namespace Brantik
