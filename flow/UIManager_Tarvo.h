#pragma once
// The game's UI manager: the one object through which the game's managers reach the screens, and
// the one place that decides which screen follows which. Screens report what the player did here;
// the manager shows the next screen or hands the request to the game's manager.

#include <string>

#include "flow/screens/Screens.h"
#include "kit/ui/UIManager.h"
#include "platform/core/Assert.h"
#include "platform/core/Math.h"
#include "platform/core/WorldInstance.h"

namespace Tarvo {

class Enemy;
class Screen_PauseMenu;

class UIManager_Tarvo : public Brantik::UIManager {
public:
    static UIManager_Tarvo* Instance() { return eng::WorldInstance<UIManager_Tarvo>::Get(); }
    // For the screens, which live in the user-interface scene beside the manager they report to.
    static UIManager_Tarvo& OfScreens() {
        UIManager_Tarvo* manager = Instance();
        ENG_ASSERT(manager, "a screen runs beside the UI manager of its scene");
        return *manager;
    }

    const Brantik::Screens_SimpleTemplate& Screens() const { return screens; }
    int LastLevelScore() const { return lastLevelScore; }
    void SetLastLevelScore(int score) { lastLevelScore = score; }
    int LevelCurrencyWon() const { return levelCurrencyWon; }
    void SetLevelCurrencyWon(int coins) { levelCurrencyWon = coins; }

    void InitUI() override;

    // From the screens.
    void ScreenStart_NotifyTapToStart();
    void ScreenStart_NotifyOutroEnd();
    void ScreenSimpleLevelCompleted_NotifyClickContinue();
    void ScreenLevelCompleted_NotifyOutroEnd();
    void ScreenLevelFailed_NotifyTryAgain();
    void ScreenRewardLoading_NotifyLoadindEnd();
    void ScreenRewardLoading_NotifyClickSkip();
    void ScreenRewardLoading_NotifyClickNext();
    void ScreenRewardWon_NotifyClickClaim();
    void ScreenDebugRewarded_NotifyFinishVideo();
    void ScreenLevelCompletedChestRoom_NotifyOutroEnd();
    void ScreenChestRoom_NotifyClickPub();
    void ScreenChestRoom_NotifyClickSkip();
    void ScreenChestRoom_NotifyClickNext();

    void ScreenHUD_NotifyClickPause();
    // Opens the pause menu over a level in play; false (nothing done) otherwise.
    bool OpenPauseMenu();
    void OnApplicationPause(bool paused) override;

    // From the game's managers and characters.
    void UpdateScore(int score);
    void HideScore();
    void DisplayKillFeedbacks(int killNumber);
    void DisplayTutorial(eng::Vec3 enemyPos);
    void Enemy_OnKillScored(Tarvo::Enemy* enemy, int points);
    // Adds to the saved coins without writing the file.
    void CollectCoin(int value);
    void GameManager_NotifyLevelFailed(const std::string& loseMessage);
    using Brantik::UIManager::GameManager_NotifyLevelFailed;
    // After a win: the key-progress screen when the win earned a key, else the rewards.
    void GameManager_NotifyLevelComplete(int levelScore, bool keyEarned = false);

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

    static void Describe(eng::TypeBuilder<UIManager_Tarvo>& t);

    Brantik::Screens_SimpleTemplate screens;
    bool d_forceScreen = false;
    Brantik::Screen* screenToDebug = nullptr;
    Screen_PauseMenu* pauseMenu = nullptr;
    // Music loops of the clip library, kept well under the effects.
    std::string playMusic = "music_play";
    float playMusicVolume = 0.35f;
    std::string screensMusic = "music_menu";
    float screensMusicVolume = 0.3f;

private:
    // Shows `screen`, or warns once per missing screen instead of hiding everything for nothing.
    void Show(Brantik::Screen* screen, const char* name);

    int lastLevelScore = 0;
    int levelCurrencyWon = 0;
};

}  // namespace Tarvo
