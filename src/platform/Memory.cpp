#include "platform/Memory.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace {
// Enough for the rows of a list of some 100,000 passengers.
[[maybe_unused]] constexpr int KeptBytes = 96 * 1024 * 1024;
}

void KeepFreedMemoryForReuse()
{
#if defined(__GLIBC__) && defined(M_TRIM_THRESHOLD)
    mallopt(M_TRIM_THRESHOLD, KeptBytes);
#endif
}
