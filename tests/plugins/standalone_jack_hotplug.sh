#!/usr/bin/env bash
# A MIDI keyboard plugged in while the stand-alone application runs on JACK:
# a client that registers a physical MIDI source after the application has
# started (jack-keyboard) is connected to the instrument's MIDI input by the
# application itself, its key sounds, and when it goes away with the key
# still down the note is released.
#   standalone_jack_hotplug.sh PATH/TO/VorsanTembrolin PATH/TO/jack-keyboard PATH/TO/wav-pitch
set -euo pipefail

app=$1
keyboard=$2
wav_pitch=$3
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1340x800x24" "$0" "$@"
fi

work=$(mktemp -d)
source "$(dirname "$0")/jack_session.sh"
app_pid="" keyboard_pid=""
cleanup() {
  set +e
  for pid in $keyboard_pid $app_pid; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  stop_jack
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work"
mkdir -p "$HOME/.config"

start_jack hotplug
start_standalone "$app" || exit 1

# The keyboard appears after the start.
"$keyboard" vorsan-hotplug 69 >"$work/keyboard.log" 2>&1 &
keyboard_pid=$!
wait_for_port "vorsan-hotplug:out" "$keyboard_pid" || { cat "$work/keyboard.log"; exit 1; }

wait_for_connection vorsan-hotplug:out "VorsanTembrolin:midi_in" || {
  echo "FAIL: the application did not connect a physical MIDI source that appeared after its start:"
  cat "$work/app.log"; exit 1
}
echo "the keyboard plugged in after the start was connected"

# It presses its key a moment after the connection.
started=$(date +%s)
until grep -q pressed "$work/keyboard.log"; do
  if (( $(seconds_since "$started") >= jack_deadline )); then
    echo "FAIL: the keyboard did not press its key within $jack_deadline s:"; cat "$work/keyboard.log"; exit 1
  fi
  sleep 0.1
done
jack_rec -f "$work/held.wav" -d 3 -b 32 "VorsanTembrolin:out_1" >"$work/rec.log" 2>&1
"$wav_pitch" "$work/held.wav" 69

# Pulled out with the key down: the note is released (its strings fade
# within a second or two), not held for ever.
kill "$keyboard_pid"; wait "$keyboard_pid" 2>/dev/null || true; keyboard_pid=""
if ! wait_until_silent "VorsanTembrolin:out_1" "$wav_pitch" -60 "$work/after.wav"; then
  echo "FAIL: the note of the unplugged keyboard still sounds"; exit 1
fi
echo "the note of the unplugged keyboard was released"
