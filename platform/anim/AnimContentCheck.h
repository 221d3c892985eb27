#pragma once
// --check-content loads the animation folder too; its problems are logged as warnings.

namespace eng {

class ContentLibrary;

void CheckAnimationFolder(ContentLibrary& library);

}  // namespace eng
