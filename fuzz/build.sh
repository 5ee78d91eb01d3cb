#!/bin/sh
# Builds the EDID fuzz target with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer.
# The EDID sources are compiled here with instrumentation; the rest of libglim (log, modelines)
# comes from the normal build, which must exist (build/lib/libglim.so).
#   fuzz/build.sh && fuzz/run.sh [seconds]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build/fuzz"
mkdir -p "$out"
flags="-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined"
flags="$flags -I$root/include -I$root/lib -I$root/build/include"
objs=""
for src in "$root"/lib/edid/*.cpp "$root"/fuzz/fuzz_edid.cpp; do
    obj="$out/$(basename "$src" .cpp).o"
    clang++ $flags -c "$src" -o "$obj"
    objs="$objs $obj"
done
clang++ $flags $objs -L"$root/build/lib" -Wl,-rpath,"$root/build/lib" -lglim -lfmt -o "$out/fuzz_edid"
echo "$out/fuzz_edid"
