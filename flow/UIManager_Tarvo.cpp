/*
 * Decides which screen follows which. Screens report taps and finished outros to the Notify
 * methods, which either pass the request to the game manager or call Show, where the screen and
 * its music change together. After a win the path runs through reward loading, with a detour by
 * the chest room when the key row is full; a loss leads to the failure screen and a restart.
 * Score, kill and tutorial events are passed on to the in-game display, and are dropped when there
 * is none.
 */
#include "flow/UIManager_Tarvo.h"

#include "flow/screens/Screen_ChestRoom.h"
#include "flow/screens/Screen_HUD.h"
#include "flow/screens/Screen_LevelFailed.h"
#include "flow/screens/Screen_PauseMenu.h"
#include "flow/screens/Screen_SimpleLevelCompleted.h"
#include "flow/screens/Screen_Start.h"
#include "flow/screens/UIFloorProgress.h"
#include "gameplay/characters/Character_Body.h"
#include "gameplay/combat/Enemy.h"
#include "gameplay/combat/WeaponManager.h"
#include "gameplay/player/Character_ChairShooting.h"
#include "kit/GameDataRepair.h"
#include "kit/GameManager.h"
#include "kit/SaveManager.h"
#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/AudioService.h"

namespace Tarvo {

using Brantik::SaveManager;

// The strings are separate from the C++ names: renaming a member does not rename its string, and
// whatever refers to the member by name depends on the string.
void UIManager_Tarvo::Describe(eng::TypeBuilder<UIManager_Tarvo>& t) {
    t.Base<Brantik::UIManager>()
        .Field("screens", &UIManager_Tarvo::screens)
        .Field("d_forceScreen", &UIManager_Tarvo::d_forceScreen)
        .Field("screenToDebug", &UIManager_Tarvo::screenToDebug)
        .Field("pauseMenu", &UIManager_Tarvo::pauseMenu)
        .Required()
        .Field("playMusic", &UIManager_Tarvo::playMusic)
        .Field("playMusicVolume", &UIManager_Tarvo::playMusicVolume)
        .Field("screensMusic", &UIManager_Tarvo::screensMusic)
        .Field("screensMusicVolume", &UIManager_Tarvo::screensMusicVolume)
        .Method("ScreenStart_NotifyTapToStart", &UIManager_Tarvo::ScreenStart_NotifyTapToStart)
        .Method("ScreenStart_NotifyOutroEnd", &UIManager_Tarvo::ScreenStart_NotifyOutroEnd)
        .Method("ScreenSimpleLevelCompleted_NotifyClickContinue",
                &UIManager_Tarvo::ScreenSimpleLevelCompleted_NotifyClickContinue)
        .Method("ScreenLevelCompleted_NotifyOutroEnd", &UIManager_Tarvo::ScreenLevelCompleted_NotifyOutroEnd)
        .Method("ScreenLevelFailed_NotifyTryAgain", &UIManager_Tarvo::ScreenLevelFailed_NotifyTryAgain)
        .Method("ScreenRewardLoading_NotifyLoadindEnd",
                &UIManager_Tarvo::ScreenRewardLoading_NotifyLoadindEnd)
        .Method("ScreenRewardLoading_NotifyClickSkip", &UIManager_Tarvo::ScreenRewardLoading_NotifyClickSkip)
        .Method("ScreenRewardLoading_NotifyClickNext", &UIManager_Tarvo::ScreenRewardLoading_NotifyClickNext)
        .Method("ScreenRewardWon_NotifyClickClaim", &UIManager_Tarvo::ScreenRewardWon_NotifyClickClaim)
        .Method("ScreenDebugRewarded_NotifyFinishVideo",
                &UIManager_Tarvo::ScreenDebugRewarded_NotifyFinishVideo)
        .Method("ScreenLevelCompletedChestRoom_NotifyOutroEnd",
                &UIManager_Tarvo::ScreenLevelCompletedChestRoom_NotifyOutroEnd)
        .Method("ScreenChestRoom_NotifyClickPub", &UIManager_Tarvo::ScreenChestRoom_NotifyClickPub)
        .Method("ScreenChestRoom_NotifyClickSkip", &UIManager_Tarvo::ScreenChestRoom_NotifyClickSkip)
        .Method("ScreenChestRoom_NotifyClickNext", &UIManager_Tarvo::ScreenChestRoom_NotifyClickNext)
        .Method("HideScore", &UIManager_Tarvo::HideScore)
        .Method("ScreenHUD_NotifyClickPause", &UIManager_Tarvo::ScreenHUD_NotifyClickPause);
}

void UIManager_Tarvo::OnCreate() {
    UIManager::OnCreate();
    eng::WorldInstance<UIManager_Tarvo>::Claim(GetWorld(), this);
    // The event belongs to the class and not to one character, so it can outlive this manager;
    // OnDestroy has to take the handler off again.
    Character_ChairShooting::OnTutorialWanted.Add(this, &UIManager_Tarvo::DisplayTutorial);
}

void UIManager_Tarvo::OnDestroy() {
    UIManager::OnDestroy();
    Character_ChairShooting::OnTutorialWanted.Remove(this, &UIManager_Tarvo::DisplayTutorial);
    // These two were added in OnFirstFrame, not in OnCreate, but they too are shared by all
    // enemies and must not keep a handler to a destroyed manager.
    Enemy::OnChainKill().Remove(this, &UIManager_Tarvo::DisplayKillFeedbacks);
    Enemy::OnKillScored().Remove(this, &UIManager_Tarvo::Enemy_OnKillScored);
    eng::WorldInstance<UIManager_Tarvo>::Release(GetWorld(), this);
}

void UIManager_Tarvo::OnFirstFrame() {
    UIManager::OnFirstFrame();
    // The enemies score the chain; the display shows it.
    Enemy::OnChainKill().Add(this, &UIManager_Tarvo::DisplayKillFeedbacks);
    Enemy::OnKillScored().Add(this, &UIManager_Tarvo::Enemy_OnKillScored);
    if (d_forceScreen)
        Show(screenToDebug, "screenToDebug");
    else
        Show(screens.startScreen, "startScreen");
}

void UIManager_Tarvo::InitUI() {
    UIManager::InitUI();
    // The floor progress is first shown in the middle of a play; its ticks are made now, at the load.
    // (A manager made in code alone has no world of its own: the current one is the game's.)
    if (eng::World::HasCurrent())
        if (auto* progress = eng::World::Current().FindObjectOfType<UIFloorProgress>(true))
            progress->Prepare();
    Show(screens.startScreen, "startScreen");
}

// The screen changes in this class go through here, so that none leaves the old music running. A
// null screen changes neither screen nor music; the name is used only in the warning.
void UIManager_Tarvo::Show(Brantik::Screen* screen, const char* name) {
    if (!screen) {
        eng::Log::Warning(
            "ui", std::string("UIManager_Tarvo has no screen ") + name + "; the screens stay as they are");
        return;
    }
    DisplayScreen(screen);
    // The in-game display has the play music; every other screen the calmer one.
    bool playing = screen == screens.screen_hud;
    // Track and volume are chosen by the same test, so a track is not played at the other one's
    // volume.
    eng::AudioService::Of(GetWorld())
        .PlayMusic(playing ? playMusic : screensMusic, playing ? playMusicVolume : screensMusicVolume);
}

// Only asks for the start of the game. The in-game display comes later, when the start screen
// reports the end of its outro.
void UIManager_Tarvo::ScreenStart_NotifyTapToStart() {
    Brantik::GameManager* gm = Brantik::GameManager::Current();
    ENG_ASSERT(gm, "the start screen runs beside the main scene's game manager");
    gm->UIManager_NotifyClickStartGame();
}

void UIManager_Tarvo::ScreenStart_NotifyOutroEnd() {
    Show(screens.screen_hud, "screen_hud");
}

void UIManager_Tarvo::ScreenSimpleLevelCompleted_NotifyClickContinue() {
    Game().UIManager_NotifyClickNextLevel();
}

// Reads the key count after the win has been counted. If maxKeyCount is 3, two keys lead to reward
// loading and three to the chest room.
void UIManager_Tarvo::ScreenLevelCompleted_NotifyOutroEnd() {
    if (SaveManager::currentSave().keyCount < maxKeyCount)
        Show(screens.rewardLoading, "rewardLoading");
    else
        Show(screens.levelCompletedChestRoom, "levelCompletedChestRoom");
}

void UIManager_Tarvo::ScreenLevelFailed_NotifyTryAgain() {
    Game().RestartGame();
}

void UIManager_Tarvo::ScreenRewardLoading_NotifyLoadindEnd() {
    Show(screens.rewardWon, "rewardWon");
}

void UIManager_Tarvo::ScreenRewardLoading_NotifyClickSkip() {
    Game().UIManager_NotifyClickNextLevel();
}

void UIManager_Tarvo::ScreenRewardLoading_NotifyClickNext() {
    Game().UIManager_NotifyClickNextLevel();
}

void UIManager_Tarvo::ScreenRewardWon_NotifyClickClaim() {
    WeaponManager* weapons = WeaponManager::Instance();
    ENG_ASSERT(weapons, "a weapon is claimed beside the main scene's weapon manager");
    // The new weapon is recorded before the next level is requested, so the save already holds its
    // id when the level changes.
    weapons->NotifyplayerGetNewWeapon();
    Game().UIManager_NotifyClickNextLevel();
}

void UIManager_Tarvo::ScreenDebugRewarded_NotifyFinishVideo() {
    // Only a forced debug screen can finish with nowhere to return; the reward-loading screen is
    // where every other way out of the rewards leads.
    Show(nextScreenAfterPub ? nextScreenAfterPub : screens.rewardLoading, "nextScreenAfterPub");
}

void UIManager_Tarvo::ScreenLevelCompletedChestRoom_NotifyOutroEnd() {
    Show(screens.chestRoom, "chestRoom");
}

// Leaves the chest room for the debug rewarded screen and prepares the way back:
// ScreenDebugRewarded_NotifyFinishVideo reads nextScreenAfterPub when that screen is done.
void UIManager_Tarvo::ScreenChestRoom_NotifyClickPub() {
    Show(screens.debugRewarded, "debugRewarded");
    nextScreenAfterPub = screens.chestRoom;
    // The cast gives null for an empty slot or another kind of screen, and the flag is then
    // skipped. It is set now, ahead of the return, so the room has it by the time it is shown
    // again.
    if (auto* room = dynamic_cast<Brantik::Screen_ChestRoom*>(screens.chestRoom))
        room->SetIsDisplayingAfterPub(true);
}

void UIManager_Tarvo::ScreenChestRoom_NotifyClickSkip() {
    Show(screens.rewardLoading, "rewardLoading");
}

void UIManager_Tarvo::ScreenChestRoom_NotifyClickNext() {
    Show(screens.rewardLoading, "rewardLoading");
}

void UIManager_Tarvo::ScreenHUD_NotifyClickPause() {
    OpenPauseMenu();
}

// True only when this call opened the menu; an already open menu gives false. The display is
// tested for null before its object is read, so keep the order of the conditions.
bool UIManager_Tarvo::OpenPauseMenu() {
    Brantik::Screen_HUD* hud = screens.screen_hud;
    // Only a level being played has something to pause; the other screens wait for a tap anyway.
    if (pauseMenu->IsOpen() || !hud || !hud->GetObject().ActiveInHierarchy() || !Game().IsLevelStarted())
        return false;
    pauseMenu->Display();
    return true;
}

void UIManager_Tarvo::OnApplicationPause(bool paused) {
    // Coming back to the application does not close the menu, so play does not resume without the
    // player.
    if (paused) OpenPauseMenu();
}

// Takes the new total, not the points just won; the game manager does the adding.
void UIManager_Tarvo::UpdateScore(int score) {
    if (screens.screen_hud) screens.screen_hud->UpdateScoreText(score);
}

void UIManager_Tarvo::HideScore() {
    if (screens.screen_hud) screens.screen_hud->HideScore();
}

void UIManager_Tarvo::DisplayKillFeedbacks(int killNumber) {
    if (screens.screen_hud) screens.screen_hud->DisplayKillFeedbacks(killNumber);
}

void UIManager_Tarvo::Enemy_OnKillScored(Enemy* enemy, int points) {
    if (!screens.screen_hud) return;
    // The popup starts 0.6 above the body's centre, or above the enemy's own position when there
    // is no centre: a centre at height 1.0 puts it at 1.6.
    eng::Vec3 at =
        enemy->Body() && enemy->Body()->Center() ? enemy->Body()->Center()->Position() : enemy->Position();
    screens.screen_hud->ShowScorePopup(at + eng::Vec3{0, 0.6f, 0}, points);
}

void UIManager_Tarvo::DisplayTutorial(eng::Vec3 enemyPos) {
    if (screens.screen_hud) screens.screen_hud->DisplayTutoOnEnemy(enemyPos);
}

// Changes the coins in the current save without calling SaveGame, so writing them out is left to a
// later save.
void UIManager_Tarvo::CollectCoin(int value) {
    SaveManager::currentSave().currencyCount =
        Brantik::SaturatingAdd(SaveManager::currentSave().currencyCount, value);
    if (screens.screen_hud) screens.screen_hud->UpdateCurrencyText();
}

void UIManager_Tarvo::GameManager_NotifyLevelFailed(const std::string& loseMessage) {
    UIManager::GameManager_NotifyLevelFailed();
    // Handed over before the screen is shown, so the message is in place when it appears.
    if (screens.levelFailed) screens.levelFailed->SetCurrentLoseMessage(loseMessage);
    Show(screens.levelFailed, "levelFailed");
    HideScore();
    // The display may still be there behind the failure screen, and a finished level has nothing
    // to pause.
    if (screens.screen_hud) screens.screen_hud->SetPauseButtonShown(false);
}

// The game manager calls this after its delay, with the result of AwardKey. A win that earned a
// key goes by the level-completed screen, whose outro then checks whether the row is full; other
// wins go straight to reward loading.
void UIManager_Tarvo::GameManager_NotifyLevelComplete(int levelScore, bool keyEarned) {
    lastLevelScore = levelScore;
    if (screens.screen_hud) screens.screen_hud->SetPauseButtonShown(false);
    // Without a level-completed screen a key win also takes the direct way, so the player is not
    // left on the in-game display.
    if (keyEarned && screens.levelCompleted) {
        Show(screens.levelCompleted, "levelCompleted");
        return;
    }
    Show(screens.rewardLoading, "rewardLoading");
}

}  // namespace Tarvo
