#pragma once

#include <QtGlobal>

namespace ZVTest {

// This process's resident memory now, in MiB (from /proc/self/statm; 0 where it cannot be read).
double residentMiB();
// Another process's resident memory now, in MiB (0 where it cannot be read).
double residentMiB(qint64 pid);
// CPU time (user and system) a process has used so far, in seconds.
double cpuSeconds(qint64 pid);

} // namespace ZVTest
