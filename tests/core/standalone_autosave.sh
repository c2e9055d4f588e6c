#!/usr/bin/env bash
# The sound is saved as it changes, so that switching the machine off loses
# nothing: the brass switch is clicked a few times at random intervals and
# the application is killed with SIGKILL at a random moment after, round
# after round. After every kill the settings file must be whole and readable
# and hold one of the values set; when the last click came more than two
# seconds before the kill, it must hold the last value. The first round
# always waits that long.
#   standalone_autosave.sh SOURCE_DIR BUILD_DIR APP SETTINGS_SOUND
set -euo pipefail

src=$1 build=$2 app=$3 settings_sound=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
settings=$home/.config/VorsanTembrolin.settings
session=("$src/tools/window/session" --build "$build" --app "$app" --home "$home" --out "$work/shots")
brass_switch=(314 266)
brass_picture=(288 223 52 86)

brass_in_file() {
  "$settings_sound" "$settings" >"$work/sound" || { cat "$work/sound"; return 1; }
  awk '$1 == "brs_tog" { print $2 }' "$work/sound"
}

# A first start, closed as usual: the licence shown once, the default sound saved.
"${session[@]}" click 1260 680 until-panel close >/dev/null
brass=$(brass_in_file)

for round in 1 2 3 4 5 6; do
  actions=() values=("$brass") expected=$brass since_last=0
  for _ in $(seq 1 $(( 1 + RANDOM % 4 ))); do
    pause=$(( 100 + RANDOM % 600 ))
    # Pauses count from when the switch shows its new position.
    actions+=(click "${brass_switch[@]}" until-changed "${brass_picture[@]}" wait "$pause")
    expected=$(( 1 - expected ))
    values+=("$expected")
    since_last=$pause
  done
  last_wait=$(( round == 1 ? 2500 : RANDOM % 3000 ))
  since_last=$(( since_last + last_wait ))
  actions+=(wait "$last_wait" signal KILL)

  # The session succeeds when the application dies by the SIGKILL it sent.
  if ! "${session[@]}" "${actions[@]}" >"$work/session.log" 2>&1; then
    echo "FAIL round $round: the session did not get as far as the kill:"; cat "$work/session.log"; exit 1
  fi

  if ! saved=$(brass_in_file); then
    echo "FAIL round $round: after the kill the settings file is not whole"; exit 1
  fi
  if [[ " ${values[*]} " != *" $saved "* ]]; then
    echo "FAIL round $round: the file holds brass $saved, which was never set (${values[*]})"; exit 1
  fi
  if (( since_last >= 2200 && saved != expected )); then
    echo "FAIL round $round: ${since_last} ms after the last click the file still holds brass $saved, not $expected"; exit 1
  fi
  if compgen -G "$home/.config/VorsanTembrolin.settings.unreadable-*" >/dev/null; then
    echo "FAIL round $round: the application found its settings file unreadable"; exit 1
  fi
  echo "round $round: values ${values[*]}, killed ${since_last} ms after the last click, file holds $saved"
  brass=$saved
done
