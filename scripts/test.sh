#!/usr/bin/env bash
# Sets up a fresh machine and runs the whole test suite (optimised build).
# Usage: [JOBS=N] scripts/test.sh [ci|default]   (ci turns warnings into errors;
# JOBS: parallel build and test jobs, default all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
source scripts/jobs.sh
scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
status=0
ctest --preset "$preset" -j "$jobs" || status=$?

# Tests that need the third-party characters skip without them, saying so in their output:
# count the tests whose output says it, so a run without the data is not taken for a full one.
log="build/$preset/Testing/Temporary/LastTest.log"
if [ -f "$log" ]; then
  skipped="$(awk '/^[0-9]+\/[0-9]+ Testing: / { if (hit) n++; hit = 0 }
                  /no shared test data/       { hit = 1 }
                  END                         { if (hit) n++; print n + 0 }' "$log")"
  echo "test.sh: $skipped tests skipped for missing shared test data (-DQUORV_TESTDATA=DIR names its folder)"
fi
exit "$status"
