/*
 * Turns the kernel's per-process text files under /proc into MiB and CPU seconds, opening and
 * reading the file afresh on each call and answering 0 when it cannot be opened or parsed.
 */
#include "ProcessMemory.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace ZVTest {

namespace {

// The first two numbers are total and resident size in pages. With 4096-byte pages, 2560 resident
// pages give 10.0 MiB.
double residentOf(const char *statm)
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen(statm, "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

} // namespace

double residentMiB()
{
    return residentOf("/proc/self/statm");
}

double residentMiB(qint64 pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/statm", static_cast<long long>(pid));
    return residentOf(path);
}

double cpuSeconds(qint64 pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
    FILE *f = std::fopen(path, "r");
    if (!f)
        return 0;
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    // The command may hold spaces and parentheses: the fields start after the last ')'.
    const char *at = read ? std::strrchr(line, ')') : nullptr;
    unsigned long user = 0, system = 0;
    if (!at
        || std::sscanf(at + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
        return 0;
    // Both counters are in clock ticks: 150 user and 50 system ticks at 100 ticks a second make
    // 2.0 seconds.
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

} // namespace ZVTest
