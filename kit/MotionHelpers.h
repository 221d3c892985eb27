#pragma once
// Small components that level and interface content attach to objects to make them move, face the
// camera, pick a random variant or feed a material, and a few shared utilities. Times are seconds of
// game time unless a setting says real time; angles are degrees.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Math.h"
#include "platform/core/TypeBuilderFwd.h"
#include "platform/tween/EaseContent.h"
#include "platform/tween/Easing.h"

namespace eng {
class Material;
class RigidBody;
}  // namespace eng

// ---------------------------------------------------------------- looping tweens (no namespace)

class TweenAxisMove : public eng::Component {
public:
    enum class ObjectType { Void, X, Y, Z };
    void OnCreate() override;
    static void Describe(eng::TypeBuilder<TweenAxisMove>& t);

    eng::Object* _object = nullptr;
    ObjectType _type = ObjectType::Void;
    float _addToAxis = 0;
    float _duration = 1;

private:
    void Cycle();
    eng::Vec3 _initialPosition{};
};

class TweenPosition : public eng::Component {
public:
    void OnCreate() override;
    void OnFirstFrame() override { Step(0); }
    static void Describe(eng::TypeBuilder<TweenPosition>& t);

    eng::Object* rt = nullptr;
    float duration = 1;
    eng::Vec3 position1{}, position2{}, position3{}, position4{}, position5{};

private:
    void Step(int index);
    eng::Vec3 initialPosition{};
};

class TweenPositionPulse : public eng::Component {
public:
    void OnFirstFrame() override { Step(true); }
    static void Describe(eng::TypeBuilder<TweenPositionPulse>& t);

    eng::Object* rt = nullptr;
    float position = 0, position2 = 0, duration = 1;
    eng::EaseType ease = eng::EaseType::InCirc;

private:
    void Step(bool toSecond);
};

class TweenPulse : public eng::Component {
public:
    void OnFirstFrame() override;
    static void Describe(eng::TypeBuilder<TweenPulse>& t);

    eng::Object* _rt = nullptr;
    float _duration = 1;
    bool ignoreTimeScale = false;
    eng::Vec3 _scale{1, 1, 1};
};

class TweenRotation : public eng::Component {
public:
    void OnCreate() override;
    void OnFirstFrame() override { Out(); }
    static void Describe(eng::TypeBuilder<TweenRotation>& t);

    eng::Object* rt = nullptr;
    eng::Vec3 rotation{};
    float duration = 1, delay = 0;
    eng::EaseType ease = eng::kDefaultEase;

private:
    void Out();
    void Back();
    eng::Vec3 initialRotation{};
};

namespace Brantik {

// ---------------------------------------------------------------- per-frame and one-shot

// A conveyor: moves the object along one world direction and jumps it back past the end.
class TweenAxisMoveLimit : public eng::Component {
public:
    enum class ObjectType { Void, Left, Right, Up, Down, Forward, Back };
    void OnUpdate() override;
    static void Describe(eng::TypeBuilder<TweenAxisMoveLimit>& t);

    eng::Object* _object = nullptr;
    ObjectType _type = ObjectType::Void;
    float _axisStart = 0, _axisEnd = 0, _speed = 0;
};

class RotateOverTime : public eng::Component {
public:
    void OnUpdate() override;
    static void Describe(eng::TypeBuilder<RotateOverTime>& t);
    eng::Vec3 axis{0, 0, 1};
    float speed = 50;
};

// Turns the object's forward toward the main camera each frame, world up kept up.
class LookAtCamera : public eng::Component {
public:
    void OnFirstFrame() override;
    void OnUpdate() override;
    static void Describe(eng::TypeBuilder<LookAtCamera>&) {}

private:
    eng::Object* cam = nullptr;
};

// Copies the camera's rotation (optionally without pitch, or turned around) each frame.
class UIFaceToCamera : public eng::Component {
public:
    void OnCreate() override;
    void OnUpdate() override;
    static void Describe(eng::TypeBuilder<UIFaceToCamera>& t);
    bool enableNoX = false;
    bool enableReverseY = false;

private:
    eng::Object* cam = nullptr;
};

// Feeds an object's world position into a material's vector property each frame.
class PositionToMatVector : public eng::Component {
public:
    void OnUpdate() override;
    static void Describe(eng::TypeBuilder<PositionToMatVector>& t);
    eng::Object* _transform = nullptr;
    eng::Material* _material = nullptr;
    std::string _matFloat;

private:
    eng::Vec3 _position{};
};

class AddForceOnEnable : public eng::Component {
public:
    void OnCreate() override;
    void OnEnable() override;
    static void Describe(eng::TypeBuilder<AddForceOnEnable>& t);
    eng::Vec3 force{};

private:
    eng::RigidBody* rb = nullptr;
};

class EnableRandomChild : public eng::Component {
public:
    void OnCreate() override;
    static void Describe(eng::TypeBuilder<EnableRandomChild>&) {}
};

// Points 0 and 1 of the line on its object: its own position and the head's, once.
class BalloonLine : public eng::Component {
public:
    void OnCreate() override;
    static void Describe(eng::TypeBuilder<BalloonLine>& t);
    eng::Object* headPosition = nullptr;
};

// A note for level designers.
class Comments : public eng::Component {
public:
    static void Describe(eng::TypeBuilder<Comments>& t);
    std::string developerComment = "Coucou";
};

// Drawn only while a level is drawn for design, never in play.
class DesignViewMarker : public eng::Component {
public:
    enum class MarkerShape { Sphere, Cube };
    static void Describe(eng::TypeBuilder<DesignViewMarker>& t);
    MarkerShape type = MarkerShape::Sphere;
    float size = 1;
    eng::Color color{};
};

// ---------------------------------------------------------------- utilities

struct VectorUtils {
    // The parameter of `value` projected on the line from a to b (0 at a, 1 at b); 0 when a == b.
    static float InverseLerp(eng::Vec3 a, eng::Vec3 b, eng::Vec3 value);
    // `vector` turned by `angle` degrees about a random axis.
    static eng::Vec3 RandomRotateVector(eng::Vec3 vector, float angle);
};

struct LayerMaskUtils {
    // The bit of `layer` modulo 32.
    static bool Contains(eng::LayerMask mask, int layer);
};

// Lists of T under integer keys.
template <typename T>
class DictionaryList {
public:
    void AddToList(int key, T element) { lists[key].push_back(element); }
    void RemoveFromList(int key, T element) {
        auto it = lists.find(key);
        if (it == lists.end() || element == T{}) return;
        auto& list = it->second;
        auto found = std::find(list.begin(), list.end(), element);
        if (found != list.end()) list.erase(found);
        if (list.empty()) lists.erase(it);
    }
    int GetNextListIndex(int key, int i) const {
        int n = Count(key);
        return i + 1 >= n ? 0 : i + 1;
    }
    int GetPreviousListIndex(int key, int i) const {
        int n = Count(key);
        return i - 1 < 0 ? n - 1 : i - 1;
    }
    bool Contains(int key) const { return lists.count(key) > 0; }
    const std::vector<T>* List(int key) const {
        auto it = lists.find(key);
        return it == lists.end() ? nullptr : &it->second;
    }

private:
    int Count(int key) const {
        auto it = lists.find(key);
        return it == lists.end() ? 0 : static_cast<int>(it->second.size());
    }
    std::map<int, std::vector<T>> lists;
};

}  // namespace Brantik

// Copies the bones of another character's skeleton, by name, onto the clothing mesh on its object.
class JerseyBoneBreaker : public eng::Component {
public:
    void OnFirstFrame() override;
    static void Describe(eng::TypeBuilder<JerseyBoneBreaker>& t);
    eng::Object* target = nullptr;
};

namespace Quillane {

struct TransformUtils {
    // Rewinds the object's tweens, then punches its scale by punchAmplitude over punchFrequency seconds.
    static void BumpTransform(eng::Object& transform, float punchAmplitude, float punchFrequency);
};

}  // namespace Quillane

namespace eng {
template <>
struct EnumNames<TweenAxisMove::ObjectType> {
    static constexpr const char* names[] = {"Void", "X", "Y", "Z"};
};
template <>
struct EnumNames<Brantik::TweenAxisMoveLimit::ObjectType> {
    static constexpr const char* names[] = {"Void", "Left", "Right", "Up", "Down", "Forward", "Back"};
};
template <>
struct EnumNames<Brantik::DesignViewMarker::MarkerShape> {
    static constexpr const char* names[] = {"Sphere", "Cube"};
};
}  // namespace eng
