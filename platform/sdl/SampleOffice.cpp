/*
 * Fills a render frame with a fixed office scene: camera and light, meshes, particles, a beam and
 * a layer of interface items. BuildSampleOffice clears the frame and then appends to it through
 * Add, Desk and Mannequin. Positions come from the options and loop counters, with no random
 * numbers, so equal options give an equal scene. The returned layout names a few spots and colours
 * of that scene for the caller.
 */
#include "platform/sdl/SampleOffice.h"

#include <cmath>
#include <cstdio>

namespace eng {

namespace {

constexpr Color kFloor{0.9f, 0.88f, 0.84f};
constexpr Color kWall{0.96f, 0.96f, 0.97f};
constexpr Color kDesk{0.98f, 0.97f, 0.95f};
constexpr Color kDeskLeg{0.55f, 0.58f, 0.64f};
constexpr Color kScreen{0.2f, 0.22f, 0.28f};
constexpr Color kChair{0.25f, 0.45f, 0.85f};
constexpr Color kEnemy{0.95f, 0.42f, 0.32f};
constexpr Color kPlayer{0.3f, 0.75f, 0.55f};
constexpr Color kBarrel{0.88f, 0.16f, 0.14f};

// The defaults suit most solid parts: no rotation, plain colour and a cast shadow. Glass and face
// stickers pass false for the shadow.
void Add(RenderFrame& frame, MeshKind kind, Vec3 position, Vec3 scale, Color color, Quat rotation = {},
         Picture picture = Picture::White, bool castShadows = true) {
    MeshDraw d;
    d.mesh = MeshLibrary::Id(kind);
    d.model = TRS(position, rotation, scale);
    d.color = color;
    d.picture = picture;
    d.castShadows = castShadows;
    frame.meshes.push_back(d);
}

// A rounded mannequin standing on `feet`, facing `facing`.
void Mannequin(RenderFrame& frame, Vec3 feet, Quat facing, Color color, Picture face, float armLift) {
    // Turns a local offset by `facing` and moves it to the feet, so the body parts keep their
    // places whichever way the figure looks. Local +z is the front, where the face goes.
    auto at = [&](Vec3 local) { return feet + facing * local; };
    for (float x : {-0.11f, 0.11f})
        Add(frame, MeshKind::Capsule, at({x, 0.4f, 0}), {0.17f, 0.4f, 0.17f}, color, facing);
    Add(frame, MeshKind::Capsule, at({0, 1.12f, 0}), {0.42f, 0.36f, 0.3f}, color, facing);
    for (float side : {-1.0f, 1.0f}) {
        // The lift swings the arm about the shoulder, and the 10 degrees lean it sideways,
        // mirrored by `side`. The capsule's centre is then set 0.22 along the turned arm, so the
        // arm pivots at the shoulder and not at its middle.
        Quat arm = facing * Quat::Euler(-armLift, 0, 0) * Quat::Euler(0, 0, 10 * side);
        Add(frame, MeshKind::Capsule, at({0.29f * side, 1.3f, 0.02f}) + arm * Vec3{0, -0.22f, 0},
            {0.12f, 0.26f, 0.12f}, color, arm);
    }
    Add(frame, MeshKind::Sphere, at({0, 1.66f, 0}), {0.34f, 0.34f, 0.34f}, {1.0f, 0.88f, 0.76f}, facing);
    // The face is a sticker just in front of the head: the picture's round skin hides the seam.
    Add(frame, MeshKind::Quad, at({0, 1.67f, 0.172f}), {0.3f, 0.3f, 1}, Color::White(),
        facing * Quat::Euler(0, 180, 0), face, false);
}

// `side` is 1 or -1 and mirrors the screen and chair along z. For a centre at z = 1.5 and side 1,
// the screen stands at 1.72 and the seat at 0.88; with -1 they are at 1.28 and 2.12.
void Desk(RenderFrame& frame, Vec3 centre, float side) {
    Add(frame, MeshKind::Box, centre + Vec3{0, 0.74f, 0}, {1.5f, 0.05f, 0.8f}, kDesk);
    for (float x : {-0.7f, 0.7f})
        Add(frame, MeshKind::Box, centre + Vec3{x, 0.36f, 0}, {0.05f, 0.72f, 0.74f}, kDeskLeg);
    Add(frame, MeshKind::Box, centre + Vec3{0, 1.02f, 0.22f * side}, {0.6f, 0.36f, 0.04f}, kScreen,
        Quat::Euler(0, side > 0 ? 0 : 180, 0));
    Add(frame, MeshKind::Cylinder, centre + Vec3{0, 0.48f, -0.62f * side}, {0.46f, 0.04f, 0.46f}, kChair);
    Add(frame, MeshKind::Box, centre + Vec3{0, 0.78f, -0.86f * side}, {0.44f, 0.5f, 0.06f}, kChair);
}

}  // namespace

SampleOfficeLayout BuildSampleOffice(RenderFrame& frame, const SampleOfficeOptions& options) {
    // The helpers only append, so without this a reused frame would pile up scenes.
    frame.Clear();
    RenderCamera& cam = frame.camera;
    cam.position = {0, 3.4f, -5.2f};
    cam.rotation = Quat::Euler(20, 0, 0);
    cam.verticalFov = 58;
    cam.nearClip = 0.3f;
    cam.farClip = 200;
    cam.viewportWidth = options.width;
    cam.viewportHeight = options.height;
    cam.background = {0.86f, 0.92f, 0.98f};
    // Resets the light first, so fields not set below hold their defaults and not values from an
    // earlier frame.
    frame.light = {};
    frame.light.direction = {0.35f, -1.0f, 0.55f};
    frame.light.color = {1.0f, 0.97f, 0.9f};
    frame.light.intensity = 0.62f;
    frame.light.shadowStrength = 0.75f;
    frame.ambient = {0.5f, 0.52f, 0.58f};

    // Three desk rows give 15.8. The floor is then centred at z = 1.9 and scaled by 1.98, which
    // makes it 19.8 long, from -8 to 11.8. The walls use the same centre and length + 4, so both
    // end together.
    const float length = 8.0f + options.deskRows * 2.6f;
    // The plane is 10 m a side; the floor runs the whole aisle.
    Add(frame, MeshKind::Plane, {0, 0, length * 0.5f - 6}, {1.2f, 1, length / 10 + 0.4f}, kFloor);
    for (float x : {-6.0f, 6.0f})
        Add(frame, MeshKind::Box, {x, 1.6f, length * 0.5f - 6}, {0.3f, 3.2f, length + 4}, kWall);
    // Rows stand at z = 1.5, 4.1, 6.7 and so on. The 2.6 step matches the one in `length`, so the
    // floor grows along with the desks.
    for (int row = 0; row < options.deskRows; ++row) {
        float z = 1.5f + row * 2.6f;
        // The left and right desks get opposite sides, so they face opposite ways along the aisle.
        Desk(frame, {-3.6f, 0, z}, 1);
        Desk(frame, {3.6f, 0, z}, -1);
    }
    Add(frame, MeshKind::Cylinder, {-1.9f, 0.45f, 5.4f}, {0.62f, 0.45f, 0.62f}, kBarrel);
    Add(frame, MeshKind::Cylinder, {-1.9f, 0.91f, 5.4f}, {0.66f, 0.02f, 0.66f}, {0.7f, 0.1f, 0.1f});
    Add(frame, MeshKind::Cylinder, {2.2f, 0.35f, 8.2f}, {0.22f, 0.35f, 0.22f}, kBarrel);  // extinguisher
    // Glass: drawn see-through after the solid things, and casts no shadow.
    Add(frame, MeshKind::Box, {1.7f, 1.2f, 3.4f}, {1.6f, 2.4f, 0.05f}, {0.7f, 0.88f, 1.0f, 0.32f}, {},
        Picture::White, false);
    Add(frame, MeshKind::Box, {1.7f, 2.43f, 3.4f}, {1.64f, 0.06f, 0.08f}, kDeskLeg);

    // The player on a spinning office chair, seen from behind.
    Quat spin = Quat::Euler(0, options.time * 40.0f, 0);
    // The foot and column are left unturned; only the seat and back take `spin`, a full turn for
    // each 9 units of time.
    Add(frame, MeshKind::Cylinder, {0, 0.08f, 0}, {0.7f, 0.04f, 0.7f}, kDeskLeg);
    Add(frame, MeshKind::Cylinder, {0, 0.3f, 0}, {0.08f, 0.22f, 0.08f}, kDeskLeg);
    Add(frame, MeshKind::Cylinder, {0, 0.55f, 0}, {0.6f, 0.05f, 0.6f}, kChair, spin);
    // The offset is turned as well as the box, so the back circles the seat's axis instead of
    // spinning in place behind it.
    Add(frame, MeshKind::Box, Vec3{0, 0.58f, 0} + spin * Vec3{0, 0.34f, -0.3f}, {0.52f, 0.6f, 0.08f}, kChair,
        spin);
    // The player gets the identity rotation and so keeps looking along +z while the chair turns
    // beneath.
    Mannequin(frame, {0, 0.2f, 0}, Quat::Identity(), kPlayer, Picture::FaceNeutral, 60);

    SampleOfficeLayout layout{};
    const Picture faces[] = {Picture::FaceFighting, Picture::FaceHurt, Picture::FaceVictory,
                             Picture::FaceNeutral};
    for (int i = 0; i < options.enemies; ++i) {
        // Even indices go left and odd ones right, and each pair steps outwards by 0.25 before
        // starting over: 0.9, 1.15, 1.4, then 0.9 again.
        float x = (i % 2 == 0 ? -1 : 1) * (0.9f + 0.25f * (i / 2 % 3));
        // Pairs are 2.2 apart and the right-hand figure stands 0.8 further back: enemies 0 to 3
        // are at z = 7, 7.8, 9.2 and 10.
        float z = 7.0f + 2.2f * (i / 2) + (i % 2) * 0.8f;
        Vec3 feet{x, 0, z};
        // Looks at the origin, where the player sits. Both points have height 0, so the figures
        // stay upright, and z of at least 7 keeps the direction from being zero.
        Quat facing = Quat::LookRotation(Vec3{0, 0, 0} - feet);
        Mannequin(frame, feet, facing, kEnemy, faces[i % 4], 80);
        // Only the first enemy's chest is reported; with no enemies the field keeps its initial
        // value.
        if (i == 0) layout.enemyChest = feet + Vec3{0, 1.1f, 0};
    }

    for (int i = 0; i < options.particles; ++i) {
        // Neighbouring particles lie about 137.5 degrees apart, which spreads them around the
        // circle without visible spokes; time turns the whole ring.
        float a = i * 2.39996f + options.time * 1.5f;
        float r = 0.2f + 0.05f * (i % 7);
        // Each particle climbs from 1.2 towards 1.9 and then starts again. With i = 2 and time
        // 0.5, fmod gives 0.24 and the height is 1.368. The ring is centred on the first enemy's
        // spot.
        Vec3 p{-0.9f + std::cos(a) * r, 1.2f + 0.7f * std::fmod(i * 0.37f + options.time, 1.0f),
               7.0f + std::sin(a) * r};
        frame.particles.push_back(
            {p, 0.07f + 0.02f * (i % 3), Color::FromHSV(0.08f + 0.03f * (i % 5), 0.8f, 1.0f, 0.9f)});
    }
    // The beam ends at the first enemy's x and z, written as fixed numbers, so moving that enemy
    // means changing this line and the particle centre too.
    frame.lines.push_back({{0.3f, 1.3f, 0.4f}, {-0.9f, 1.15f, 7.0f}, 0.025f, {1.0f, 0.2f, 0.2f, 0.85f}});

    const float w = static_cast<float>(options.width), h = static_cast<float>(options.height);
    // Heights are scaled by the width as well, so items keep their proportions: at 1080 pixels
    // wide, unit is 2 and the bar is 52 pixels tall.
    const float unit = w / 540.0f;  // the canvas scales from a 540-pixel-wide reference
    // One counter runs through images and texts alike, so each item gets a number of its own in
    // the order it is added.
    std::uint32_t order = 0;
    UiImage bar{};
    bar.rect = {w * 0.2f, h - 150 * unit, w * 0.6f, 26 * unit};
    bar.color = {0.15f, 0.17f, 0.24f, 0.55f};
    bar.order = order++;
    frame.images.push_back(bar);
    // The same object is reused for the coloured part, inset by 4 units on each side: at width 540
    // the track is 324 wide and this is 316. The half fill applies only to this second image.
    bar.rect = {w * 0.2f + 4 * unit, h - 146 * unit, w * 0.6f - 8 * unit, 18 * unit};
    bar.color = {0.36f, 0.86f, 0.45f, 1};
    bar.fill = 0.5f;
    bar.order = order++;
    frame.images.push_back(bar);
    UiImage coin{};
    // The coin ends 118 units from the right edge and its number starts at 112, leaving a gap of
    // 6.
    coin.rect = {w - 170 * unit, h - 82 * unit, 52 * unit, 52 * unit};
    coin.picture = Picture::Coin;
    coin.order = order++;
    frame.images.push_back(coin);
    UiText score{};
    score.text = "LEVEL 12";
    score.rect = {24 * unit, h - 82 * unit, w * 0.5f, 52 * unit};
    score.align = TextAlign::Left;
    score.size = 40 * unit;
    score.color = {0.18f, 0.2f, 0.3f, 1};
    score.order = order++;
    frame.texts.push_back(score);
    UiText coins{};
    coins.text = "250";
    coins.rect = {w - 112 * unit, h - 82 * unit, 100 * unit, 52 * unit};
    coins.size = 40 * unit;
    coins.align = TextAlign::Left;
    coins.color = {1.0f, 0.78f, 0.2f, 1};
    coins.order = order++;
    frame.texts.push_back(coins);
    UiImage tap{};
    tap.rect = {w * 0.5f - 48 * unit, 110 * unit, 96 * unit, 96 * unit};
    tap.picture = Picture::TapHand;
    tap.order = order++;
    frame.images.push_back(tap);
    UiText hint{};
    hint.text = "TAP FAST!";
    hint.rect = {0, 40 * unit, w, 60 * unit};
    hint.size = 44 * unit;
    hint.color = {0.1f, 0.12f, 0.2f, 0.45f};
    // The shadow is the same text moved by 3 units each way and added first. The shift is undone
    // below, so the light text sits at the intended place with a higher order.
    hint.rect.x += 3 * unit;
    hint.rect.y -= 3 * unit;
    hint.order = order++;
    frame.texts.push_back(hint);  // a soft drop shadow under the light text
    hint.color = {1, 1, 1, 1};
    hint.rect.x -= 3 * unit;
    hint.rect.y += 3 * unit;
    hint.order = order++;
    frame.texts.push_back(hint);

    // The colours are the constants the scene was built with, so a change to kFloor or kEnemy
    // reaches the caller as well.
    layout.floorSpot = {0.9f, 0, 3.0f};
    layout.floorColor = kFloor;
    layout.enemyColor = kEnemy;
    return layout;
}

}  // namespace eng
