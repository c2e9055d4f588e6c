#!/usr/bin/env bash
# Starts the stand-alone application on a virtual display with a fresh home
# folder (tools/window/session), waits until its window is open and drawn,
# asks the window to close as a window manager's close button does, and
# checks that the application quit cleanly and stored its sound in its
# settings file. The session fails when the window does not open, or the
# application does not quit, within its deadline, or quits with an error.
#   standalone_smoke.sh SOURCE_DIR BUILD_DIR APP
set -euo pipefail

src=$1 build=$2 app=$3
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

"$src/tools/window/session" --build "$build" --app "$app" --home "$home" --out "$home/shots" close

settings="$home/.config/VorsanTembrolin.settings"
if ! grep -q 'name="filterState"' "$settings" 2>/dev/null; then
  echo "no saved sound in $settings:"; cat "$settings" || true; exit 1
fi
echo "started, opened its window and quit cleanly; sound saved in $settings"
