#!/usr/bin/env bash
# Sets up a fresh machine and runs the whole test suite (optimised build).
# Usage: [JOBS=N] scripts/test.sh [ci|default] [--with-blender]   (ci turns warnings into errors;
# --with-blender installs Blender for the add-on's tests first; JOBS: parallel build and test
# jobs, default all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=default
deps=()
for word in "$@"; do
  case "$word" in
    --with-blender) deps+=(--with-blender) ;;
    *) preset="$word" ;;
  esac
done
source scripts/jobs.sh
scripts/install-deps.sh "${deps[@]}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
status=0
ctest --preset "$preset" -j "$jobs" || status=$?

# Tests that need the third-party characters skip without them, saying so in their output:
# count the tests whose output says it, so a run without the data is not taken for a full one.
log="build/$preset/Testing/Temporary/LastTest.log"
# skipped_for TEXT: the tests whose output says TEXT.
skipped_for() {
  awk -v text="$1" '/^[0-9]+\/[0-9]+ Testing: / { if (hit) n++; hit = 0 }
                    index($0, text)             { hit = 1 }
                    END                         { if (hit) n++; print n + 0 }' "$log"
}
if [ -f "$log" ]; then
  echo "test.sh: $(skipped_for "no shared test data") tests skipped for missing shared test data (-DQUORV_TESTDATA=DIR names its folder)"
  echo "test.sh: $(skipped_for "no blender:") tests skipped for want of Blender (scripts/test.sh --with-blender installs it)"
fi
exit "$status"
