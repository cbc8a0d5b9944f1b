#!/usr/bin/env bash
# The service's load figures for each store and number of instances, in one run:
# Api/user_near (page 1 and page 50, three filters, 100,000 people, 50 connections),
# appointment flows and api/message_push, for SQLite with one handler thread, SQLite with the
# pool, and PostgreSQL with 1, 2 and 4 instances. Then the same PostgreSQL runs with each
# instance on CPUs of its own (`--instance-cpus`), the database and the load on the rest, as
# if every instance had a small machine: what adding an instance adds.
#
#   bench/stores_table.sh [BUILD_DIR]      (default build; a Release or RelWithDebInfo build)
#
# It starts its own test session (a throw-away PostgreSQL cluster). The cluster commits
# asynchronously (synchronous_commit=off: a crash may lose the last moments, never
# consistency) but does write its WAL to disk. Check `uptime` first: on a busy machine the
# figures mean little.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
cores="$(nproc)"
per_instance=2
threads_per_instance=8
database_cpus="$((4 * per_instance))-$((cores - 1))"

if [ -z "${ZV_IN_TEST_SESSION:-}" ]; then
  export ZV_TEST_PG_SETTINGS="${ZV_TEST_PG_SETTINGS:--c synchronous_commit=off}"
  exec bash "$here/scripts/with-test-session.sh" bash "$0" "$@"
fi

echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $cores cores, load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
run() {
  echo "## $*"
  "$build/bench/bench_user_near" "$@" --benchmark_filter=NONE 2>&1 | grep -E "req/s" || echo "user_near failed"
  "$build/bench/bench_appointments" "$@" 2>&1 | grep -E "flows:" || echo "flows failed"
  "$build/bench/bench_service_load" "$@" 2>&1 | grep -E "^api/message_push" || echo "message_push failed"
  echo "   load average now: $(cut -d' ' -f1-3 /proc/loadavg)"
}
run --database sqlite --handler-threads 1
run --database sqlite
for n in 1 2 4; do
  run --database postgresql --instances "$n"
done
if [ "$cores" -gt $((4 * per_instance + 2)) ]; then
  for n in 1 2 4; do
    run --database postgresql --instances "$n" --instance-cpus "$per_instance" \
      --handler-threads "$threads_per_instance" --database-cpus "$database_cpus"
  done
fi
