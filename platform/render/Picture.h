#pragma once
// The pictures the game shows without any artist's files: each is drawn by the backend from
// shapes (signed distances), so content names it instead of loading an image. Ids are stable:
// new pictures go at the end, before Count.

#include <cstdint>
#include <optional>
#include <string_view>

namespace eng {

enum class Picture : std::uint8_t {
    White,  // no picture: the colour alone
    Coin,
    Key,
    Chest,
    Star,
    TapHand,
    Alert,
    Weapon0,
    Weapon1,
    Weapon2,
    Weapon3,
    FaceFighting,
    FaceVictory,
    FaceHurt,
    FaceNeutral,
    AppIcon,  // the game's icon on the desktop
    Dot,      // a soft round spot: canvas particles
    Count
};

class Pictures {
public:
    // The content name: "white", "icon:coin", "weapon:2", "face:victory", ...
    static std::string_view Name(Picture picture);
    // Also accepts "none" and "" for White; nothing for an unknown name.
    static std::optional<Picture> Find(std::string_view name);
    // Weapon0 + index, index clamped to 0..3.
    static Picture Weapon(int index);
};

}  // namespace eng
