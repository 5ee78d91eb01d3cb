#!/usr/bin/env python3
"""Records what the `edid-decode` tool reports for every EDID of the test data that has no
CTA-861 or DisplayID extension, so that the corpus test runs without the tool. With
--displayid it covers the EDIDs that have DisplayID but no CTA-861 extensions instead.

    tests/edid/gen_edid_expectations.py ../shared/testdata/edid > tests/edid/data/edid_expectations.json
    tests/edid/gen_edid_expectations.py --displayid ../shared/testdata/edid \
        > tests/edid/data/edid_displayid_expectations.json

One JSON object per file: product name, serial number, whether `edid-decode -c` reports a
failure, and every timing it lists as
[name, h_active, v_active, h_total, v_total, pixel_clock_khz, h_positive, v_positive, interlaced].
v_positive is null when the timing carries no vertical polarity. With --displayid every
timing has a tenth member, whether edid-decode calls it preferred, and "failures" lists the
text of every failure `edid-decode -c` reports (without the name of its section).
"""
import json
import os
import re
import subprocess
import sys

TIMING = re.compile(r'^\s+(?P<name>(?:DMT 0x[0-9a-f]+|DTD\s*\d*|CVT\s*|GTF\s*|IBM\s*|Apple\s*|VIC\s*\d+|HDMI VIC\s*\d+)):\s+'
                    r'(?P<w>\d+)x(?P<h>\d+)(?P<i>i?)\s+[\d.]+ Hz.*?\s(?P<mhz>[\d.]+) MHz')


def fields(line):
    t = line.split()
    vals = {t[i]: t[i + 1] for i in range(0, len(t) - 1)}
    return vals


def decode(path, with_preferred):
    text = subprocess.run(['edid-decode', '-s', '-L', path], capture_output=True,
                          text=True, errors='replace').stdout
    check = subprocess.run(['edid-decode', '-c', '-s', path], capture_output=True,
                           text=True, errors='replace').stdout
    name = serial = ''
    modes = []
    lines = text.splitlines()
    for idx, line in enumerate(lines):
        m = re.search(r"Display Product Name: '(.*)'$", line)
        if m:
            name = m.group(1)
        m = re.search(r"Display Product Serial Number: '(.*)'$", line)
        if m:
            serial = m.group(1)
        m = TIMING.match(line)
        if not m:
            continue
        h = fields(lines[idx + 1])
        v = fields(lines[idx + 2])
        interlaced = m.group('i') == 'i'
        hw, vw = int(m.group('w')), int(m.group('h'))
        htotal = hw + int(h['Hfront']) + int(h['Hsync']) + int(h['Hback']) + 2 * int(h.get('Hborder', 0))
        vtotal = vw + int(v['Vfront']) + int(v['Vsync']) + int(v['Vback']) + 2 * int(v.get('Vborder', 0))
        if interlaced and 'Both Fields' not in lines[idx + 2]:
            vtotal += 1
        mhz = m.group('mhz')
        a, b = mhz.split('.')
        khz = int(a) * 1000 + int((b + '000')[:3])
        vpol = v.get('Vpol')
        mode = [m.group('name').strip(), hw, vw, htotal, vtotal, khz, h['Hpol'] == 'P',
                None if vpol is None else vpol == 'P', interlaced]
        if with_preferred:
            mode.append(bool(re.search(r'\bpreferred\b', line)))
        modes.append(mode)
    result = {'name': name, 'serial': serial, 'fail': 'EDID conformity: FAIL' in check,
              'timings': modes}
    if with_preferred:
        result['failures'] = failures(check)
    return result


def failures(check):
    out = []
    inside = False
    for line in check.splitlines():
        if line == 'Failures:':
            inside = True
        elif line.startswith('EDID conformity'):
            inside = False
        elif inside and line.startswith('  ') and not line.startswith('   '):
            text = line[2:]
            # The section or data block name comes first, ended by ': '.
            if ': ' in text:
                text = text.split(': ', 1)[1]
            out.append(text)
    return out


def main():
    displayid = sys.argv[1] == '--displayid'
    folder = sys.argv[-1]
    out = {}
    for f in sorted(os.listdir(folder)):
        data = open(os.path.join(folder, f), 'rb').read()
        tags = [data[i * 128] for i in range(1, len(data) // 128)]
        if 0x02 in tags or (0x70 in tags) != displayid:
            continue
        out[f] = decode(os.path.join(folder, f), displayid)
    print('{')
    items = list(out.items())
    for i, (f, e) in enumerate(items):
        print('  %s: %s%s' % (json.dumps(f), json.dumps(e, separators=(',', ':')),
                              ',' if i + 1 < len(items) else ''))
    print('}')


main()
