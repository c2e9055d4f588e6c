#!/usr/bin/env python3
"""settings_sound.py FILE: reads the stand-alone's settings file as the
application does, and prints the sound it holds, one parameter a line
("flt_atk 64"). Exits with status 1, and says why, when the file is not a
whole settings file or its sound is not a whole saved sound.

settings_sound.py --value STATE: prints a saved state file (as "Save current
state..." writes it) in the form the settings file keeps it in."""
import struct
import sys
import xml.etree.ElementTree as ElementTree

# The framework's own base-64 form of binary data: "SIZE." and then six
# bits a character, lowest bits first.
ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def decode(text):
    size, _, digits = text.partition(".")
    size = int(size)
    data = bytearray(size)
    bit = 0
    for character in digits:
        value = ALPHABET.index(character)
        for k in range(6):
            if bit < size * 8 and value >> k & 1:
                data[bit // 8] |= 1 << (bit % 8)
            bit += 1
    return bytes(data)


def encode(data):
    digits = []
    for start in range(0, len(data) * 8, 6):
        value = 0
        for k in range(6):
            bit = start + k
            if bit < len(data) * 8 and data[bit // 8] >> (bit % 8) & 1:
                value |= 1 << k
        digits.append(ALPHABET[value])
    return f"{len(data)}." + "".join(digits)


def fail(why):
    print(f"{sys.argv[1]}: {why}")
    sys.exit(1)


def main():
    if sys.argv[1] == "--value":
        with open(sys.argv[2], "rb") as state:
            print(encode(state.read()))
        return
    try:
        root = ElementTree.parse(sys.argv[1]).getroot()
    except (OSError, ElementTree.ParseError) as error:
        fail(f"not a readable settings file ({error})")
    if root.tag != "PROPERTIES":
        fail(f"the root element is {root.tag}")
    values = {v.get("name"): v.get("val") for v in root.findall("VALUE")}
    if not values.get("filterState"):
        fail("no sound in it")
    state = decode(values["filterState"])
    magic, length = struct.unpack_from("<II", state)
    if magic != 0x21324356 or len(state) != 8 + length + 1:
        fail("the sound is not in the framework's envelope")
    preset = ElementTree.fromstring(state[8:8 + length].decode("utf-8"))
    params = preset.findall("PARAM")
    if preset.tag != "PRESET" or len(params) != 21:
        fail(f"the sound has {len(params)} parameters")
    for param in params:
        print(param.get("ID"), param.get("ValueMidi"))


main()
