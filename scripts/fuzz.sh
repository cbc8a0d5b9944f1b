#!/usr/bin/env bash
# Builds the libFuzzer drivers with clang under ASan and UBSan (build-fuzz/) and runs each for
# a bounded time over its seed corpus and dictionary. Fails on any finding.
#   scripts/fuzz.sh [SECONDS_PER_DRIVER]   (default 12: about a minute for all of them)
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
seconds="${1:-12}"
bash scripts/install-deps.sh
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DZV_FUZZ=ON -DZV_WERROR=OFF ${launcher[@]+"${launcher[@]}"} >/dev/null
drivers=(envelope service_request push pay_pages push_socket)
cmake --build build-fuzz --target "${drivers[@]/#/fuzz_}"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for d in "${drivers[@]}"; do
  # New finds go to a scratch folder; the seed corpus in the tree stays as committed.
  work="build-fuzz/corpus-$d"
  mkdir -p "$work" "build-fuzz/findings-$d"
  echo "fuzz_$d: ${seconds}s" >&2
  "build-fuzz/fuzz/fuzz_$d" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -dict="fuzz/$d.dict" -artifact_prefix="build-fuzz/findings-$d/" -print_final_stats=1 \
    "$work" "fuzz/corpus/$d"
done
