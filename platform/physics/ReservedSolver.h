#pragma once
// Internal: Bullet's sequential-impulse solver with its working arrays sized up front. The solver
// keeps what its arrays grew to, but they grow at each new peak of bodies and contacts, which in a
// level is a fight denser than any before: reserving at load keeps those steps from allocating.

#include <btBulletDynamicsCommon.h>

namespace eng {

class ReservedSolver : public btSequentialImpulseConstraintSolver {
public:
    // Room for one solved group of up to `bodies` bodies and `contacts` contact points.
    void Reserve(int bodies, int contacts);
};

}  // namespace eng
