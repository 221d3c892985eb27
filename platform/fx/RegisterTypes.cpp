/*
 * Ties the names that content writes under "type" to the C++ classes of this module, and adds its
 * rule to the content check. The two names may differ: ParticleSystemComponent is "ParticleSystem"
 * in content.
 */
#include "platform/fx/RegisterTypes.h"

#include "platform/core/ContentCheck.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/AudioContentRules.h"
#include "platform/fx/AudioSourceComponent.h"
#include "platform/fx/FeedbackEffect.h"
#include "platform/fx/FeedbackPlayer.h"
#include "platform/fx/GrowAndFade.h"
#include "platform/fx/ParticleContent.h"
#include "platform/fx/ParticleSystemComponent.h"
#include "platform/fx/UIFollowWorld.h"
#include "platform/fx/UIParticles.h"

namespace eng::fx {

void RegisterTypes() {
    TypeRegistry::RegisterComponent<AudioSourceComponent>("AudioSource");
    // A record rather than a component: a FeedbackPlayer holds its effects by value in a list, and
    // they sit on no object of their own.
    TypeRegistry::RegisterRecord<FeedbackEffect>("FeedbackEffect");
    TypeRegistry::RegisterComponent<FeedbackPlayer>("FeedbackPlayer");
    TypeRegistry::RegisterComponent<GrowAndFade>("GrowAndFade");
    TypeRegistry::RegisterAsset<ParticleEffect>("ParticleEffect");
    TypeRegistry::RegisterComponent<ParticleSystemComponent>("ParticleSystem");
    TypeRegistry::RegisterComponent<UIFollowWorld>("UIFollowWorld");
    TypeRegistry::RegisterComponent<UIParticles>("UIParticles");

    ContentCheck::AddRule(&CheckSourceClips);
}

}  // namespace eng::fx
