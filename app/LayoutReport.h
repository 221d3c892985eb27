#pragma once
// `tarvo --layout-report`: lays out every screen of the user-interface scene at the sizes players
// meet (two phones, a tall phone, a landscape window) with the longest text each element may show,
// and reports each text that leaves its box or the screen, or overlaps another text shown with it.

#include <ostream>
#include <string>

namespace Tarvo {

struct LayoutSize {
    int width, height;  // the window; a landscape one is letterboxed as the window does
};

// Prints one line per problem to `out`; returns how many. A content folder that cannot load is one
// problem, said as such.
int RunLayoutReport(const std::string& contentFolder, std::ostream& out);

}  // namespace Tarvo
