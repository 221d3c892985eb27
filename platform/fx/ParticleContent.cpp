#include "platform/fx/ParticleContent.h"

#include <nlohmann/json.hpp>

#include "platform/core/TypeRegistry.h"

namespace eng {

bool FieldCodec<ParticleSystemSettings>::Read(ParticleSystemSettings& out, const nlohmann::json& v,
                                              LoadContext& ctx, std::string& error) {
    if (!v.is_object())
        return error = "expected an object of particle settings, found " + JsonTypeName(v), false;
    // The reader warns on its own, with the file and the path of the settings object in front.
    out = ReadParticleSystemSettings(v, ctx.file + ": " + ctx.path);
    return true;
}

void FieldCodec<ParticleSystemSettings>::Write(const ParticleSystemSettings& s, nlohmann::json& out) {
    out = {{"duration", s.duration},         {"looping", s.looping},
           {"playOnAwake", s.playOnAwake},   {"startLifetime", {s.startLifetime.min, s.startLifetime.max}},
           {"rateOverTime", s.rateOverTime}, {"maxParticles", s.maxParticles}};
}

void ParticleEffect::Describe(TypeBuilder<ParticleEffect>& t) {
    t.Field("settings", &ParticleEffect::settings);
}

}  // namespace eng
