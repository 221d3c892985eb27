/*
 * Plays a level's coin reward as a chain of timed steps: StartSequence runs the particle burst,
 * SpawnCoins swaps the particles for coin copies, and Launch sends each copy to the counter
 * picture, where CoinArrived removes it. The counter text runs beside the coins on its own timer
 * and does not wait for arrivals. The end is timed too, from the upper bounds of the two ranges,
 * so no coin has to report back for the sequence to stop. The amount must be in the save before
 * the count begins, because the start value is worked out backwards from the saved total.
 */
#include "flow/screens/EndScoreCoinCloudSequence.h"

#include <algorithm>

#include "kit/SaveManager.h"
#include "kit/ui/UICanvasPoints.h"
#include "platform/canvas/Graphic.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Haptics.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/fx/AudioService.h"
#include "platform/fx/ParticleSystemComponent.h"
#include "platform/tween/Tweens.h"

namespace Brantik {

void FloatRange::Describe(eng::TypeBuilder<FloatRange>& t) {
    t.Field("min", &FloatRange::min).Field("max", &FloatRange::max);
}

// The Required references are used below without a null check. particlesContainer may stay empty,
// and the coin copies then go under this object.
void EndScoreCoinCloudSequence::Describe(eng::TypeBuilder<EndScoreCoinCloudSequence>& t) {
    t.Base<Sequence>()
        .Field("ps_coinCloud", &EndScoreCoinCloudSequence::ps_coinCloud)
        .Required()
        .Field("coinTemplate", &EndScoreCoinCloudSequence::coinTemplate)
        .Required()
        .Field("particlesContainer", &EndScoreCoinCloudSequence::particlesContainer)
        .Field("img_hudCoins", &EndScoreCoinCloudSequence::img_hudCoins)
        .Required()
        .Field("txt_hudCoins", &EndScoreCoinCloudSequence::txt_hudCoins)
        .Required()
        .Field("minMaxCoinDelayToMove", &EndScoreCoinCloudSequence::minMaxCoinDelayToMove)
        .Field("minMaxCoinTranslateDuration", &EndScoreCoinCloudSequence::minMaxCoinTranslateDuration)
        .Field("currencyWon", &EndScoreCoinCloudSequence::currencyWon)
        .Method("UpdateAndBumpHUDCurrency", &EndScoreCoinCloudSequence::UpdateAndBumpHUDCurrency);
}

// Hands the stored amount to the overload, so both ways in share the zero check and the timers.
void EndScoreCoinCloudSequence::StartSequence() {
    StartSequence(currencyWon);
}

void EndScoreCoinCloudSequence::StartSequence(int levelCurrencyWon) {
    Sequence::StartSequence();
    currencyWon = levelCurrencyWon;
    // Nothing to fly or count. The stop happens inside this call, so a listener on
    // OnSequenceStopped must be added before the start to hear it.
    if (currencyWon == 0) {
        StopSequence();
        return;
    }
    ps_coinCloud->Play();
    // The burst spreads for one lifetime; the coins take over where its particles are then.
    WaitToExecute([this] { SpawnCoins(); }, ps_coinCloud->StartLifetime().max, eng::Clock::Game);
}

// Listeners are told after the base class has stopped, so they may treat the sequence as over. The
// zero case comes through here as well.
void EndScoreCoinCloudSequence::StopSequence() {
    Sequence::StopSequence();
    OnSequenceStopped.Invoke();
}

void EndScoreCoinCloudSequence::SpawnCoins() {
    eng::ContentLibrary* content = GetWorld().Content();
    // A world made in code has no content to copy coins from: only the counter counts.
    if (content) {
        std::span<const eng::Vec3> particles = ps_coinCloud->Positions();
        const size_t count =
            std::min(particles.size(), static_cast<size_t>(ps_coinCloud->System().MaxParticles()));
        // The particles live on until the end of the frame: read them before a copy's hooks run.
        std::vector<eng::Vec3> at(particles.begin(), particles.begin() + static_cast<std::ptrdiff_t>(count));
        eng::Object* parent = particlesContainer ? particlesContainer : &GetObject();
        // Coins of an earlier start may still be in the list. Remembering its length lets the
        // second loop launch just the new ones, without giving a flying coin a second tween.
        size_t first = coins.size();
        for (const eng::Vec3& p : at) {
            eng::Object* coin = content->Instantiate(GetWorld(), coinTemplate, parent);
            // One failed copy ends the spawning. The coins made so far still fly, and the timers
            // below still run the counter and the stop.
            if (!coin) break;
            coin->SetLocalRotation({});
            eng::UiPoint screen;
            eng::Vec3 local;
            // The particle's point goes through screen space into the coin's local space. If
            // either conversion fails, the coin takes the particle's world position.
            if (UICanvasPoints::ScreenPointNear(ps_coinCloud->GetObject(), p, screen) &&
                UICanvasPoints::LocalPositionAt(*coin, screen, local))
                coin->SetLocalPosition(local);
            else
                coin->SetPosition(p);
            coins.push_back(coin);
        }
        // Launching waits until the copies are all placed. The handle is asked again because a
        // coin may have gone since it was made.
        for (size_t i = first; i < coins.size(); ++i)
            if (eng::Object* coin = coins[i].Get()) Launch(*coin);
    }
    const float maxDelay = minMaxCoinDelayToMove.max, maxFlight = minMaxCoinTranslateDuration.max;
    WaitToExecute([this] { UpdateAndBumpHUDCurrency(); }, minMaxCoinDelayToMove.min, eng::Clock::Game);
    // The slowest possible coin sets the end: with the default ranges, 0.5 s of delay plus 0.5 s
    // of flight stops the sequence 1 s after the spawn.
    WaitToExecute([this] { StopSequence(); }, maxDelay + maxFlight, eng::Clock::Game);
}

// Each coin draws its own delay and flight time, which spreads the arrivals out. The target is
// taken once, here, so a counter that moves later is not followed.
void EndScoreCoinCloudSequence::Launch(eng::Object& coin) {
    float delay = eng::Random::Range(minMaxCoinDelayToMove.min, minMaxCoinDelayToMove.max);
    float flight = eng::Random::Range(minMaxCoinTranslateDuration.min, minMaxCoinTranslateDuration.max);
    eng::Object* c = &coin;
    eng::Tween tween = [&] {
        eng::UiPoint target;
        eng::Vec3 local;
        if (UICanvasPoints::ScreenPivot(img_hudCoins->GetObject(), target) &&
            UICanvasPoints::LocalPositionAt(coin, target, local))
            return eng::tweens::LocalMove(coin, local, flight);
        return eng::tweens::Move(coin, img_hudCoins->GetObject().Position(), flight);
    }();
    tween.SetDelay(delay).SetLink(this).OnComplete([this, c] { CoinArrived(*c); });
}

// Handles whose coin was destroyed elsewhere stay in the list but are not counted.
int EndScoreCoinCloudSequence::CoinsInFlight() const {
    return static_cast<int>(
        std::count_if(coins.begin(), coins.end(), [](const eng::ObjectHandle& h) { return h.Get(); }));
}

void EndScoreCoinCloudSequence::CoinArrived(eng::Object& coin) {
    // The entry is removed while the coin still exists, since the handle to compare with is built
    // from it.
    std::erase(coins, eng::ObjectHandle(coin));
    GetWorld().Destroy(coin);
    eng::Haptics::Play(eng::HapticKind::ImpactLight);
    eng::AudioService::Of(GetWorld()).PlayOneShot("coin", 0.5f);
}

void EndScoreCoinCloudSequence::OnDestroy() {
    Sequence::OnDestroy();
    // Coins may sit outside this object: their arrivals must not call back into it.
    for (const eng::ObjectHandle& h : coins)
        if (eng::Object* coin = h.Get()) eng::tweens::Of(*coin).Kill();
    coins.clear();
}

void EndScoreCoinCloudSequence::UpdateAndBumpHUDCurrency() {
    // The end value comes from the save and the start value from subtracting the win: with 120
    // saved and 20 won, the text runs from 100 to 120. The duration is that of the slowest coin.
    const int total = SaveManager::currentSave().currencyCount;
    const float duration = minMaxCoinTranslateDuration.max + minMaxCoinDelayToMove.max;
    countUp = UIUtils::ChangeTextValueOverTimeWithBump(txt_hudCoins, duration, total, total - currencyWon,
                                                       1.2f, 0.1f, nullptr, 0.0f, "");
    countUp.Start(*this);
}

}  // namespace Brantik
