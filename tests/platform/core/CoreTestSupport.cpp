/*
 * Describes which Recorder members content can set; its hook counters and callbacks are left out.
 */
#include "CoreTestSupport.h"
#include "platform/core/TypeRegistry.h"

namespace coretest {

void Recorder::Describe(eng::TypeBuilder<Recorder>& b) {
    b.Field("label", &Recorder::label)
        .Field("peer", &Recorder::peer)
        .Field("loadOnCreate", &Recorder::loadOnCreate);
}

}  // namespace coretest
