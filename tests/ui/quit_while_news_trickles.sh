#!/usr/bin/env bash
# The application quits within a second of its window being closed while its
# news check is still under way, and saves its record on the way out.
#
# Each round starts a program with a record that makes it check for news at
# once, waits until its window is open and drawn (and, for the harness, the
# server has the request), asks the window to close as a window manager's
# close button does, and times the exit:
#  - the window harness, its news strip asking a local server that trickles
#    a long body (100 bytes every 50 ms): the check is still receiving when
#    the window closes, so it counts as failed and the second server is not
#    asked;
#  - the stand-alone application itself, asking the project's own servers.
#
#   quit_while_news_trickles.sh SOURCE_DIR HARNESS APP CLOSE_WINDOW WINDOW_WAIT
set -euo pipefail

src=$1 harness=$2 app=$3 close_window=$4 window_wait=$5
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1340x800x24" "$0" "$@"
fi
limit_ms=1000
# The longest a wait for the window or the server may take: only a fault
# takes that long.
deadline_ms=20000

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Without a window manager nobody creates the atoms of the close request;
# the programs only look them up when their windows open.
"$close_window" --hold >"$work/hold" 2>&1 &
hold=$!
pids+=("$hold")
until grep -qs ready "$work/hold"; do
  kill -0 "$hold" 2>/dev/null || { echo "close-window --hold ended: $(cat "$work/hold")"; exit 1; }
  sleep 0.02
done

"$src/tools/window/news-server" --trickle 100 50 --repeat 100000 'news ' --seconds 300 \
  --log "$work/requests" >"$work/address" &
pids+=($!)
waited=0
until [[ -s $work/address ]] || (( waited >= deadline_ms )); do sleep 0.1; waited=$(( waited + 100 )); done
address=$(head -n 1 "$work/address")
[[ -n $address ]] || { echo "the news server did not start"; exit 1; }

# How many requests the news server has heard.
heard() { if [[ -f $work/requests ]]; then wc -l <"$work/requests"; else echo 0; fi; }

# The record's three words as "failed starts licence".
record_words() { od -An -v -t d4 "$1" | xargs; }

# round NAME EXPECTED_RECORD REQUESTS PROGRAM [ARGUMENTS...]: an empty
# EXPECTED_RECORD only asks for a whole record that says the licence was
# shown; the window closes once the news server has heard REQUESTS requests.
round() {
  local name=$1 expected=$2 requests=$3; shift 3
  local home="$work/home-$name"
  local folder="$home/.config/Vorsan/VorsanTembrolin"
  mkdir -p "$folder"
  # No failures, 99 starts since news (this start checks), licence shown.
  printf '\x00\x00\x00\x00\x63\x00\x00\x00\x01\x00\x00\x00' >"$folder/memory.bin"

  HOME="$home" "$@" >"$work/$name.log" 2>&1 &
  local pid=$!
  pids+=("$pid")

  # The window at its full size (the framework shows a small one first),
  # then drawn and unchanged for 400 ms.
  local window x y w h
  # Its own: the window of the round before may still be there for a moment.
  if ! read -r window x y w h < <("$window_wait" --timeout "$deadline_ms" window VorsanTembrolin 1340 700 "$pid"); then
    echo "$name: no window at its full size"; cat "$work/$name.log"; exit 1
  fi
  "$window_wait" --timeout "$deadline_ms" still "$x" "$y" "$w" "$h" 400 \
    || { echo "$name: the window was not drawn"; cat "$work/$name.log"; exit 1; }
  kill -0 "$pid" 2>/dev/null || { echo "$name: ended before its window was closed"; cat "$work/$name.log"; exit 1; }
  local waited
  for (( waited = 0; $(heard) < requests; waited += 20 )); do
    (( waited < deadline_ms )) || { echo "$name: the news server was not asked"; exit 1; }
    sleep 0.02
  done

  local start end
  start=$(date +%s%N)
  # Sent again should the display not take it at once (seen on a busy machine).
  "$close_window" "$window" || "$close_window" "$window" || "$close_window" "$window"
  while kill -0 "$pid" 2>/dev/null; do
    if (( ($(date +%s%N) - start) / 1000000 > 10000 )); then
      echo "$name: still running 10 s after the close request"; kill -9 "$pid"; cat "$work/$name.log"; exit 1
    fi
    sleep 0.005
  done
  end=$(date +%s%N)
  local status=0
  wait "$pid" || status=$?
  local ms=$(( (end - start) / 1000000 ))

  echo "$name: quit $ms ms after the close request (exit status $status)"
  (( status == 0 )) || { cat "$work/$name.log"; exit 1; }
  (( ms < limit_ms )) || { echo "$name: took longer than $limit_ms ms"; exit 1; }

  local words
  words=$(record_words "$folder/memory.bin")
  echo "$name: record $words"
  if [[ -n $expected ]]; then
    [[ $words == "$expected" ]] || { echo "$name: expected the record $expected"; exit 1; }
  else
    [[ $words =~ ^-?[0-9]+\ -?[0-9]+\ 1$ ]] || { echo "$name: expected a whole record with the licence shown"; exit 1; }
  fi
}

# The check was cut short while receiving: one failed request, the next
# start checks again, and the second server was never asked.
round harness "1 100 1" 1 "$harness" "$address" "$address"
requests=$(heard)
(( requests == 1 )) || { echo "harness: the server heard $requests requests, expected 1"; exit 1; }

round standalone "" 0 "$app"
