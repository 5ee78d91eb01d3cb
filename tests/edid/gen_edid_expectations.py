#!/usr/bin/env python3
"""Records what the `edid-decode` tool reports for every EDID of the test data, so that the
corpus test runs without the tool.

    tests/edid/gen_edid_expectations.py testdata/edid > tests/edid/data/edid_expectations.json

One JSON object per file:
- "name", "serial": the last Display Product Name and Serial Number texts;
- "fail": whether `edid-decode -c` reports a failure;
- "timings": every timing it lists, as
  [name, h_active, v_active, h_total, v_total, pixel_clock_khz, h_positive, v_positive, interlaced]
  (v_positive is null when the timing carries no vertical polarity);
- "preferred": the timings of its preferred timing lists (base block, CTA-861, DisplayID), in
  the same form;
- "native": the native resolutions it reports ("1920x1080", "1920x1080i");
- "messages": every failure and warning as [kind ("F" or "W"), heading, text], where the
  heading is the block line above it ("Block 1, CTA-861 Extension Block", "EDID") and lines
  that continue a message are joined to it with line feeds.
"""
import json
import os
import re
import subprocess
import sys

TIMING = re.compile(r'^\s+(?P<name>[A-Za-z][A-Za-z0-9@ ]*?):\s+(?P<w>\d+)x(?P<h>\d+)(?P<i>i?)\s+'
                    r'\S+ Hz.*?\s(?P<mhz>[\d.]+) MHz')


def fields(line):
    # An interlaced field line repeats Vfront/Vback with its half line; the first one counts.
    t = line.split()
    vals = {}
    for i in range(0, len(t) - 1):
        vals.setdefault(t[i], t[i + 1])
    return vals


def timing_at(lines, idx, m):
    h = fields(lines[idx + 1])
    v = fields(lines[idx + 2])
    interlaced = m.group('i') == 'i'
    hw, vw = int(m.group('w')), int(m.group('h'))
    htotal = hw + int(h['Hfront']) + int(h['Hsync']) + int(h['Hback']) + 2 * int(h.get('Hborder', 0))
    vtotal = vw + int(v['Vfront']) + int(v['Vsync']) + int(v['Vback']) + 2 * int(v.get('Vborder', 0))
    if interlaced and 'Both Fields' not in lines[idx + 2]:
        vtotal += 1
    a, b = m.group('mhz').split('.')
    khz = int(a) * 1000 + int((b + '000')[:3])
    vpol = v.get('Vpol')
    return [re.sub(r'\s+', ' ', m.group('name').strip()), hw, vw, htotal, vtotal, khz,
            h['Hpol'] == 'P', None if vpol is None else vpol == 'P', interlaced]


def decode(path):
    text = subprocess.run(['edid-decode', '-c', '-s', '-p', '-n', '-L', path],
                          capture_output=True, text=True, errors='replace').stdout
    lines = text.splitlines()
    out = {'name': '', 'serial': '', 'fail': False, 'timings': [], 'preferred': [],
           'native': [], 'messages': []}
    section, heading, kind = 'main', '', None
    for idx, line in enumerate(lines):
        if line.startswith('Preferred Video Timing'):
            section = 'preferred'
        elif line.startswith('Native Video Resolution'):
            section = 'native'
        elif line.startswith('----------------'):
            section = 'main' if section == 'main' else 'none'
        elif line in ('Warnings:', 'Failures:'):
            section, kind = 'messages', line[0]
        elif line.startswith('EDID conformity'):
            out['fail'] = 'FAIL' in line
            section = 'none'
        elif section == 'messages':
            if line.startswith('    ') and out['messages']:
                out['messages'][-1][2] += '\n' + line.strip()
            elif line.startswith('  '):
                out['messages'].append([kind, heading, line[2:]])
            elif line.endswith(':'):
                heading = line[:-1]
        elif section == 'native':
            if re.match(r'^\s+\d+x\d+i?$', line):
                out['native'].append(line.strip())
        elif section in ('main', 'preferred'):
            if section == 'main':
                m = re.search(r"Display Product Name: '(.*)'$", line)
                if m:
                    out['name'] = m.group(1)
                m = re.search(r"Display Product Serial Number: '(.*)'$", line)
                if m:
                    out['serial'] = m.group(1)
            m = TIMING.match(line)
            if m and idx + 2 < len(lines) and 'Hfront' in lines[idx + 1]:
                out['timings' if section == 'main' else 'preferred'].append(
                    timing_at(lines, idx, m))
    return out


def main():
    folder = sys.argv[1]
    out = {f: decode(os.path.join(folder, f)) for f in sorted(os.listdir(folder))}
    print('{')
    items = list(out.items())
    for i, (f, e) in enumerate(items):
        print('  %s: %s%s' % (json.dumps(f), json.dumps(e, separators=(',', ':')),
                              ',' if i + 1 < len(items) else ''))
    print('}')


main()
