#!/usr/bin/env bash
# The stand-alone application on a JACK server: started on a virtual display
# with a private JACK server (dummy back end) and no sound card, it plays
# through JACK by itself, as one client with its audio outputs and its MIDI
# input; a key held on that input sounds at the key's pitch in a recording
# of its output. When the server then goes away, the application goes on
# and still quits at once, saving the sound.
#   standalone_jack.sh PATH/TO/VorsanTembrolin PATH/TO/wav-pitch
set -euo pipefail

app=$1
wav_pitch=$2
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1340x800x24" "$0" "$@"
fi

work=$(mktemp -d)
source "$(dirname "$0")/jack_session.sh"
app_pid="" thru_pid=""
cleanup() {
  set +e
  for pid in $app_pid $thru_pid; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  stop_jack
  rm -rf "$work"
}
trap cleanup EXIT

# A fresh home: new settings, so the application chooses its device itself.
export HOME="$work"
mkdir -p "$HOME/.config"

start_jack app
start_standalone "$app" || exit 1
jack_lsp -t VorsanTembrolin

# One client: the server wakes each client every period.
ports=$(jack_lsp | grep '^VorsanTembrolin' | sort | tr '\n' ' ')
if [[ $ports != "VorsanTembrolin:midi_in VorsanTembrolin:out_1 VorsanTembrolin:out_2 " ]]; then
  echo "FAIL: the application's ports are not those of one client: $ports"; exit 1
fi

play_and_record "VorsanTembrolin:midi_in" "VorsanTembrolin:out_1" 69 "$work/standalone.wav"
"$wav_pitch" "$work/standalone.wav" 69

# Started again with a JACK set-up saved in the framework's way, naming
# another client as the output device (jack_thru), it plays through its one
# client into that client's inputs.
kill -TERM "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=""
jack_thru >"$work/thru.log" 2>&1 &
thru_pid=$!
wait_for_port jack_thru:input_2 "$thru_pid" || exit 1
setup='<VALUE name="audioSetup"><DEVICESETUP deviceType="JACK" audioOutputDeviceName="jack_thru" audioInputDeviceName="" audioDeviceRate="48000.0" audioDeviceBufferSize="256"/></VALUE>'
sed -i "s|</PROPERTIES>|$setup</PROPERTIES>|" "$HOME/.config/VorsanTembrolin.settings"
start_standalone "$app" || exit 1
wait_for_connection "VorsanTembrolin:out_1" "jack_thru:input_1" &&
  wait_for_connection "VorsanTembrolin:out_2" "jack_thru:input_2" || exit 1
if jack_lsp -c VorsanTembrolin:out_1 | grep -q system; then
  echo "FAIL: the outputs went to the default device, not the saved one"; jack_lsp -c; exit 1
fi
echo "PASS: the saved JACK set-up opens the application's one client, connected as saved"

# The server stops under the running application (killed, as in a crash).
kill -KILL "$jack_pid"; wait "$jack_pid" 2>/dev/null || true; jack_pid=""
sleep 2
if ! kill -0 "$app_pid" 2>/dev/null; then
  echo "FAIL: the application ended when the server went away:"; cat "$work/app.log"; exit 1
fi
kill -TERM "$app_pid"
started=$(date +%s)
while kill -0 "$app_pid" 2>/dev/null; do
  if (( $(seconds_since "$started") >= 10 )); then
    echo "FAIL: the application did not quit within 10 s of SIGTERM after the server went away"
    kill -KILL "$app_pid"; exit 1
  fi
  sleep 0.1
done
status=0; wait "$app_pid" || status=$?; app_pid=""
if (( status != 0 )) || ! grep -q 'name="filterState"' "$HOME/.config/VorsanTembrolin.settings"; then
  echo "FAIL: after the server went away the application quit with status $status, sound saved:" \
    "$(grep -c 'name="filterState"' "$HOME/.config/VorsanTembrolin.settings" 2>/dev/null || echo no)"
  cat "$work/app.log"; exit 1
fi
echo "PASS: the application went on when the server went away, and quit on SIGTERM"
