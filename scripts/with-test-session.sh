#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with gnome-keyring-daemon as the Secret Service,
# in throw-away HOME and XDG folders, so tests never touch the user's own settings or keys.
set -euo pipefail
if [ -z "${ZV_IN_TEST_SESSION:-}" ]; then
  export ZV_IN_TEST_SESSION=1
  exec dbus-run-session -- bash "$0" "$@"
fi
scratch="$(mktemp -d /tmp/zelvo-test.XXXXXX)"
trap 'kill ${keyring_pid:-} 2>/dev/null || true; rm -rf "$scratch"' EXIT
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
"$@"
