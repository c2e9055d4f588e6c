#!/usr/bin/env bash
# Debian's LV2 tools read the bundle as any LV2 host would: lv2ls lists it
# once, lv2info describes it without complaint (name, instrument class, the
# maker's e-mail and homepage as real addresses, no presets) with its ports:
# the two audio outputs and the MIDI input at indices 0, 1 and 2, and one
# control input port for each of the catalogue's 21 parameters, with its
# identifier as symbol, its name, the range 0 to its largest raw value,
# whole numbers, its default, switches as toggles and the two-way switches'
# positions named. lv2_validate (sord_validate against the LV2 schemas)
# finds nothing wrong with the bundle's data.
#   lv2_metadata.sh PATH/TO/VorsanTembrolin.lv2
set -euo pipefail

bundle=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
catalogue="$here/../../core/FxParams.h"
uri="https://www.vorsan.example/plugins/VorsanTembrolin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Only this build's bundle and the core LV2 bundles, never an installed copy.
export LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2"

listed=$(lv2ls | grep -Fxc "$uri" || true)
(( listed == 1 )) || fail "lv2ls lists $uri $listed times"

lv2info "$uri" >"$work/info" 2>"$work/complaints" || fail "lv2info failed"
if [[ -s "$work/complaints" ]]; then fail "lv2info complains:"; cat "$work/complaints"; fi

field() { sed -n "s/^[[:space:]]*$1:[[:space:]]*//p" "$work/info" | head -n 1; }
expect_field() {
  local got; got=$(field "$1")
  [[ "$got" == "$2" ]] || fail "$1 is '$got', not '$2'"
}
expect_field "Name" "VorsanTembrolin"
expect_field "Class" "Instrument Plugin"
expect_field "Author" "Vorsan"
expect_field "Author Email" "mailto:support@vorsan.example"
expect_field "Author Homepage" "https://www.vorsan.example"

# No preset entries: the instrument has no program bank.
presets=$(awk '/^\tPresets:/ { on=1; if ($2 != "") n++; next }
                on && /^\t +[^ ]/ && !/:/ { n++; next }
                { on=0 } END { print n+0 }' "$work/info")
(( presets == 0 )) || fail "$presets presets listed"

# Every file of the bundle parses (serdi stops at any syntax error).
for ttl in manifest dsp ui; do
  serdi -i turtle -o ntriples "$bundle/$ttl.ttl" "file://$bundle/" >/dev/null \
    || fail "$ttl.ttl does not parse"
done

# The LV2 schemas' own check of the bundle's data: no error and no warning.
if ! lv2_validate "$bundle"/*.ttl >"$work/validate" 2>&1 || grep -Eq "^(error|warning)" "$work/validate" \
   || ! grep -q "Found 0 errors" "$work/validate"; then
  fail "lv2_validate:"; cat "$work/validate"
fi

# The ports, from lv2info's per-port blocks, against the catalogue.
python3 - "$work/info" "$catalogue" <<'PY' || failures=$((failures + 1))
import re, sys
info_file, catalogue_file = sys.argv[1:]
LV2 = "http://lv2plug.in/ns/lv2core#"
ATOM = "http://lv2plug.in/ns/ext/atom#"

ports = {}
parts = re.split(r"\n\tPort (\d+):\n", open(info_file, encoding="utf-8").read())[1:]
for index, body in zip(parts[0::2], parts[1::2]):
    port = {"types": set(), "properties": set(), "scale": {}}
    key = None
    for line in body.split("\n"):
        m = re.match(r"^\t\t(\w[\w ]*):\s*(.*)$", line)
        if m:
            key, value = m.groups()
        elif re.match(r"^\t\t\s+\S", line) and key in ("Type", "Properties"):
            value = line.strip()
        elif key == "Scale Points" and re.match(r"^\t\t\t", line):
            m = re.match(r'^\t\t\t(\S+) = "(.*)"$', line)
            if m:
                port["scale"][float(m.group(1))] = m.group(2)
            continue
        else:
            continue
        if key == "Type":
            port["types"].add(value)
        elif key == "Properties":
            port["properties"].add(value)
        elif value:
            port[key] = value
    ports[int(index)] = port

rows = [m.groups() for m in re.finditer(r'\{\s*"(\w+)",\s*"(\w+)",\s*"([^"]*)",\s*(\d+),\s*(\d+),', open(catalogue_file).read())]
problems = []
def expect(what, got, want):
    if got != want:
        problems.append("%s: %r instead of %r" % (what, got, want))

if len(rows) != 21:
    problems.append("%d catalogue rows read" % len(rows))
expect("port indices", sorted(ports), list(range(3 + len(rows))))

for index, symbol in ((0, "audio_out_1"), (1, "audio_out_2")):
    p = ports.get(index, {"types": set()})
    expect("port %d" % index, (p.get("Symbol"), p["types"]), (symbol, {LV2 + "AudioPort", LV2 + "OutputPort"}))
p = ports.get(2, {"types": set()})
expect("port 2", (p.get("Symbol"), p["types"]), ("in", {ATOM + "AtomPort", LV2 + "InputPort"}))

positions = {"mod_dst": {0.0: "Brass Filter", 1.0: "Pitch"}, "com_trs": {0.0: "Down", 1.0: "Up"}}
for row, (group, ident, name, max_value, default) in enumerate(rows):
    p = ports.get(3 + row)
    if p is None:
        continue
    name = name.replace("\\'", "'")
    switch = max_value == "1"
    want_properties = {LV2 + "integer"} | ({LV2 + "toggled"} if switch else set())
    expect("port %d" % (3 + row),
           (p["types"], p.get("Symbol"), p.get("Name"), p.get("Minimum"), p.get("Maximum"), p.get("Default"),
            p["properties"], p["scale"]),
           ({LV2 + "ControlPort", LV2 + "InputPort"}, ident, name, "0.000000", "%d.000000" % int(max_value),
            "%d.000000" % int(default), want_properties, positions.get(ident, {})))
for p in problems:
    print("FAIL:", p)
print("%d control ports checked against the catalogue" % len(rows))
sys.exit(1 if problems else 0)
PY

# MIDI in: the input port takes MIDI events (from the plug-in's data).
serdi -i turtle -o ntriples "$bundle/dsp.ttl" "file://$bundle/" \
  | grep -q '<http://lv2plug.in/ns/ext/atom#supports> <http://lv2plug.in/ns/ext/midi#MidiEvent>' \
  || fail "no input takes MIDI events"

echo "lv2info:"; sed -n '1,12p' "$work/info"
if (( failures > 0 )); then echo "$failures problems"; exit 1; fi
echo "the LV2 bundle reads as it should"
