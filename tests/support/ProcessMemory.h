#pragma once

namespace ZVTest {

// This process's resident memory now, in MiB (from /proc/self/statm; 0 where it cannot be read).
double residentMiB();

} // namespace ZVTest
