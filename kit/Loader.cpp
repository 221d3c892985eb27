#include "kit/Loader.h"

#include "kit/LevelGenerator.h"
#include "kit/SaveManager.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace Quillane {

void Loader::Describe(eng::TypeBuilder<Loader>& t) {
    t.Field("levelGenerator", &Loader::levelGenerator).Field("show_UI", &Loader::show_UI);
}

void Loader::OnCreate() {
    if (auto save = Brantik::SaveManager::LoadGame()) Brantik::SaveManager::currentSave = *save;
    if (show_UI) GetWorld().LoadScene(1, eng::LoadMode::Additive);
    if (levelGenerator)
        levelGenerator->LoadCurrentLevel();
    else
        eng::Log::Warning("content", "the Loader has no levelGenerator; no level scene is loaded");
}

}  // namespace Quillane
