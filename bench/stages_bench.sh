#!/usr/bin/env bash
# Each stage of an export, in-process, on a generated character and its double: twice the
# vertices (30,000 and 60,000, one mesh of 128 bones) and a clip twice as long (80 s and 160 s,
# 16 bones). A ratio of at most 2.2 means the stage grows no faster than what was doubled.
#
#   bench/stages_bench.sh [STAGES_BENCH] [RUNS]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/bench/bin/stages_bench}
runs=${2:-11}
[ -x "$program" ] || { echo "stages_bench.sh: no stages_bench (cmake --preset bench && cmake --build --preset bench)" >&2; exit 1; }

work=$(mktemp -d /dev/shm/quorv-stages.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
make_character() { python3 "$root/bench/make_character.py" "$work/$1" "${@:2}"; }
make_character v30k.glb --vertices 30000
make_character v60k.glb --vertices 60000
make_character clip80.glb --vertices 2000 --bones 16 --seconds 80
make_character clip160.glb --vertices 2000 --bones 16 --seconds 160

"$program" --runs "$runs" "$work/v30k.glb" "$work/v60k.glb" "$work/clip80.glb" "$work/clip160.glb"
