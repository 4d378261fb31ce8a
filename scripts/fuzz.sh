#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for the given number of seconds on its seed corpus.
# Usage: [JOBS=N] [TARGETS="textdb prefs"] [RUNS=N] [CORPUS=DIR] scripts/fuzz.sh [SECONDS]
#   JOBS: parallel build jobs (default all cores); TARGETS: the targets to run (default all);
#   RUNS: stop a target after this many runs (default: only the time limit);
#   CORPUS: keep each target's corpus in DIR/NAME and go on from it next time (default: a
#   fresh one from the seeds, removed afterwards). A campaign outside CI, one core a target:
#   CORPUS=/tmp/quorv-corpus RUNS=10000000 TARGETS=jsonscene scripts/fuzz.sh 3600
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
source scripts/jobs.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzzers -j "$jobs"
shopt -s nullglob
for target in build/fuzz/bin/fuzz_*; do
  name="$(basename "$target")"
  short="${name#fuzz_}"
  if [ -n "${TARGETS:-}" ] && [[ " $TARGETS " != *" $short "* ]]; then
    continue
  fi
  if [ -n "${CORPUS:-}" ]; then
    corpus="$CORPUS/$short"
    mkdir -p "$corpus"
  else
    corpus="$(mktemp -d)"
  fi
  seeds="fuzz/seeds/$short"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  # The glTF reader also starts from the shared characters where they are, cut to 16 KB.
  if [ "$name" = fuzz_gltfreader ] && [ -d ../shared/testdata ]; then
    find ../shared/testdata -name '*.gltf' -o -name '*.glb' | while read -r file; do
      head -c 16384 "$file" >"$corpus/shared-$(basename "$file")"
    done
  fi
  # The FBX records reader starts from the shared FBX files, cut to 16 KB the same way.
  if [ "$name" = fuzz_fbxrecords ] && [ -d ../shared/testdata ]; then
    find ../shared/testdata -name '*.fbx' | while read -r file; do
      head -c 16384 "$file" >"$corpus/shared-$(basename "$file")"
    done
  fi
  # A dictionary of the format's tokens lets mutations build structure (deep chains, counts).
  dictionary="fuzz/dictionaries/$short.dict"
  echo "fuzz: $name for ${seconds}s${RUNS:+ or $RUNS runs}"
  "$target" -max_total_time="$seconds" ${RUNS:+-runs="$RUNS"} -print_final_stats=1 \
    $([ -f "$dictionary" ] && echo "-dict=$dictionary") "$corpus" 2>&1 | tail -n 12
  [ -n "${CORPUS:-}" ] || rm -rf "$corpus"
done
