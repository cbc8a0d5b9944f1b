/*
 * Turns the resident page count in /proc/self/statm into MiB: 25600 pages of 4096 bytes give 100.
 */
#include "ProcessMemory.h"

#include <cstdio>
#include <unistd.h>

namespace ZVTest {

double residentMiB()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

} // namespace ZVTest
