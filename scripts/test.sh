#!/usr/bin/env bash
# Sets up a fresh machine and runs the whole test suite (optimised build).
# Usage: scripts/test.sh [ci|default]   (ci turns warnings into errors)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)"
