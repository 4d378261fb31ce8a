#!/usr/bin/env bash
# Sets up a fresh machine, builds quorv and runs its demo.
# Usage: [JOBS=N] scripts/demo.sh [demo options]   (JOBS: parallel build jobs, default all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target quorv -j "$jobs"
exec build/default/bin/quorv demo "$@"
