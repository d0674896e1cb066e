// Where a failed assertion ends the process (ox/Assert.h).
#include "ox/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace ox::detail {

void assertionFailed(const char* file, int line, const char* condition) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace ox::detail
