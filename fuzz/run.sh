#!/bin/sh
# Runs the EDID fuzz target for the given number of seconds (default 900) with the test data
# as seed. New inputs go to build/fuzz/corpus, crashes and slow inputs to build/fuzz/findings.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build/fuzz"
seconds=${1:-900}
mkdir -p "$out/corpus" "$out/seed" "$out/findings"
# Seeds: every test EDID in all three forms (raw, checksums fixed, hexadecimal text).
[ -n "$(ls "$out/seed")" ] || for f in "$root"/../shared/testdata/edid/*.bin; do
    name=$(basename "$f" .bin | tr -c 'A-Za-z0-9_\n' '_')
    { printf '\000'; cat "$f"; } > "$out/seed/$name.raw"
    { printf '\001'; cat "$f"; } > "$out/seed/$name.fix"
    { printf '\002'; xxd -p "$f" | tr -d '\n'; } > "$out/seed/$name.hex"
done
# And 32 KiB seeds: each test EDID's extension blocks repeated up to 255 extensions.
[ -n "$(ls "$out/seed" | grep big)" ] || python3 - "$root/../shared/testdata/edid" "$out/seed" <<'PY'
import os, sys
src, dst = sys.argv[1], sys.argv[2]
for f in sorted(os.listdir(src)):
    d = open(os.path.join(src, f), 'rb').read()
    if len(d) < 256:
        continue
    ext = d[128:]
    data = bytearray(d[:128] + (ext * 255)[:255 * 128])
    data[126] = 255
    name = ''.join(c if c.isalnum() else '_' for c in f)
    open(os.path.join(dst, name + '.big'), 'wb').write(b'\x01' + bytes(data))
PY
cd "$out/findings"
"$out/fuzz_edid" -max_total_time="$seconds" -max_len=33000 -timeout=10 -report_slow_units=1 \
    -rss_limit_mb=4096 -print_final_stats=1 \
    "$out/corpus" "$out/seed"
