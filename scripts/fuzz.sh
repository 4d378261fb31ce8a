#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for the given number of seconds on its seed corpus.
# Usage: [JOBS=N] scripts/fuzz.sh [SECONDS]   (JOBS: parallel build jobs, default all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
source scripts/jobs.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzzers -j "$jobs"
shopt -s nullglob
for target in build/fuzz/bin/fuzz_*; do
  name="$(basename "$target")"
  corpus="$(mktemp -d)"
  seeds="fuzz/seeds/${name#fuzz_}"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  echo "fuzz: $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -print_final_stats=1 "$corpus" 2>&1 | tail -n 12
  rm -rf "$corpus"
done
