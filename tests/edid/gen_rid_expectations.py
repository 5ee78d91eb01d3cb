#!/usr/bin/env python3
"""Records what the `edid-decode` tool lists for every CTA-861 RID at every frame rate, so that
the RID test runs without the tool.

    tests/edid/gen_rid_expectations.py > tests/edid/data/rid_expectations.txt

One line per RID and rate: "rid rate vic <VIC>" when the RID maps to a VIC at that rate, else
"rid rate ovt <h_front> <h_sync> <h_back> <v_front> <v_sync> <v_back> <pixel_clock_khz>".
"""
import re
import subprocess

text = subprocess.run(['edid-decode', '-L', '--list-rid-timings', '0'], capture_output=True,
                      text=True).stdout
lines = text.splitlines()
for i, line in enumerate(lines):
    m = re.match(r'^RID (\d+):\s+\d+x\d+\s+([\d.]+) Hz.*?(?:maps to VIC (\d+)|\s([\d.]+) MHz)', line)
    if not m:
        continue
    rid, rate = int(m.group(1)), int(float(m.group(2)))
    if m.group(3):
        print(rid, rate, 'vic', m.group(3))
        continue
    h = lines[i + 1].split()
    v = lines[i + 2].split()
    a, b = m.group(4).split('.')
    khz = int(a) * 1000 + int((b + '000')[:3])
    print(rid, rate, 'ovt', h[1], h[3], h[5], v[1], v[3], v[5], khz)
