#!/bin/sh
# Records what edid-decode (Debian package edid-decode) reads in a few of the project's EDIDs:
# every timing it lists, as "file<TAB>WIDTHxHEIGHT[i]@RATE", progressive or interlaced ("i"),
# and whether it finds the EDID damaged ("damaged" lines: checksum errors or fewer blocks than
# announced). test_modeline compares the dialog's lists against this; run again after changing
# the list of files.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
edids="$here/../../testdata/edid"
out="$here/edid_oracle.txt"
files="Digital_AOC_AOC2200_21C1A349CD43.bin
Digital_GIGABYTE_GBT2800_B5472617F97F.bin
Digital_Acer_ACRADCF_ED5F9BC54BD8.bin
Digital_DENON_DON0064_89CF7CB0BEDE.bin
Digital_AOC_AOC2778_384CB5338DC1.bin
Digital_Goldstar_GSM776F_C57E1B9521D8.bin
Analog_Dell_DEL4012_BA3ED4C3D510.bin
Digital_Philips_PHLC17D_2C8AE0450488.bin
Digital_Goldstar_GSM4BC3_1E2618B05144.bin"
: > "$out"
echo "$files" | while read -r f; do
  edid-decode -c "$edids/$f" 2>&1 | python3 -c '
import re, sys
name = sys.argv[1]
seen = []
damaged = False
for line in sys.stdin:
    if re.search(r"Invalid checksum|but found \d+ extension block", line):
        m = re.search(r"specified (\d+) extension block\(s\), but found (\d+)", line)
        if not m or int(m.group(1)) > int(m.group(2)):
            damaged = True
    m = re.search(r":\s+(\d+)x(\d+)(i?)\s+([0-9.]+) Hz", line)
    if m:
        t = "%sx%s%s@%s" % (m.group(1), m.group(2), m.group(3), m.group(4))
        if t not in seen:
            seen.append(t)
for t in seen:
    print(name + "\t" + t)
if damaged:
    print(name + "\tdamaged")
' "$f" >> "$out"
done
