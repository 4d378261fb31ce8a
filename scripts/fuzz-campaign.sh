#!/usr/bin/env bash
# A fuzz campaign outside CI: each target that reads scenes or written files runs for SECONDS
# (default 600, ten minutes) on a core of its own, from its seeds (fuzz/make_edge_seeds.py
# adds deep and huge-count documents) with its dictionary, and the campaign ends with a table
# of the executions, the findings and the peak memory of each target.
# Usage: [TARGETS="jsonscene gltfreader animfile fbxrecords"] [CORPUS=DIR] scripts/fuzz-campaign.sh [SECONDS]
#   CORPUS: keep each target's corpus and findings in DIR/NAME (default a temporary folder,
#   removed afterwards unless something was found).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
targets="${TARGETS:-jsonscene gltfreader animfile fbxrecords writtenfile}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzzers -j 4 >/dev/null
keep="${CORPUS:-}"
base="${keep:-$(mktemp -d)}"
for short in $targets; do
  dir="$base/$short"
  mkdir -p "$dir/corpus" "$dir/findings"
  [ -d "fuzz/seeds/$short" ] && cp -r "fuzz/seeds/$short"/. "$dir/corpus"/
  dictionary="fuzz/dictionaries/$short.dict"
  (
    "build/fuzz/bin/fuzz_$short" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$dir/findings/" $([ -f "$dictionary" ] && echo "-dict=$dictionary") "$dir/corpus" \
      >"$dir/log" 2>&1 || true
  ) &
done
wait
printf '%-12s %8s %14s %9s %12s\n' target seconds executions findings peak_rss_mb
found=0
for short in $targets; do
  dir="$base/$short"
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log" | grep -o '[0-9]*$' || echo '?')"
  rss="$(grep -o 'stat::peak_rss_mb: *[0-9]*' "$dir/log" | grep -o '[0-9]*$' || echo '?')"
  findings="$(find "$dir/findings" -type f | wc -l)"
  found=$((found + findings))
  printf '%-12s %8s %14s %9s %12s\n' "$short" "$seconds" "$runs" "$findings" "$rss"
done
if [ "$found" -gt 0 ]; then
  echo "findings kept in $base/*/findings"
  exit 1
fi
[ -n "$keep" ] || rm -rf "$base"
