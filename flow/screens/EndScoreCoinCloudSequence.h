#pragma once
// The coins a level brought in: a burst of coin particles, each turned into a coin picture that
// flies to the coin counter, while the counter counts from the old total up to the saved one.
// The won coins are expected in the save already (the game's manager adds them at the level's end).

#include <vector>

#include "kit/Sequence.h"
#include "kit/ui/UIUtils.h"
#include "platform/core/Handle.h"
#include "platform/core/TemplateRef.h"
#include "platform/core/TypeBuilderFwd.h"

namespace eng {
class Image;
class Object;
class ParticleSystemComponent;
class Text;
}  // namespace eng

namespace Brantik {

// A range of seconds, both ends included. Content: {"min": 0, "max": 0.5}.
struct FloatRange {
    static void Describe(eng::TypeBuilder<FloatRange>& t);
    float min = 0;
    float max = 0;
};

class EndScoreCoinCloudSequence : public Sequence {
public:
    static void Describe(eng::TypeBuilder<EndScoreCoinCloudSequence>& t);

    // With 0 the sequence stops at once and plays nothing.
    void StartSequence(int levelCurrencyWon);
    // Starts with the currencyWon already set.
    void StartSequence() override;
    void StopSequence() override;
    // Counts txt_hudCoins from the saved coins minus currencyWon up to the saved coins (game time).
    void UpdateAndBumpHUDCurrency();

    // Coins made from the particles and not yet arrived.
    int CoinsInFlight() const;

    void OnDestroy() override;

    eng::ParticleSystemComponent* ps_coinCloud = nullptr;
    eng::TemplateRef coinTemplate;
    eng::Object* particlesContainer = nullptr;
    eng::Image* img_hudCoins = nullptr;
    eng::Text* txt_hudCoins = nullptr;
    FloatRange minMaxCoinDelayToMove{0.0f, 0.5f};
    FloatRange minMaxCoinTranslateDuration{0.3f, 0.5f};
    int currencyWon = 0;
    eng::Action OnSequenceStopped;

private:
    void SpawnCoins();
    void Launch(eng::Object& coin);
    void CoinArrived(eng::Object& coin);

    // The coins sit under particlesContainer, which may go first.
    std::vector<eng::ObjectHandle> coins;
    UIUtils::CountUp countUp;
};

}  // namespace Brantik
