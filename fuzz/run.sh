#!/bin/sh
# Runs one fuzz target for the given number of seconds (default 600):
#   fuzz/run.sh <name> [seconds]      (name as in fuzz_<name>.cpp; build first with build.sh)
# Seeds: fuzz/seeds/<name>/, the recorded regression inputs tests/fuzz/data/<name>/ and, for
# some targets, the public test data. New inputs go to build-fuzz/run/<name>/corpus, crashes
# and slow inputs to build-fuzz/run/<name>/findings; copy what must be kept into
# tests/fuzz/data/<name>/ (the test program test_fuzz replays them).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
name=${1:?usage: fuzz/run.sh <name> [seconds]}
seconds=${2:-600}
binary="$root/build-fuzz/bin/fuzz_$name"
out="$root/build-fuzz/run/$name"
data="$root/testdata"
mkdir -p "$out/corpus" "$out/seed" "$out/findings"
maxlen=16384
case "$name" in
edid)
    maxlen=33000
    # Every test EDID in all three forms (raw, checksums fixed, hexadecimal text).
    [ -n "$(ls "$out/seed")" ] || for f in "$data"/edid/*.bin; do
        base=$(basename "$f" .bin | tr -c 'A-Za-z0-9_\n' '_')
        { printf '\000'; cat "$f"; } > "$out/seed/$base.raw"
        { printf '\001'; cat "$f"; } > "$out/seed/$base.fix"
        { printf '\002'; xxd -p "$f" | tr -d '\n'; } > "$out/seed/$base.hex"
    done
    # And long seeds: each test EDID's extension blocks repeated up to 31 extensions (4 KiB),
    # and the first one's up to the 255 an EDID can name (32 KiB). Decoding 32 KiB takes a
    # hundred times as long under the sanitizers: a seed of that size for every test EDID kept
    # the target at a few runs a second.
    [ -n "$(ls "$out/seed" | grep long)" ] || python3 - "$data/edid" "$out/seed" <<'PY'
import os, sys
src, dst = sys.argv[1], sys.argv[2]
first = True
for f in sorted(os.listdir(src)):
    d = open(os.path.join(src, f), 'rb').read()
    if len(d) < 256:
        continue
    ext = d[128:]
    name = ''.join(c if c.isalnum() else '_' for c in f)
    for count in ((31, 255) if first else (31,)):
        data = bytearray(d[:128] + (ext * count)[:count * 128])
        data[126] = count
        open(os.path.join(dst, '%s.long%d' % (name, count)), 'wb').write(b'\x01' + bytes(data))
    first = False
PY
    ;;
edid_file)
    maxlen=33000
    # Every test EDID as the file it is, as an EDID's bytes written in a text style, and as a
    # text file of its hexadecimal pairs.
    [ -n "$(ls "$out/seed")" ] || for f in "$data"/edid/*.bin; do
        base=$(basename "$f" .bin | tr -c 'A-Za-z0-9_\n' '_')
        { printf '\000'; cat "$f"; } > "$out/seed/$base.file"
        { printf '\045'; cat "$f"; } > "$out/seed/$base.styled"
        { printf '\000'; xxd -p -c 16 "$f"; } > "$out/seed/$base.text"
    done
    ;;
json)
    cp -n "$data"/json-parsing/*.json "$out/seed/"
    ;;
patch_line)
    # Every patch of the public JSON Patch cases, one compact line each.
    [ -n "$(ls "$out/seed")" ] || python3 - "$data/json-patch" "$out/seed" <<'PY'
import json, os, sys
src, dst = sys.argv[1], sys.argv[2]
n = 0
for f in ("tests.json", "rfc6902_examples.json"):
    for case in json.load(open(os.path.join(src, f))):
        if "patch" in case:
            open(os.path.join(dst, "case%d" % n), "w").write(json.dumps(case["patch"]))
            n += 1
PY
    ;;
esac
# Leaks that Debian's libraries keep to the end (tests/lsan.supp says which) are not ours.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp print_suppressions=0${LSAN_OPTIONS:+ $LSAN_OPTIONS}"
seeds="$out/seed"
for dir in "$root/fuzz/seeds/$name" "$root/tests/fuzz/data/$name"; do
    [ -d "$dir" ] && seeds="$seeds $dir"
done
cd "$out/findings"
"$binary" -max_total_time="$seconds" -max_len="$maxlen" -timeout=10 -report_slow_units=2 \
    -rss_limit_mb=2048 -print_final_stats=1 "$out/corpus" $seeds
