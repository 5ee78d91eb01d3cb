#!/bin/sh
# Builds the libFuzzer targets (fuzz_<name>.cpp) in build-fuzz/ with clang, the fuzzer's
# coverage, AddressSanitizer and UndefinedBehaviorSanitizer over the whole library.
#   fuzz/build.sh [target...] && fuzz/run.sh <target> [seconds]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-fuzz"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DGLIM_FUZZ=ON -DGLIM_BUILD_TESTS=OFF -DGLIM_BUILD_BENCHMARKS=OFF >/dev/null
if [ $# -gt 0 ]; then
    cmake --build "$out" -j"${JOBS:-3}" --target "$@"
else
    cmake --build "$out" -j"${JOBS:-3}"
fi
ls "$out"/bin/fuzz_*
