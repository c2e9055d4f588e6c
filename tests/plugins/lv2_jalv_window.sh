#!/usr/bin/env bash
# The plug-in's own window in jalv.gtk3 (X11 UI embedded by the host) on a
# virtual display, driven with xdotool:
#  - jalv starts the plug-in with com_mst=100 (-c); the window shows that
#    value, so a drag of the master fader by half its travel leaves it near
#    100/127 - 1/2, not near 1/2;
#  - a click on the brass switch and that drag are written to the host's
#    control ports: the preset that jalv saves from its own Presets menu
#    (the host's copy of the ports) holds brs_tog 1 and the dragged master
#    volume, and every other control at its default.
# jalv's --print-controls prints only output ports, which the plug-in has
# none of; the host's preset is where it shows what it recorded.
# VORSAN_SCREENSHOT_DIR, when set, receives the screenshots.
#   lv2_jalv_window.sh PATH/TO/VorsanTembrolin.lv2
set -euo pipefail

if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1340x800x24" "$0" "$@"
fi

bundle=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
catalogue="$here/../../core/FxParams.h"
uri="https://www.vorsan.example/plugins/VorsanTembrolin"
work=$(mktemp -d)
source "$here/jack_session.sh"
jalv_pid=""
cleanup() {
  set +e
  # jalv does not quit while one of its dialogs is open: given a second,
  # then killed.
  if [[ -n "$jalv_pid" ]]; then
    kill "$jalv_pid" 2>/dev/null
    for _ in $(seq 1 10); do kill -0 "$jalv_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$jalv_pid" 2>/dev/null
    wait "$jalv_pid" 2>/dev/null
  fi
  stop_jack
  rm -rf "$work"
}
trap cleanup EXIT

# Only this build's bundle and the core LV2 bundles; a fresh home, so the
# window opens with the licence over it, as on a first start.
export LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2"
export HOME="$work"

shot() {
  if [[ -n "${VORSAN_SCREENSHOT_DIR:-}" ]]; then
    mkdir -p "$VORSAN_SCREENSHOT_DIR"
    import -window root "$VORSAN_SCREENSHOT_DIR/$1.png"
  fi
}

start_jack window
jalv.gtk3 -x --jack-name vorsan-window -c com_mst=100 "$uri" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
wait_for_port vorsan-window:audio_out_1 "$jalv_pid" || { cat "$work/jalv.log"; exit 1; }

# The plug-in's window: the innermost 1340 x 700 window in the host's one.
panel_x="" panel_y=""
for _ in $(seq 1 100); do
  if read -r panel_x panel_y < <(xwininfo -root -tree \
       | sed -n 's/.* 1340x700+-\{0,1\}[0-9]*+-\{0,1\}[0-9]* *+\(-\{0,1\}[0-9]*\)+\(-\{0,1\}[0-9]*\)$/\1 \2/p' | tail -n 1) \
     && [[ -n "$panel_x" ]]; then
    break
  fi
  sleep 0.1
done
if [[ -z "$panel_x" ]]; then echo "no plug-in window appeared"; xwininfo -root -tree; cat "$work/jalv.log"; exit 1; fi
echo "the plug-in's window is at $panel_x, $panel_y"
sleep 2
shot jalv-window-licence

# Panel coordinates (the window's 1340 x 700 design space) on the screen.
at() { echo $((panel_x + $1)) $((panel_y + $2)); }
click() { xdotool mousemove $(at "$1" "$2") click 1; sleep 0.5; }

click 1260 680                 # CLOSE under the licence
sleep 1
click 314 266                  # the brass switch
# The master fader, grabbed in its slot and pulled down by 33 of its 66
# pixels of travel.
xdotool mousemove $(at 1233 300) mousedown 1
for y in 306 312 318 324 330 333; do sleep 0.05; xdotool mousemove $(at 1233 $y); done
sleep 0.2
xdotool mouseup 1
sleep 1
shot jalv-window-panel

# jalv's Presets menu, "Save Preset...", a name and Save.
host_window=$(xdotool search --name '^VorsanTembrolin$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$host_window")"
xdotool mousemove $((X + 70)) $((Y + 12)) click 1
sleep 0.5
xdotool key Down Return
dialog=""
for _ in $(seq 1 50); do
  dialog=$(xdotool search --name '^Save Preset$' 2>/dev/null | head -n 1 || true)
  [[ -n "$dialog" ]] && break
  sleep 0.1
done
if [[ -z "$dialog" ]]; then echo "jalv's preset dialog did not open"; shot jalv-window-failed; exit 1; fi
sleep 0.5
xdotool windowfocus --sync "$dialog"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $((X + 500)) $((Y + 26)) click 1   # its Name field
sleep 0.2
xdotool type --delay 20 fromwindow
sleep 0.3
xdotool mousemove $((X + WIDTH - 50)) $((Y + HEIGHT - 24)) click 1   # Save, at its lower right
preset=""
for _ in $(seq 1 50); do
  preset=$(find "$HOME" -path '*fromwindow*' -name 'fromwindow.ttl' | head -n 1)
  [[ -n "$preset" ]] && break
  sleep 0.1
done
if [[ -z "$preset" ]]; then echo "jalv saved no preset"; shot jalv-window-failed; cat "$work/jalv.log"; exit 1; fi

serdi -i turtle -o ntriples "$preset" "file://$preset" >"$work/preset.nt"
python3 - "$work/preset.nt" "$catalogue" <<'PY'
import re, sys
triples, catalogue = sys.argv[1:]
PSET_VALUE = "<http://lv2plug.in/ns/ext/presets#value>"
SYMBOL = "<http://lv2plug.in/ns/lv2core#symbol>"
facts = {}
for line in open(triples):
    m = re.match(r'^(\S+) (\S+) (.*) \.$', line.strip())
    if m:
        facts.setdefault(m.group(1), {})[m.group(2)] = m.group(3)
values = {}
for subject, f in facts.items():
    if SYMBOL in f and PSET_VALUE in f:
        symbol = re.match(r'^"(\w+)"', f[SYMBOL]).group(1)
        values[symbol] = float(re.match(r'^"([-\d.eE+]+)"', f[PSET_VALUE]).group(1))
rows = re.findall(r'\{\s*"\w+",\s*"(\w+)",\s*"[^"]*",\s*\d+,\s*(\d+),', open(catalogue).read())
problems = []
# 100/127 less half the travel: 36 (the window at the host's 100); from the
# top, where a window that had missed it would start, 63.
expected_master = range(34, 39)
for ident, default in rows:
    got = values.get(ident)
    if ident == "brs_tog":
        ok = got == 1.0
    elif ident == "com_mst":
        ok = got is not None and got == int(got) and int(got) in expected_master
    else:
        ok = got == float(default)
    if not ok:
        problems.append("%s is %s" % (ident, got))
print("the host's preset holds:", ", ".join("%s %g" % (k, values[k]) for k in ("brs_tog", "com_mst") if k in values))
if len(values) != 21 or problems:
    print("FAIL:", "; ".join(problems) or "%d ports" % len(values))
    sys.exit(1)
print("the window's changes reached the host's control ports")
PY
