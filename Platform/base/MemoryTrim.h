#pragma once

namespace Platform {

// Hands the C library's free heap memory back to the system a moment after a screen has gone.
// A screen's widgets, pictures and replies leave freed blocks all over glibc's arenas, which
// glibc keeps (resident) for later allocations; a client that visits many screens and stays
// open would carry the high-water mark of its heaviest screen for the rest of the run. This is
// deliberate: one malloc_trim, kDelay seconds (on Platform::Clock) after the last screen went,
// costs about a millisecond on an idle main thread. Without glibc it does nothing.
class MemoryTrim {
public:
    static constexpr double kDelay = 1.0;

    static void soon();
    // How many trims ran (for tests and benchmarks).
    static int count();
};

} // namespace Platform
