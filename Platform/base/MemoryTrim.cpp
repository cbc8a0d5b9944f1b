#include "MemoryTrim.h"

#include "Clock.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Platform {

namespace {
Clock::TimerId pending = 0;
int trims = 0;
} // namespace

void MemoryTrim::soon()
{
    // One trim for a burst of screens going (a pop to the root, a dismissed stack).
    Clock &clock = Clock::instance();
    if (pending && clock.isScheduled(pending))
        return;
    pending = clock.schedule(kDelay, [] {
        pending = 0;
        ++trims;
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    });
}

int MemoryTrim::count()
{
    return trims;
}

} // namespace Platform
