#pragma once
// Programmer errors: ENG_ASSERT(condition, message) states what the code's own invariants guarantee
// (a component's sibling that its template always provides, a manager that exists whenever this runs).
// A debug build that breaks one logs the message with the condition, file and line and aborts, so the
// fault shows where it happens instead of as a skipped step; a release build compiles the check out.
// Content that may be wrong is not a programmer error: the loader reports it (TypeBuilder::Required).

namespace eng {

[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);

}  // namespace eng

#ifdef NDEBUG
#define ENG_ASSERT(condition, message) static_cast<void>(0)
#else
#define ENG_ASSERT(condition, message) \
    ((condition) ? static_cast<void>(0) : ::eng::AssertFailed(#condition, message, __FILE__, __LINE__))
#endif
