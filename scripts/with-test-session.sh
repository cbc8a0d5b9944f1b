#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with gnome-keyring-daemon as the Secret Service,
# in throw-away HOME and XDG folders, so tests never touch the user's own settings or keys.
# It also starts a private X server (Xvfb) for the tests that need a real window and names it
# in ZV_X11_DISPLAY (left unset when no X server could be started; those tests then skip).
set -euo pipefail
if [ -z "${ZV_IN_TEST_SESSION:-}" ]; then
  export ZV_IN_TEST_SESSION=1
  exec dbus-run-session -- bash "$0" "$@"
fi
scratch="$(mktemp -d /tmp/zelvo-test.XXXXXX)"
stop_postgres() {
  if [ -n "${pg_data:-}" ] && [ -f "$pg_data/postmaster.pid" ]; then
    ${pg_as:-} "$pg_bin/pg_ctl" -D "$pg_data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
}
trap 'stop_postgres; kill ${keyring_pid:-} ${xvfb_pid:-} 2>/dev/null || true; rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
       XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# A password on stdin creates and unlocks a fresh login keyring without asking anyone (an empty
# one does not: the daemon then wants a prompt, and there is no display). The keyring lives in
# the throw-away scratch folder, so this password guards nothing.
printf 'zelvo-test-keyring' | gnome-keyring-daemon --unlock --components=secrets >"$scratch/keyring.env" 2>/dev/null || true
printf '' | gnome-keyring-daemon --start --components=secrets >>"$scratch/keyring.env" 2>/dev/null || true
keyring_pid="$(sed -n 's/^GNOME_KEYRING_PID=//p' "$scratch/keyring.env" | tail -1)"
set -a
# shellcheck disable=SC1090
. <(grep -E '^[A-Z_]+=' "$scratch/keyring.env")
set +a
# Xvfb picks a free display itself and writes its number once it accepts clients.
if command -v Xvfb >/dev/null 2>&1; then
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$scratch/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -s "$scratch/display" ]; then
    export ZV_X11_DISPLAY=":$(head -1 "$scratch/display")"
  else
    echo "with-test-session: no X server started; the X11 tests skip" >&2
  fi
fi
# A throw-away PostgreSQL 15 cluster on a loopback port, for the tests on that store: the
# superuser "postgres" (trust, loopback only) and a template database that has PostGIS, from
# which each test makes its own database. ZV_TEST_DATABASE_URL names the cluster's maintenance
# database; it stays unset when the cluster cannot start, and the tests on it then skip.
pg_bin=/usr/lib/postgresql/15/bin
if [ -x "$pg_bin/initdb" ] && [ -z "${ZV_TEST_DATABASE_URL:-}" ]; then
  pg_data="$scratch/pg/data"
  pg_as=""
  mkdir -p "$scratch/pg"
  if [ "$(id -u)" = 0 ]; then
    # The server refuses to run as root: it runs as the postgres user, in a folder of its own.
    chmod 755 "$scratch"
    chown postgres: "$scratch/pg"
    pg_as="runuser -u postgres --"
  fi
  if $pg_as "$pg_bin/initdb" -D "$pg_data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 \
      >"$scratch/pg/initdb.log" 2>&1; then
    pg_port=""
    # Durability is worth nothing in a cluster that is deleted afterwards; benchmarks that
    # compare stores set ZV_TEST_PG_SETTINGS (for example "-c synchronous_commit=off").
    pg_settings="${ZV_TEST_PG_SETTINGS:--c fsync=off -c synchronous_commit=off -c full_page_writes=off}"
    for _ in 1 2 3 4 5; do
      port=$((20000 + RANDOM % 40000))
      if $pg_as "$pg_bin/pg_ctl" -D "$pg_data" -w -t 30 -l "$scratch/pg/server.log" \
          -o "-c listen_addresses=127.0.0.1 -p $port -k $scratch/pg $pg_settings -c max_connections=400 \
              -c shared_buffers=128MB" start >/dev/null 2>&1; then
        pg_port=$port
        break
      fi
    done
    psql_at=("$pg_bin/psql" -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$pg_port" -U postgres)
    if [ -n "$pg_port" ] && "${psql_at[@]}" -d postgres -c "CREATE DATABASE zelvo_template" >"$scratch/pg/template.log" 2>&1 \
        && "${psql_at[@]}" -d zelvo_template -c "CREATE EXTENSION postgis" -c "CREATE EXTENSION btree_gist" >>"$scratch/pg/template.log" 2>&1; then
      export ZV_TEST_DATABASE_URL="postgresql://postgres@127.0.0.1:$pg_port/postgres"
      export ZV_TEST_PG_DATA="$pg_data"
      export ZV_TEST_DATABASE_TEMPLATE=zelvo_template
    else
      echo "with-test-session: PostgreSQL did not start; the tests on it skip" >&2
      cat "$scratch/pg/server.log" "$scratch/pg/template.log" >&2 2>/dev/null || true
    fi
  else
    echo "with-test-session: initdb failed; the tests on PostgreSQL skip" >&2
    cat "$scratch/pg/initdb.log" >&2 || true
  fi
fi
"$@"
