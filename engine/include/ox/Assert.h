// Assertions for programmer errors: a broken invariant that no input can cause (a node
// missing from its parent's children, a commit with no piece selected). They are not for
// bad input, which gets its documented safe outcome instead (see engine/CONVENTIONS.md).
//
// With OX_ASSERTIONS defined (the dev, asan and fuzz presets) a failed check writes
// "file:line: assertion failed: CONDITION" to stderr and aborts, so a test, a scenario or
// the fuzzer stops at the fault. Without it (release, release-check, clang, portable and the
// browser build) OX_ASSERT evaluates nothing, and OX_VERIFY only its condition, so the code
// after it keeps the safe fallback it had:
//
//     if (!OX_VERIFY(slot >= 0 && slot < 3)) return;  // Aborts in dev, returns in release
#pragma once

namespace ox::detail {

[[noreturn]] void assertionFailed(const char* file, int line, const char* condition);

}  // namespace ox::detail

#ifdef OX_ASSERTIONS
#define OX_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::ox::detail::assertionFailed(__FILE__, __LINE__, #condition))
#define OX_VERIFY(condition) \
    ((condition) ? true : (::ox::detail::assertionFailed(__FILE__, __LINE__, #condition), false))
#else
#define OX_ASSERT(condition) static_cast<void>(0)
#define OX_VERIFY(condition) static_cast<bool>(condition)
#endif
