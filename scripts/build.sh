#!/usr/bin/env bash
# Configures and builds into the given folder:
#   build.sh DIR [extra cmake options...] [-- target...]
# Without targets everything is built. Every caller gets the same settings (warnings as errors
# included), so ./run and ./test share build/ without making each other reconfigure or rebuild.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$1"; shift
opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_WERROR=ON)
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --) shift; targets=("$@"); break ;;
    *) opts+=("$1"); shift ;;
  esac
done
jobs="$(nproc 2>/dev/null || echo 2)"
# A compiler of the Qt test programs takes up to about 2 GB (more under the sanitizers): no more
# jobs than the memory holds, so a machine with many cores and little memory does not run out.
avail_kb="$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)"
per_job_kb=$((2 * 1024 * 1024))
case " ${opts[*]} " in *" -DZV_SANITIZE=ON "*) per_job_kb=$((3 * 1024 * 1024)) ;; esac
if [ "${avail_kb:-0}" -gt 0 ]; then
  fit=$((avail_kb / per_job_kb))
  [ "$fit" -lt 1 ] && fit=1
  [ "$fit" -lt "$jobs" ] && jobs="$fit"
fi
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$dir" -G Ninja "${opts[@]}" >/dev/null
else
  # Re-stating unchanged values leaves the cache, and with it the build, as it is.
  cmake "$dir" "${opts[@]}" >/dev/null
fi
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
else
  cmake --build "$dir" -j "$jobs"
fi
