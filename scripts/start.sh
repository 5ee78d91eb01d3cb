#!/usr/bin/env bash
# Installs the dependencies, builds the deliverables and starts the desktop program.
set -euo pipefail
source "$(dirname "$0")/env.sh"

bash "$ROOT/scripts/install-deps.sh"
configure -DGLIM_BUILD_TESTS=OFF -DGLIM_BUILD_BENCHMARKS=OFF "$@"
cmake --build "$BUILD_DIR" -j "$JOBS"

PROGRAM="$BUILD_DIR/bin/Vantorix Vree ZRV"
if [ -x "$PROGRAM" ]; then
  exec "$PROGRAM"
fi
echo "Built libglim and libVantorixFramework ($BUILD_DIR/lib). The desktop program is not built yet."
