#include "platform/core/Random.h"

#include "platform/core/World.h"

namespace eng {

namespace {
// Every world starts from the same state and draws its own sequence.
struct Generator {
    Random::State state = [] {
        Random::State s{};
        std::uint32_t x = 0x2545F491u;
        for (auto& v : s) v = x = 1812433253u * (x ^ (x >> 30)) + 1u;
        return s;
    }();
};
Random::State& S() {
    return World::Current().Local<Generator>().state;
}
}  // namespace

void Random::Seed(std::int32_t seed) {
    // Same expansion as a Mersenne twister's init, so nearby seeds give unrelated states.
    State& s = S();
    std::uint32_t x = static_cast<std::uint32_t>(seed);
    s[0] = x;
    for (int i = 1; i < 4; ++i) s[i] = x = 1812433253u * (x ^ (x >> 30)) + static_cast<std::uint32_t>(i);
    if ((s[0] | s[1] | s[2] | s[3]) == 0) s[3] = 1;
}

Random::State Random::GetState() {
    return S();
}
void Random::SetState(const State& state) {
    S() = state;
}

std::uint32_t Random::NextUInt() {
    State& s = S();
    std::uint32_t t = s[0] ^ (s[0] << 11);
    s[0] = s[1];
    s[1] = s[2];
    s[2] = s[3];
    s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
    return s[3];
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // In unsigned arithmetic: the span of a wide range does not fit an int.
    std::uint32_t span = static_cast<std::uint32_t>(maxExclusive) - static_cast<std::uint32_t>(minInclusive);
    return static_cast<int>(static_cast<std::uint32_t>(minInclusive) + NextUInt() % span);
}

float Random::Value() {
    return static_cast<float>(NextUInt() & 0x7FFFFFu) / static_cast<float>(0x7FFFFFu);
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

Vec3 Random::OnUnitSphere() {
    float z = Range(-1.0f, 1.0f);
    float a = Range(0.0f, 2.0f * kPi);
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

Vec3 Random::InsideUnitSphere() {
    return OnUnitSphere() * std::cbrt(Value());
}

}  // namespace eng
