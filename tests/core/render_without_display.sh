#!/usr/bin/env bash
# vorsan-render never touches an X display: run with DISPLAY set to a live
# X server that logs every client connection (Xvfb's audit), it makes none;
# run with DISPLAY unset, where the framework would try ":0", it opens no X
# socket at all (strace); and both render the same bytes.
#   render_without_display.sh PATH/TO/vorsan-render DEMO_DIR
set -euo pipefail

render=$1
demo=$2
work=$(mktemp -d)
xvfb=""
cleanup() { if [[ -n $xvfb ]]; then kill "$xvfb" 2>/dev/null || true; fi; rm -rf "$work"; }
trap cleanup EXIT
trap 'exit 1' INT TERM

# A display of its own, away from ":0": programs without DISPLAY try ":0",
# and must not find this one, which goes away at the end.
for number in $(seq 100 199); do
  [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]] && continue
  Xvfb ":$number" -audit 4 -nolisten tcp 2>"$work/xvfb.log" &
  xvfb=$!
  for _ in $(seq 100); do
    [[ -S /tmp/.X11-unix/X$number ]] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
  done
  if [[ -S /tmp/.X11-unix/X$number ]] && kill -0 "$xvfb" 2>/dev/null; then
    export DISPLAY=":$number"
    break
  fi
  xvfb=""
done
[[ -n $xvfb ]] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }

connections() { grep -c "connected from" "$work/xvfb.log" || true; }

# connections_during COMMAND...: the connections the server logged while
# COMMAND ran. The server takes clients in order, so once a marker client
# (xdpyinfo) started after COMMAND has been logged, so has anything of COMMAND's.
connections_during() {
  local before after
  before=$(connections)
  "$@" >/dev/null
  xdpyinfo >/dev/null
  for _ in $(seq 50); do
    after=$(connections)
    (( after > before )) && break
    sleep 0.1
  done
  echo $(( after - before - 1 ))
}

# The server counts: a client of its own is one connection.
counted=$(connections_during xdpyinfo -queryExtensions)
if (( counted != 1 )); then
  echo "FAIL: the test server logged $counted connections for one client"; cat "$work/xvfb.log"; exit 1
fi

made=$(connections_during "$render" "$demo/demo.mid" "$work/with-display.wav")
if (( made != 0 )); then
  echo "FAIL: vorsan-render connected to the X server at $DISPLAY ($made times)"; cat "$work/xvfb.log"; exit 1
fi
echo "with DISPLAY=$DISPLAY: no connection to the X server"

env -u DISPLAY strace -f -qq -e trace=connect -o "$work/strace.log" "$render" "$demo/demo.mid" "$work/without-display.wav"
if grep -q "X11-unix" "$work/strace.log"; then
  echo "FAIL: without DISPLAY, vorsan-render tried to reach an X server:"; grep "X11-unix" "$work/strace.log"; exit 1
fi
echo "without DISPLAY: no X socket opened"

cmp "$work/with-display.wav" "$work/without-display.wav"
echo "the same bytes either way"
