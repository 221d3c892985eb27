#pragma once
// A tiny physics world: objects with colliders and bodies made in code, a recorder that logs every
// report it hears in order, and a stepper.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace physics_test {

using eng::Vec3;

// Logs "<own object> <kind> <other object>" for every report.
struct Recorder : eng::Component {
    std::vector<std::string>* log = nullptr;
    std::vector<eng::Contact> contacts;  // copies of contact enters (points are not kept)
    std::vector<Vec3> enterNormals;

    void Add(const char* kind, const eng::Object& other) {
        if (log) log->push_back(GetObject().Name() + " " + kind + " " + other.Name());
    }
    void OnTriggerEnter(eng::Collider& o) override { Add("trigger-enter", o.GetObject()); }
    void OnTriggerStay(eng::Collider& o) override { Add("trigger-stay", o.GetObject()); }
    void OnTriggerExit(eng::Collider& o) override { Add("trigger-exit", o.GetObject()); }
    void OnContactEnter(const eng::Contact& c) override {
        Add("contact-enter", c.Other());
        contacts.push_back(c);
        if (c.pointCount > 0) enterNormals.push_back(c.points[0].normal);
    }
    void OnContactStay(const eng::Contact& c) override { Add("contact-stay", c.Other()); }
    void OnContactExit(const eng::Contact& c) override { Add("contact-exit", c.Other()); }
};

class PhysicsTest : public ::testing::Test {
protected:
    std::vector<std::string> log;  // before the world: its teardown still reports exits
    eng::World world;

    eng::Object& Make(const std::string& name, Vec3 position, int layer = 0, bool record = true) {
        eng::Object& o = world.CreateObject(name);
        o.SetPosition(position);
        o.SetLayer(layer);
        if (record) o.AddComponent<Recorder>()->log = &log;
        return o;
    }
    eng::BoxCollider& Box(eng::Object& o, Vec3 size, bool trigger = false) {
        auto* c = o.AddComponent<eng::BoxCollider>();
        c->SetSize(size);
        c->SetTrigger(trigger);
        return *c;
    }
    eng::SphereCollider& Sphere(eng::Object& o, float radius, bool trigger = false) {
        auto* c = o.AddComponent<eng::SphereCollider>();
        c->SetRadius(radius);
        c->SetTrigger(trigger);
        return *c;
    }
    eng::CapsuleCollider& Capsule(eng::Object& o, float radius, float height, Vec3 center = {}) {
        auto* c = o.AddComponent<eng::CapsuleCollider>();
        c->SetRadius(radius);
        c->SetHeight(height);
        c->SetCenter(center);
        return *c;
    }
    eng::RigidBody& Body(eng::Object& o, bool kinematic = false, bool gravity = true) {
        auto* b = o.AddComponent<eng::RigidBody>();
        b->SetKinematic(kinematic);
        b->SetUseGravity(gravity);
        return *b;
    }
    // Frames of exactly one physics step each.
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) world.Frame(eng::Time::FixedDeltaTime());
    }
    std::vector<std::string> TakeLog() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
};

}  // namespace physics_test
