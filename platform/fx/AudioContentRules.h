#pragma once
// --check-content: every clip an AudioSource names is made by a recipe in sounds/.

namespace eng {

class ContentCheck;

void CheckSourceClips(ContentCheck& check);

}  // namespace eng
