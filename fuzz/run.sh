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
cd "$out/findings"
"$out/fuzz_edid" -max_total_time="$seconds" -max_len=33000 -timeout=10 -report_slow_units=1 \
    -rss_limit_mb=4096 -print_final_stats=1 \
    "$out/corpus" "$out/seed"
