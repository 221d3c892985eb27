#include "platform/physics/ReservedSolver.h"

namespace eng {

void ReservedSolver::Reserve(int bodies, int contacts) {
    // The fixed body and every dynamic one; each contact point has its friction row (a second one
    // with two friction directions) and may have rolling friction.
    m_tmpSolverBodyPool.reserve(bodies + 1);
    m_tmpSolverContactConstraintPool.reserve(contacts);
    m_tmpSolverContactFrictionConstraintPool.reserve(2 * contacts);
    m_tmpSolverContactRollingFrictionConstraintPool.reserve(contacts);
    m_orderTmpConstraintPool.reserve(contacts);
    m_orderFrictionConstraintPool.reserve(2 * contacts);
    // Joints: the game has none, a few are room enough.
    m_tmpSolverNonContactConstraintPool.reserve(64);
    m_orderNonContactConstraintPool.reserve(64);
    m_tmpConstraintSizesPool.reserve(64);
}

}  // namespace eng
