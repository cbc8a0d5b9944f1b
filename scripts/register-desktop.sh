#!/usr/bin/env bash
# Registers the Zelvo desktop entry for this user, so that zelvoapp:// links open the client:
#   register-desktop.sh /path/to/zelvo
# Writes ~/.local/share/applications/zelvo.desktop with Exec pointing at the given program and
# makes it the handler of x-scheme-handler/zelvoapp. Quiet, and harmless where the desktop
# tools are missing (a headless machine).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="${1:-}"
if [ -z "$binary" ] || [ ! -x "$binary" ]; then
  echo "usage: register-desktop.sh /path/to/zelvo" >&2
  exit 2
fi
binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"

# Exec= quoting: wrap in double quotes and escape ", `, $ and \ inside, as desktop entries require.
quote_exec() {
  local s="$1"
  s="${s//\\/\\\\\\\\}"
  s="${s//\"/\\\\\"}"
  s="${s//\`/\\\\\`}"
  s="${s//\$/\\\\\$}"
  printf '"%s"' "$s"
}
case "$binary" in
  *$'\n'*|*$'\r'*) echo "register-desktop.sh: refusing a program path with line breaks" >&2; exit 2 ;;
esac

apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
entry="$apps/zelvo.desktop"
tmp="$(mktemp "$apps/.zelvo.desktop.XXXXXX")"
trap 'rm -f "$tmp"' EXIT
exec_line="Exec=$(quote_exec "$binary") %u"
while IFS= read -r line || [ -n "$line" ]; do
  case "$line" in
    Exec=*) printf '%s\n' "$exec_line" ;;
    *) printf '%s\n' "$line" ;;
  esac
done <"$top/Resources/zelvo.desktop" >"$tmp"
chmod 644 "$tmp"
mv -f "$tmp" "$entry"
trap - EXIT

if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$entry" >/dev/null 2>&1 || echo "register-desktop.sh: $entry did not validate" >&2
fi
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database -q "$apps" >/dev/null 2>&1 || true
fi
if command -v xdg-mime >/dev/null 2>&1; then
  xdg-mime default zelvo.desktop x-scheme-handler/zelvoapp >/dev/null 2>&1 || true
fi
exit 0
