#!/usr/bin/env bash
# Settings files the framework's XML reader cannot take. Each is put in a
# fresh home folder as ~/.config/VorsanTembrolin.settings; the stand-alone
# application must open its window with the default settings and sound, say
# once on standard error that the file was moved aside, keep the file's
# bytes beside it, and quit cleanly with a new, readable settings file
# holding the default sound. (The first two shapes made it loop for ever
# before its window opened; the nested one and the mixed content crashed
# it.) Each run waits for the window and for the quit at most the session's
# deadline, which only a fault reaches.
#   standalone_settings_guard.sh SOURCE_DIR BUILD_DIR APP SETTINGS_SOUND
set -euo pipefail

src=$1 build=$2 app=$3 settings_sound=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A sound that is not the default one (brass on), to show that nothing of
# an unreadable file is used.
brass_on=$("$settings_sound" --value "$src/tools/render/demo.state")

# run NAME: starts the application on $work/NAME (tools/window/session),
# waits until its window is open and drawn, closes it and waits until it
# has quit cleanly; its output goes to $work/NAME/app.log.
run() {
  local home=$work/$1
  if ! "$src/tools/window/session" --build "$build" --app "$app" --home "$home" --out "$home/shots"          --log "$home/app.log" close >/dev/null; then
    echo "FAIL $1: see the session's words above" >&2; return 1
  fi
}

# The default sound, as a first start saves it.
mkdir -p "$work/fresh/.config"
run fresh
"$settings_sound" "$work/fresh/.config/VorsanTembrolin.settings" >"$work/default.sound"

names=() shapes=()
add() { names+=("$1"); shapes+=("$2"); }
add instruction-then-text '<PROPERTIES><?x y?>text</PROPERTIES>'
add instruction-cut-short $'<PROPERTIES>\n<?a?>b\n'
add sound-then-instruction "<PROPERTIES><VALUE name=\"filterState\" val=\"$brass_on\"/><?x?>y</PROPERTIES>"
add audio-setup-with-instruction "<PROPERTIES><VALUE name=\"filterState\" val=\"$brass_on\"/><VALUE name=\"audioSetup\" val=\"&lt;DEVICESETUP&gt;&lt;?x?&gt;y&lt;/DEVICESETUP&gt;\"/></PROPERTIES>"
add stray-byte $'<PROPERTIES><\xbfx?>c</PROPERTIES>'
add mixed-content '<PROPERTIES><VALUE name="audioSetup"><DEVICESETUP>t<MIDIINPUT><X/></MIDIINPUT></DEVICESETUP></VALUE></PROPERTIES>'
add nested "<PROPERTIES>$(printf '<a>%.0s' $(seq 1 100000))"

failed=0
for i in "${!names[@]}"; do
  name=${names[i]} home=$work/${names[i]}
  mkdir -p "$home/.config"
  printf '%s' "${shapes[i]}" >"$home/.config/VorsanTembrolin.settings"
  cp "$home/.config/VorsanTembrolin.settings" "$work/$name.bytes"

  run "$name" || { failed=1; continue; }
  aside=("$home"/.config/VorsanTembrolin.settings.unreadable-*)
  said=$(grep -c "cannot be read" "$home/app.log" || true)
  if [[ ! -f ${aside[0]} ]] || ! cmp -s "${aside[0]}" "$work/$name.bytes"; then
    echo "FAIL $name: the file's bytes were not kept beside it"; ls -la "$home/.config"; failed=1
  elif (( said != 1 )); then
    echo "FAIL $name: said $said times on standard error that the file cannot be read:"; cat "$home/app.log"; failed=1
  elif ! "$settings_sound" "$home/.config/VorsanTembrolin.settings" >"$work/$name.sound" \
       || ! cmp -s "$work/$name.sound" "$work/default.sound"; then
    echo "FAIL $name: the new settings file does not hold the default sound:"; cat "$work/$name.sound"; failed=1
  else
    echo "$name: defaults, file kept as $(basename "${aside[0]}")"
  fi
done
exit $failed
