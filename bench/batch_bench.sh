#!/usr/bin/env bash
# A batch (`quorv export SCENES... -d OUT -j N`) against `xargs -P N` running one
# `quorv export SCENE -o OUT/STEM.vn3` per scene, over 200 generated scenes, paired in one run.
#
#   bench/batch_bench.sh [QUORV] [RUNS] [JOBS...]
#
# Every command is started directly by bench/pairtime.py: RUNS turns (default 7) of the batch
# and the xargs run one after the other, each ratio (batch / xargs) the median of the ratios
# turn by turn, in (a) wall time, (b) wall time with both on one processor, (c) CPU time with
# every process counted (the exports, and xargs itself). The goal is at most 1.0 in (a) and (c):
# the batch is at least as fast and spends no more CPU. Each JOBS (default 4 and 8) gives two
# rows: the threads each side picks by itself (the batch shares the processors among its jobs;
# one export alone takes what it finds spare), and `--threads 1` on both sides, which leaves
# only the cost of running the processes. Every scene is exported with --type both; the output
# goes to tmpfs (/dev/shm). Set QUORV_BENCH_CPU to choose the processor of (b).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/quorvprogram.sh"
quorv=$(bench_quorv "${1:-}")
[ -x "$quorv" ] || { echo "batch_bench: no quorv program (build it, or pass its path)" >&2; exit 1; }
runs=${2:-7}
shift $(($# < 2 ? $# : 2))
jobs=("$@")
[ ${#jobs[@]} -gt 0 ] || jobs=(4 8)
for tool in xargs python3; do
    command -v $tool >/dev/null || { echo "batch_bench: no $tool" >&2; exit 1; }
done

work=$(mktemp -d /dev/shm/quorv-batch-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/scenes" "$work/out"
# Eight characters of different sizes, each under 25 names: 200 scenes.
sizes=("600 12 1" "1200 16 2" "2000 20 2" "3000 24 3" "800 30 4" "4000 16 1" "1500 40 2" "2500 24 5")
scenes=()
for k in "${!sizes[@]}"; do
    read -r vertices bones seconds <<<"${sizes[$k]}"
    python3 "$root/bench/make_character.py" "$work/character$k.glb" --vertices "$vertices" --bones "$bones" \
        --seconds "$seconds"
    for copy in $(seq 0 24); do
        scene=$work/scenes/c${k}_$copy.glb
        cp "$work/character$k.glb" "$scene"
        scenes+=("$scene")
    done
done
# What xargs reads: for each scene, the words after `quorv export`.
list=$work/xargs-list
: >"$list"
for scene in "${scenes[@]}"; do
    stem=$(basename "$scene" .glb)
    printf '%s\0-o\0%s\0--type\0both\0-q\0' "$scene" "$work/out/$stem.vn3" >>"$list"
done

echo "quorv: $quorv; ${#scenes[@]} scenes, --type both; $runs turns of each row, medians of the ratios turn by turn"
echo "(a) wall  (b) wall on one processor  (c) CPU, every process counted; [ms of the free runs]"
pin=${QUORV_BENCH_CPU:+--pin $QUORV_BENCH_CPU}
for n in "${jobs[@]}"; do
    for threads in "" 1; do
        extra=()
        [ -z "$threads" ] || extra=(--threads "$threads")
        label="-j $n${threads:+ --threads $threads} against xargs -P $n${threads:+ (--threads $threads)}"
        python3 "$root/bench/pairtime.py" --runs "$runs" $pin --label "$label" --goal 1=1.0:ac \
            -- "$quorv" export "${scenes[@]}" -d "$work/out" -j "$n" --type both -q "${extra[@]}" \
            ::: xargs -0 -a "$list" -n 6 -P "$n" "$quorv" export "${extra[@]}"
    done
done
