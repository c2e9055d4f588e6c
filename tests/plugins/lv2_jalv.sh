#!/usr/bin/env bash
# A third-party LV2 host: jalv loads the plug-in on a private JACK server
# (dummy back end) and drives it through its control ports, as it would any
# instrument:
#  - its ports appear (MIDI input, two audio outputs);
#  - `controls` lists the catalogue's 21 symbols at their defaults;
#  - a key held on its MIDI input sounds at the key's pitch;
#  - `brs_tog = 1` typed on its console adds the brass section (its voice an
#    octave below the key's);
#  - `com_mst = 0` typed on its console, and `-c com_mst=0` given at start,
#    make the held key silent.
#   lv2_jalv.sh PATH/TO/VorsanTembrolin.lv2 PATH/TO/wav-pitch
set -euo pipefail

bundle=$(cd "$1" && pwd)
wav_pitch=$2
here=$(cd "$(dirname "$0")" && pwd)
catalogue="$here/../../core/FxParams.h"
uri="https://www.vorsan.example/plugins/VorsanTembrolin"
work=$(mktemp -d)
source "$here/jack_session.sh"
pids=()
cleanup() {
  set +e
  exec 3>&- 4>&-
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  stop_jack
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Only this build's bundle and the core LV2 bundles, never an installed copy.
export LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2"
export HOME="$work"

start_jack jalv
# jalv reads commands from its standard input and quits at its end: give
# each one a pipe that this script holds open until it ends. One plays with
# the defaults, one starts with the master volume at 0.
mkfifo "$work/plays.in" "$work/muted.in"
stdbuf -oL jalv -x -n vorsan-jalv "$uri" <"$work/plays.in" >"$work/plays.log" 2>&1 &
pids+=($!)
stdbuf -oL jalv -x -n vorsan-muted -c com_mst=0 "$uri" <"$work/muted.in" >"$work/muted.log" 2>&1 &
pids+=($!)
exec 3>"$work/plays.in" 4>"$work/muted.in"

for client in vorsan-jalv vorsan-muted; do
  wait_for_port "$client:audio_out_1" || { cat "$work/plays.log" "$work/muted.log"; exit 1; }
done
jack_lsp -t vorsan-jalv

# Its MIDI input and two audio outputs.
midi_in=$(jack_lsp -t | awk '/^vorsan-jalv:/ { port=$0; next } /midi/ && port { print port } { port="" }' | head -n 1)
audio_out=$(jack_lsp vorsan-jalv | grep -c ":audio_out_[12]$" || true)
if [[ "$midi_in" != "vorsan-jalv:in" ]]; then echo "jalv shows no MIDI input 'in' (found '$midi_in')"; exit 1; fi
if (( audio_out != 2 )); then echo "jalv shows $audio_out audio outputs, not 2"; exit 1; fi

# `controls`: the 21 symbols at their defaults, in catalogue order.
# (jalv lists them once at start; the list asked for follows the prompt.)
echo "controls" >&3
sleep 1
python3 - "$work/plays.log" "$catalogue" <<'PY' || failures=$((failures + 1))
import re, sys
log, catalogue = sys.argv[1:]
text = open(log).read()
asked = text[text.find("> ") + 2:] if "> " in text else ""
listed = re.findall(r"^(?:> )?(\w+) = (-?[\d.]+)$", asked, re.M)
rows = re.findall(r'\{\s*"\w+",\s*"(\w+)",\s*"[^"]*",\s*\d+,\s*(\d+),', open(catalogue).read())
want = [(ident, float(default)) for ident, default in rows]
got = [(ident, float(value)) for ident, value in listed]
if len(want) != 21 or got != want:
    print("FAIL: `controls` lists", got, "instead of", want)
    sys.exit(1)
print("`controls` lists the 21 parameters at their defaults")
PY

# A held key: sounds with the defaults, silent from the muted instance.
start_keys 69
jack_connect vorsan-keys:out vorsan-jalv:in
jack_connect vorsan-keys:out vorsan-muted:in
sleep 4   # past the sequencer's first turn, which it may miss while connecting
record vorsan-jalv:audio_out_1 4 "$work/defaults.wav" &
recording=$!
record vorsan-muted:audio_out_1 4 "$work/started-muted.wav"
wait "$recording"
"$wav_pitch" "$work/defaults.wav" 69 | tee "$work/defaults.txt" || fail "the defaults do not play the key"
"$wav_pitch" --silent "$work/started-muted.wav" || fail "with -c com_mst=0 the key sounds"

# The brass section switched on from the console: its voice, an octave
# below the key, joins the strings.
echo "brs_tog = 1" >&3
sleep 0.5
record vorsan-jalv:audio_out_1 4 "$work/brass.wav"
"$wav_pitch" "$work/brass.wav" 69 | tee "$work/brass.txt" || fail "with the brass on the key does not sound"
octave_below() { sed -n 's/.*octave below \([-+0-9.]*\) dB.*/\1/p' "$1"; }
strings_only=$(octave_below "$work/defaults.txt")
with_brass=$(octave_below "$work/brass.txt")
awk -v a="$strings_only" -v b="$with_brass" 'BEGIN { exit !(a != "" && b != "" && a < -30 && b > -20) }' \
  || fail "brs_tog = 1 does not add the brass: octave below the key $strings_only dB before, $with_brass dB after"

# The master volume set to 0 from the console.
echo "com_mst = 0" >&3
sleep 0.5
record vorsan-jalv:audio_out_1 4 "$work/console-muted.wav"
"$wav_pitch" --silent "$work/console-muted.wav" || fail "after com_mst = 0 the key sounds"
grep -q "^> brs_tog = 1.000000$" "$work/plays.log" || fail "jalv did not take brs_tog = 1"
grep -q "^> com_mst = 0.000000$" "$work/plays.log" || fail "jalv did not take com_mst = 0"

if (( failures > 0 )); then
  echo "$failures problems; jalv said:"; cat "$work/plays.log"
  exit 1
fi
echo "jalv drives the plug-in through its control ports"
