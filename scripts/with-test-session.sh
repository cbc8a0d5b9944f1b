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
trap 'kill ${keyring_pid:-} ${xvfb_pid:-} 2>/dev/null || true; rm -rf "$scratch"' EXIT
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
"$@"
