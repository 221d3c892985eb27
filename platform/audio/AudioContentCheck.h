#pragma once
// --check-content synthesises every sound recipe too; its problems are logged as warnings.

namespace eng {

class ContentLibrary;

void CheckSoundsFolder(ContentLibrary& library);

}  // namespace eng
