#pragma once
// Particle settings in content: inline as the "settings" object of a ParticleSystem component, or in
// a shared asset, assets/PATH.json = {"type": "ParticleEffect", "settings": {...}}. The settings object
// has the fields of ParticleSystemSettings; its problems are warnings naming the file and the path.

#include "platform/core/Asset.h"
#include "platform/core/TypeBuilderFwd.h"
#include "platform/particles/ParticleSystemSettings.h"

#include <nlohmann/json_fwd.hpp>

namespace eng {

class LoadContext;

template <>
struct FieldCodec<ParticleSystemSettings> {
    static bool Read(ParticleSystemSettings& out, const nlohmann::json& v, LoadContext& ctx,
                     std::string& error);
    static void Write(const ParticleSystemSettings& settings, nlohmann::json& out);
};

// Settings shared by every particle system that names the asset.
class ParticleEffect : public Asset {
public:
    ParticleSystemSettings settings;

    static void Describe(TypeBuilder<ParticleEffect>& t);
};

}  // namespace eng
