#include "gameplay/combat/EnemyReachRules.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "gameplay/combat/Enemy.h"
#include "gameplay/combat/EnemyBehaviours.h"
#include "gameplay/player/Followers.h"
#include "platform/core/ContentCheck.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace Tarvo {
namespace {

// Further than any enemy of a fight can sensibly go: the floor is 14 m wide and a fight's stretch
// about 12 m long.
constexpr float kFurthestReach = 15;

// The enemy's place in its scene, as "Group2/Enemy1".
std::string PathOf(const eng::Object& o) {
    std::string path = o.Name();
    for (const eng::Object* p = o.Parent(); p; p = p->Parent()) path = p->Name() + "/" + path;
    return path;
}

void CheckFar(eng::ContentCheck& check, const eng::Object& enemy, const eng::Object& to, const char* what) {
    const eng::Vec3 d = to.Position() - enemy.Position();
    const float distance = std::sqrt(d.x * d.x + d.z * d.z);
    if (distance <= kFurthestReach || !enemy.GetScene()) return;
    char where[64];
    std::snprintf(where, sizeof where, "%.1f m away, at z = %.1f", distance, to.Position().z);
    check.Fail("scenes/" + enemy.GetScene()->Name() + ".json", PathOf(enemy),
               std::string(what) + " is " + where +
                   " (points inside a group are in the group's own space: z = 0 at its trigger)");
}

void CheckEnemyReach(eng::ContentCheck& check) {
    for (const Enemy* e : check.All<Enemy>()) {
        const eng::Object& o = e->GetObject();
        // Templates checked on their own have no scene file to name, nor points yet.
        if (!o.GetScene() || o.GetScene()->Name().rfind("SCN_Level_", 0) != 0) continue;
        if (auto* m = o.GetComponentInChildren<Enemy_MoveToPoint>(true); m && m->endPoint)
            CheckFar(check, o, *m->endPoint, "the point it runs to");
        if (auto* d = o.GetComponentInChildren<Enemy_Dive>(true); d && d->endPoint)
            CheckFar(check, o, *d->endPoint, "the point it dives to");
        if (auto* c = o.GetComponentInChildren<Enemy_ChairMove>(true); c && c->endPoint)
            CheckFar(check, o, *c->endPoint, "the end of its chair ride");
        if (auto* f = o.GetComponentInChildren<Enemy_FollowPath>(true); f && f->path)
            for (const eng::Object* node : f->path->GetObject().Children())
                if (node->GetComponent<Brantik::PathNode>()) CheckFar(check, o, *node, "a node of its path");
    }
}

}  // namespace

void AddEnemyReachRules() {
    eng::ContentCheck::AddRule(&CheckEnemyReach);
}

}  // namespace Tarvo
