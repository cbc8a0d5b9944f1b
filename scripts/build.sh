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
