# Helpers for the tests that run hosts on a private JACK server; sourced.
# The caller sets `work` (a scratch folder) and calls stop_jack on exit.

# No client ever starts a server of its own, and nothing meets another
# test's server.
export JACK_NO_START_SERVER=1
jack_pid=""

# start_jack NAME: a server with the dummy back end (no sound card; paced in
# real time) at 48000 Hz.
start_jack() {
  export JACK_DEFAULT_SERVER="vorsan-$1-$$"
  jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
  jack_pid=$!
  for _ in $(seq 1 100); do
    if jack_lsp >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "jackd did not start:"; cat "$work/jackd.log"
  return 1
}

# wait_for_port PORT SECONDS: waits until the server lists PORT.
wait_for_port() {
  for _ in $(seq 1 $(( $2 * 10 ))); do
    if jack_lsp | grep -Fxq "$1"; then return 0; fi
    sleep 0.1
  done
  echo "no port '$1' after $2 s; the server has:"; jack_lsp
  return 1
}

# start_keys NOTE: the client vorsan-keys (jack_midiseq) holds NOTE for 3.9 s
# of every 4 s on its output, vorsan-keys:out. Stopped by stop_jack.
keys_pid=""
start_keys() {
  jack_midiseq vorsan-keys 192000 0 "$1" 187200 >"$work/midiseq.log" 2>&1 &
  keys_pid=$!
  wait_for_port vorsan-keys:out 10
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
