#include "CoreTestSupport.h"

namespace coretest {

void Recorder::Describe(eng::TypeBuilder<Recorder>& b) {
    b.Field("label", &Recorder::label)
        .Field("peer", &Recorder::peer)
        .Field("loadOnCreate", &Recorder::loadOnCreate);
}

}  // namespace coretest
