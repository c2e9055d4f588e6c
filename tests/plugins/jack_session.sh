# Helpers for the tests that run hosts on a private JACK server; sourced.
# The caller sets `work` (a scratch folder) and calls stop_jack on exit.

# The JACK servers of every test on this machine share /dev/shm: their
# registry, their semaphores and the metadata database that servers and
# clients keep there, which a server or client killed mid-way can leave
# inconsistent. Seen here: Ardour's requests then reached the server garbled
# and it dropped Ardour, in about one run of three. Where it can (as root),
# the calling script runs again in a mount namespace of its own with an
# empty /dev/shm, which goes away with it.
if [[ -z ${VORSAN_PRIVATE_SHM:-} && $(id -u) == 0 ]] && command -v unshare >/dev/null &&
   unshare --mount true 2>/dev/null; then
  export VORSAN_PRIVATE_SHM=1
  [[ -n ${work:-} ]] && rm -rf "$work"
  exec unshare --mount --propagation private \
    sh -c 'mount -t tmpfs -o mode=1777 tmpfs /dev/shm && exec "$0" "$@"' "$0" "$@"
fi

# No client ever starts a server of its own, and nothing meets another
# test's server.
export JACK_NO_START_SERVER=1
jack_pid=""

# How long a wait for the server, a port or a sound may take, in seconds:
# only a fault takes that long; a busy machine only waits longer.
jack_deadline=30

# seconds_since START: whole seconds since START (a date +%s).
seconds_since() { echo $(( $(date +%s) - $1 )); }

# start_jack NAME: a server with the dummy back end (no sound card; paced in
# real time) at 48000 Hz. It gives a client 10 s to answer before it drops
# it (the default is half a second): a host loading a session on a busy
# machine can take longer than that, and losing it fails the test for
# nothing.
start_jack() {
  export JACK_DEFAULT_SERVER="vorsan-$1-$$"
  jackd --no-realtime -t 10000 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
  jack_pid=$!
  local started
  started=$(date +%s)
  until jack_lsp >/dev/null 2>&1; do
    if ! kill -0 "$jack_pid" 2>/dev/null || (( $(seconds_since "$started") >= jack_deadline )); then
      echo "jackd did not start:"; cat "$work/jackd.log"; return 1
    fi
    sleep 0.1
  done
}

# wait_for_port PORT [PID]: waits until the server lists PORT (while the
# process PID, which is to make it, runs).
wait_for_port() {
  local started
  started=$(date +%s)
  until jack_lsp | grep -Fxq "$1"; do
    if [[ -n ${2:-} ]] && ! kill -0 "$2" 2>/dev/null; then
      echo "no port '$1': the process that was to make it has ended"; return 1
    fi
    if (( $(seconds_since "$started") >= jack_deadline )); then
      echo "no port '$1' after $jack_deadline s; the server has:"; jack_lsp; return 1
    fi
    sleep 0.1
  done
}

# wait_for_connection SOURCE DESTINATION: waits until the server lists
# that connection.
wait_for_connection() {
  local started
  started=$(date +%s)
  until jack_lsp -c "$1" | grep -Fxq "   $2"; do
    if (( $(seconds_since "$started") >= jack_deadline )); then
      echo "no connection from '$1' to '$2' after $jack_deadline s; the server has:"; jack_lsp -c; return 1
    fi
    sleep 0.1
  done
}

# start_keys NOTE: the client vorsan-keys (jack_midiseq) holds NOTE for 3.9 s
# of every 4 s on its output, vorsan-keys:out. Stopped by stop_jack.
keys_pid=""
start_keys() {
  jack_midiseq vorsan-keys 192000 0 "$1" 187200 >"$work/midiseq.log" 2>&1 &
  keys_pid=$!
  wait_for_port vorsan-keys:out "$keys_pid" || { cat "$work/midiseq.log"; return 1; }
}

# record PORT SECONDS FILE: records PORT into FILE (32-bit WAV).
record() {
  local status=0
  jack_rec -f "$3" -d "$2" -b 32 "$1" >"$3.log" 2>&1 || status=$?
  if (( status != 0 )) || [[ ! -s "$3" ]]; then
    echo "jack_rec failed:"; cat "$3.log"; return 1
  fi
}

# play_and_record MIDI_IN AUDIO_OUT NOTE FILE: holds NOTE on MIDI_IN (the
# sequencer may miss the first press while being connected) and records
# AUDIO_OUT for 9 s, which holds one whole press.
play_and_record() {
  start_keys "$3" || return 1
  jack_connect vorsan-keys:out "$1"
  record "$2" 9 "$4"
}

# wait_until_silent PORT WAV_PITCH DBFS FILE: records PORT a second at a
# time into FILE until one second stays below DBFS (wav-pitch --silent);
# says the last level when that does not come within the deadline.
wait_until_silent() {
  local started
  started=$(date +%s)
  while :; do
    record "$1" 1 "$4" || return 1
    "$2" --silent "$4" "$3" >"$4.level" && return 0
    if (( $(seconds_since "$started") >= jack_deadline )); then
      echo "still sounding after $jack_deadline s: $(cat "$4.level")"; return 1
    fi
  done
}

# start_standalone APP: the stand-alone on the current server (its log in
# $work/app.log, its process in app_pid), once its audio output and its MIDI
# input are there.
start_standalone() {
  "$1" >"$work/app.log" 2>&1 &
  app_pid=$!
  wait_for_port "VorsanTembrolin:out_1" "$app_pid" || { cat "$work/app.log"; return 1; }
  wait_for_port "VorsanTembrolin:midi_in" "$app_pid" || { cat "$work/app.log"; return 1; }
}

stop_jack() {
  if [[ -n "$keys_pid" ]]; then
    kill "$keys_pid" 2>/dev/null || true
    wait "$keys_pid" 2>/dev/null || true
    keys_pid=""
  fi
  if [[ -n "$jack_pid" ]]; then
    kill "$jack_pid" 2>/dev/null || true
    wait "$jack_pid" 2>/dev/null || true
    jack_pid=""
  fi
}
