#!/usr/bin/env bash
# Ardour 7, headless (ardour7-lua on a private JACK server, dummy back end),
# with the LV2 plug-in on a MIDI track:
#  - Ardour lists its 21 controls, by their catalogue names;
#  - two values set from Lua (brass on, master volume 100) survive saving
#    the session and loading it again;
#  - the session's export (ardour7-export, 32-bit float) of a region holding
#    key 69 from 0.5 s to 3.5 s plays that key with the brass section (its
#    voice an octave below) from the block that holds the note, falls silent
#    after its release, and keeps the renderer's level for the same note and
#    sound within 3 dB.
# The export cannot equal the renderer's samples: see the note at the end.
#   ardour_session.sh PATH/TO/VorsanTembrolin.lv2 PATH/TO/vorsan-render PATH/TO/wav-pitch
set -euo pipefail

# The plug-in's framework opens the X display (":0.0" when DISPLAY is
# unset) even in a host without windows: give it one of its own.
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1340x800x24" "$0" "$@"
fi

bundle=$(cd "$1" && pwd)
render=$2
wav_pitch=$3
here=$(cd "$(dirname "$0")" && pwd)
catalogue="$here/../../core/FxParams.h"
uri="https://www.vorsan.example/plugins/VorsanTembrolin"
work=$(mktemp -d)
source "$here/jack_session.sh"
trap 'stop_jack; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for tool in ardour7-lua ardour7-export; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup installs Ardour)"; exit 1; }
done

# Only this build's bundle and the core LV2 bundles; a home of its own, so
# that no configuration of the user's takes part.
export LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2"
export HOME="$work"
session="$work/session"

# create_session: the session made on a fresh server with the sequencer.
create_session() {
  rm -rf "$session"
  start_jack "ardour$1"
  start_keys 69
  timeout 120 ardour7-lua "$here/ardour/create_session.lua" "$session" vorsan "$uri" >"$work/create.log" 2>&1
}
if ! create_session 1; then
  cat "$work/create.log"; echo "-- the JACK server's log:"; cat "$work/jackd.log"
  # The server's own words for requests that reached it garbled: Ardour's
  # JACK client raced with itself, which is not the plug-in's doing. Then,
  # and only then, the session is made once more.
  grep -q "CheckSize error" "$work/jackd.log" || exit 1
  echo "the JACK server received Ardour's requests garbled and dropped it; once more on a fresh server"
  stop_jack
  create_session 2 || { cat "$work/create.log"; echo "-- the JACK server's log:"; cat "$work/jackd.log"; exit 1; }
fi
timeout 120 ardour7-lua "$here/ardour/reload_session.lua" "$session" vorsan >"$work/reload.log" 2>&1 \
  || { cat "$work/reload.log"; echo "-- the JACK server's log:"; cat "$work/jackd.log"; exit 1; }
stop_jack
grep -E '^(region|value|note):' "$work/create.log" "$work/reload.log" | sed 's/^[^:]*://'

# The 21 controls, by name, in catalogue order.
python3 - "$work/create.log" "$catalogue" <<'PY' || failures=$((failures + 1))
import re, sys
log, catalogue = sys.argv[1:]
listed = re.findall(r"^control: (.*)$", open(log).read(), re.M)
names = [n.replace("\\'", "'") for n in re.findall(r'\{\s*"\w+",\s*"\w+",\s*"([^"]*)",', open(catalogue).read())]
if len(names) != 21 or listed != names:
    print("FAIL: Ardour lists", listed, "instead of", names)
    sys.exit(1)
print("Ardour lists the 21 controls by name")
PY

# The values set from Lua, after saving and loading again.
grep -qx "value: brs_tog 1.0" "$work/reload.log" || fail "brs_tog did not survive the reload"
grep -qx "value: com_mst 100.0" "$work/reload.log" || fail "com_mst did not survive the reload"
grep -qx "note: 69 at 1:0 for 6:0" "$work/reload.log" || fail "the region does not hold the note"

# The export, and the renderer's output for the same note and sound.
timeout 120 ardour7-export -b float -s 48000 -o "$work/export.wav" "$session" vorsan >"$work/export.log" 2>&1 \
  || { cat "$work/export.log"; exit 1; }
python3 - "$work" <<'PY'
import struct, sys
work = sys.argv[1]
# tempo 120, 960 ticks a beat: key 69 from beat 1 to beat 7
track = b'\x00\xff\x51\x03\x07\xa1\x20' + b'\x87\x40\x90\x45\x64' + b'\xad\x00\x80\x45\x00' + b'\x00\xff\x2f\x00'
open(work + "/note.mid", "wb").write(b'MThd' + struct.pack('>IHHH', 6, 0, 1, 960) + b'MTrk' + struct.pack('>I', len(track)) + track)
xml = b'<?xml version="1.0" encoding="UTF-8"?>\n\n<PRESET><PROGRAM/><PARAM ID="brs_tog" ValueMidi="1"/><PARAM ID="com_mst" ValueMidi="100"/></PRESET>'
open(work + "/sound.state", "wb").write(struct.pack('<II', 0x21324356, len(xml)) + xml + b'\x00')
PY
env -u DISPLAY "$render" --rate 48000 --block 256 --tail 1 --float --state "$work/sound.state" "$work/note.mid" "$work/render.wav" >/dev/null
"$wav_pitch" "$work/export.wav" 69 | tee "$work/export.txt" || fail "the export does not sound key 69"
"$wav_pitch" "$work/render.wav" 69 >"$work/render.txt" || fail "the renderer does not sound key 69"
cat "$work/render.txt"
sed -n 's/.*octave below \([-+0-9.]*\) dB.*/\1/p' "$work/export.txt" \
  | awk '{ exit !($1 > -20) }' || fail "the export has no brass: the value set from Lua did not reach the sound"

python3 - "$work/export.wav" "$work/render.wav" <<'PY' || failures=$((failures + 1))
import math, struct, sys
def left(path):
    d = open(path, 'rb').read(); pos = 12; fmt = None
    while pos + 8 <= len(d):
        cid = d[pos:pos+4]; size = struct.unpack('<I', d[pos+4:pos+8])[0]; body = d[pos+8:pos+8+size]
        if cid == b'fmt ': fmt = struct.unpack('<HHIIHH', body[:16])
        if cid == b'data':
            assert fmt[0] == 3 and fmt[5] == 32, "not 32-bit float"
            n = len(body) // 4; v = struct.unpack('<%df' % n, body[:n * 4])
            return list(v[0::fmt[1]])
        pos += 8 + size + (size & 1)
def db(x): return 20 * math.log10(max(x, 1e-12))
def rms(x): return math.sqrt(sum(v * v for v in x) / len(x))
exported, rendered = left(sys.argv[1]), left(sys.argv[2])
problems = []
first = next((i for i, v in enumerate(exported) if abs(v) > 1e-6), None)
# The note is at 24000; the plug-in plays a block's notes from its start.
if first is None or not 24000 - 1024 <= first <= 24000:
    problems.append("the export starts sounding at sample %s" % first)
tail = exported[int(5.5 * 48000):]
if db(rms(tail)) > -80:
    problems.append("the export is not silent after the release: %.1f dBFS" % db(rms(tail)))
a, b = db(rms(exported[24000:168000])), db(rms(rendered[24000:168000]))
print("level while the key is held: export %.1f dBFS, renderer %.1f dBFS; first sound at sample %s" % (a, b, first))
if abs(a - b) > 3.0:
    problems.append("the export's level differs from the renderer's by %.1f dB" % (a - b))
for p in problems:
    print("FAIL:", p)
sys.exit(1 if problems else 0)
PY

if (( failures > 0 )); then echo "$failures problems"; cat "$work/create.log"; exit 1; fi
echo "Ardour hosts the plug-in: its controls, values that survive a reload, an export that plays the note"
# Why the export is not the renderer's output sample for sample: the
# instrument's oscillators (the twelve master phases of the tone bank, the
# chorus and the modulation) run on every sample from the moment the
# plug-in is created, whether keys are held or not. Ardour runs the plug-in
# for the cycles between loading the session and starting the export, and
# for its export pre-roll, before the export's first sample; the renderer
# starts its engine at the first sample. So the note meets the oscillators
# at other phases. Ardour's export is the same at every run (compared:
# three runs, identical data), but no stretch of silence rendered before
# the note (tried: every 256 samples up to 0.5 s, every 1024 up to 10 s)
# gives its samples, and an LV2 plug-in is not told when an export starts.
