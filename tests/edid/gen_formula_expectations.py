#!/usr/bin/env python3
"""Records the GTF and CVT timings that the `gtf` and `cvt` tools compute over a sweep of
sizes and refresh rates, so that the formula test runs without the tools.

    tests/edid/gen_formula_expectations.py > tests/edid/data/formula_expectations.txt

Each line: formula width height refresh, then the tool's timing and the timing that
`edid-decode --gtf`/`--cvt` computes for the same request, each as
           pixel_clock_khz hdisplay hsync_start hsync_end htotal
           vdisplay vsync_start vsync_end vtotal hsync vsync
formula is gtf, cvt or cvt-rb (reduced blanking; the tool accepts multiples of 60 Hz only).
"""
import re
import subprocess

SIZES = [(640, 480), (720, 400), (800, 600), (848, 480), (1024, 768), (1152, 864),
         (1280, 720), (1280, 768), (1280, 800), (1280, 960), (1280, 1024), (1360, 768),
         (1400, 1050), (1440, 900), (1600, 900), (1600, 1200), (1680, 1050), (1920, 1080),
         (1920, 1200), (1920, 1440), (2048, 1152), (2560, 1080), (2560, 1440), (2560, 1600),
         (3440, 1440), (3840, 2160), (4096, 2160), (5120, 2880), (1000, 1000), (1232, 925)]
RATES = [24, 30, 50, 56, 60, 72, 75, 85, 100, 120, 144, 240]
MODELINE = re.compile(r'Modeline "[^"]*"\s+([\d.]+)\s+(\d+) (\d+) (\d+) (\d+)\s+(\d+) (\d+) (\d+) (\d+)\s+(\S+) (\S+)')


def run(*args):
    return subprocess.run(list(args), capture_output=True, text=True).stdout


def line(formula, w, h, r, khz, m):
    hs = '+' if m.group(10).lower().startswith('+h') else '-'
    vs = '+' if m.group(11).lower().startswith('+v') else '-'
    tool = [str(khz)] + [m.group(i) for i in range(2, 10)] + [hs, vs]
    args = ['--gtf' if formula == 'gtf' else '--cvt', 'w=%d,h=%d,fps=%d' % (w, h, r)]
    if formula == 'cvt-rb':
        args[1] += ',rb=1'
    out = run('edid-decode', *args, '-L').splitlines()
    head = re.search(r'(\d+)x(\d+)\s.*\s([\d.]+) MHz', out[-3])
    hf = out[-2].split()
    vf = out[-1].split()
    a, b = head.group(3).split('.')
    ref = [int(a) * 1000 + int(b[:3]), w]
    ref += [w + int(hf[1]), w + int(hf[1]) + int(hf[3]), w + int(hf[1]) + int(hf[3]) + int(hf[5])]
    ref += [h, h + int(vf[1]), h + int(vf[1]) + int(vf[3]), h + int(vf[1]) + int(vf[3]) + int(vf[5])]
    ref += ['+' if hf[7] == 'P' else '-', '+' if vf[7] == 'P' else '-']
    return ' '.join([formula, str(w), str(h), str(r)] + tool + [str(x) for x in ref])


for w, h in SIZES:
    for r in RATES:
        out = run('gtf', str(w), str(h), str(r), '-v')
        m = MODELINE.search(out)
        freq = re.search(r'\[PIXEL FREQ\]\s*:\s*([\d.]+)', out)
        print(line('gtf', w, h, r, round(float(freq.group(1)) * 1000), m))
        out = run('cvt', str(w), str(h), str(r))
        m = MODELINE.search(out)
        print(line('cvt', w, h, r, round(float(m.group(1)) * 1000), m))
        if r % 60 == 0:
            out = run('cvt', '-r', str(w), str(h), str(r))
            m = MODELINE.search(out)
            if m:
                print(line('cvt-rb', w, h, r, round(float(m.group(1)) * 1000), m))
