#!/usr/bin/env bash
# Installs the dependencies, builds everything (tests and benchmarks included) and runs
# every test through ctest. Prints how long the build and the tests took.
set -euo pipefail
source "$(dirname "$0")/env.sh"

bash "$ROOT/scripts/install-deps.sh"

start=$(date +%s)
configure -DGLIM_BUILD_TESTS=ON -DGLIM_BUILD_BENCHMARKS=ON "$@"
cmake --build "$BUILD_DIR" -j "$JOBS"
built=$(date +%s)
echo "Build took $((built - start)) s"

export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" || status=$?
done_at=$(date +%s)
echo "Tests took $((done_at - built)) s"
exit $status
