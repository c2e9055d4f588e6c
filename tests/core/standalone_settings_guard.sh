#!/usr/bin/env bash
# Settings files the framework's XML reader cannot take. Each is put in a
# fresh home folder as ~/.config/VorsanTembrolin.settings; the stand-alone
# application must open its window within a few seconds with the default
# settings and sound, say once on standard error that the file was moved
# aside, keep the file's bytes beside it, and quit cleanly with a new,
# readable settings file holding the default sound. (The first two shapes
# made it loop for ever before its window opened; the nested one and the
# mixed content crashed it.)
#   standalone_settings_guard.sh APP CLOSE_WINDOW SETTINGS_SOUND
set -euo pipefail

app=$1
close_window=$2
settings_sound=$3
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1340x800x24" "$0" "$@"
fi

work=$(mktemp -d)
"$close_window" --hold &
hold=$!
app_pid=""
cleanup() {
  if [[ -n $app_pid ]]; then kill -9 "$app_pid" 2>/dev/null || true; fi
  kill "$hold" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
sleep 0.2

# A sound that is not the default one (brass on), to show that nothing of
# an unreadable file is used.
brass_on=$("$settings_sound" --value "$(dirname "$0")/../../tools/render/demo.state")

# run NAME: starts the application on $work/NAME, waits for its window (10 s
# at most), closes it and waits for it to quit (10 s at most). Writes the
# seconds it took the window to appear into $work/NAME/seconds.
run() {
  local home=$work/$1 started window=""
  started=$(date +%s.%N)
  HOME=$home "$app" >"$home/app.log" 2>&1 &
  app_pid=$!
  for _ in $(seq 1 100); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
      echo "FAIL $1: the application ended before its window opened:" >&2; cat "$home/app.log" >&2; return 1
    fi
    window=$(xwininfo -root -tree 2>/dev/null | awk '/"VorsanTembrolin": \(/ { print $1; exit }')
    [[ -n $window ]] && break
    sleep 0.1
  done
  if [[ -z $window ]]; then
    echo "FAIL $1: no window within 10 s" >&2; kill -9 "$app_pid"; app_pid=""; return 1
  fi
  awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f\n", e - s }' >"$home/seconds"
  sleep 0.5
  for _ in 1 2 3 4 5; do
    window=$(xwininfo -root -tree 2>/dev/null | awk '/"VorsanTembrolin": \(/ { print $1; exit }')
    "$close_window" "$window" && break
    sleep 0.2
  done
  for _ in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app_pid" 2>/dev/null; then
    echo "FAIL $1: the application did not quit within 10 s of the close request" >&2
    kill -9 "$app_pid"; app_pid=""; return 1
  fi
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  if (( status != 0 )); then
    echo "FAIL $1: the application quit with status $status" >&2; cat "$home/app.log" >&2; return 1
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
  seconds=$(cat "$home/seconds")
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
    echo "$name: window after $seconds s, defaults, file kept as $(basename "${aside[0]}")"
  fi
done
exit $failed
