#include "kit/Loader.h"

#include "kit/LevelGenerator.h"
#include "kit/SaveManager.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace Quillane {

void Loader::Describe(eng::TypeBuilder<Loader>& t) {
    t.Field("levelGenerator", &Loader::levelGenerator).Required().Field("show_UI", &Loader::show_UI);
}

void Loader::OnCreate() {
    if (auto save = Brantik::SaveManager::LoadGame()) Brantik::SaveManager::currentSave = *save;
    if (show_UI) GetWorld().LoadScene(1, eng::LoadMode::Additive);
    // The content loader has named a missing generator; the game still boots to its menus.
    if (levelGenerator) levelGenerator->LoadCurrentLevel();
}

}  // namespace Quillane
