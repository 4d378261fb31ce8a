#!/usr/bin/env bash
# quorv against its peers on the same files, paired in one run.
#
#   bench/peers_bench.sh [QUORV] [RUNS] [BEFORE]
#
# With BEFORE (another build's quorv, say the one before a change), every row also times it on
# the same file in the same turns, as the peer "before": a change's effect, paired in one run.
# Every command is started directly, with no shell in between, by bench/pairtime.py: RUNS turns
# (default 21) of the row's commands one after the other, and each ratio is the median of the
# ratios turn by turn, in three measures: (a) wall time, (b) wall time with every command on one
# processor, (c) CPU time with every process the command started counted (the reader's child
# included). Each row says how many processes and threads the commands start ("1+3t": one
# child, three threads) and prints its goal beside the figures. The peers:
#   - `gltfpack -i SCENE -o OUT.glb` (Debian's gltfpack: reads glTF, optimises, writes it back);
#   - `assimp info SCENE` (Assimp's own tool: what reading the scene costs through Assimp);
#   - quorv itself: `--threads 1` against the default threads (what the threads cost in CPU),
#     and `info` against the export of the same file.
# Generated characters (bench/make_character.py) and the shared third-party ones are used;
# every output goes to tmpfs (/dev/shm), since gltfpack does not fsync its output. The fixed
# floor is `quorv --version` against `gltfpack -v`. Set QUORV_BENCH_CPU to choose the processor
# of (b) (default: the last one this shell may use).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/quorvprogram.sh"
quorv=$(bench_quorv "${1:-}")
runs=${2:-21}
before=${3:-}
[ -z "$before" ] || [ -x "$before" ] || { echo "peers_bench: no quorv at $before" >&2; exit 1; }
data="$root/../shared/testdata"
[ -x "$quorv" ] || { echo "peers_bench: no quorv program (build it, or pass its path)" >&2; exit 1; }
for tool in gltfpack assimp python3; do
    command -v $tool >/dev/null || { echo "peers_bench: no $tool (scripts/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d /dev/shm/quorv-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
make_character() { python3 "$root/bench/make_character.py" "$work/$1" "${@:2}"; }
make_character big.gltf
make_character big.glb
make_character multi.glb --vertices 20000 --bones 40 --meshes 14 --clips 14 --seconds 3
make_character long.glb --vertices 2000 --bones 16 --seconds 80

pin=${QUORV_BENCH_CPU:+--pin $QUORV_BENCH_CPU}
out="$work/out"

# row LABEL GOAL... -- QUORV_ARGS ::: PEER ARGS ::: ...: GOAL is N=LIMIT:MEASURES for the N-th peer.
row() {
    local label=$1 goals=() ours=()
    shift
    while [ "$1" != "--" ]; do goals+=(--goal "$1"); shift; done
    shift
    while [ $# -gt 0 ] && [ "$1" != ":::" ]; do ours+=("$1"); shift; done
    local extra=()
    [ -z "$before" ] || extra=(--before -- "$quorv" "${ours[@]}" "$@" ::: "$before" "${ours[@]}")
    [ -n "$before" ] || extra=(-- "$quorv" "${ours[@]}" "$@")
    python3 "$root/bench/pairtime.py" --runs "$runs" $pin --label "$label" "${goals[@]}" "${extra[@]}"
}

echo "quorv: $quorv${before:+ (before: $before)}; $runs turns of each row, medians of the ratios turn by turn"
echo "(a) wall  (b) wall on one processor  (c) CPU, every process counted; [ms of the free runs]"
row "floor: quorv --version" 1=1.2:abc -- --version ::: gltfpack -v
for scene in "$work/big.gltf" "$work/big.glb" "$data/khronos/CesiumMan/CesiumMan.gltf" "$work/multi.glb"; do
    [ -f "$scene" ] || continue
    name=$(basename "$scene")
    goal=1.0
    [ "$name" != CesiumMan.gltf ] || goal=0.5
    row "$name: export (mesh)" 1=$goal:abc 2=1.0:abc 3=1.15:c -- export "$scene" -o "$out.vn3" \
        ::: gltfpack -i "$scene" -o "$out.glb" ::: assimp info "$scene" \
        ::: "$quorv" export "$scene" -o "$out.vn3" --threads 1
    row "$name: export --type animation" 1=1.0:abc 2=1.0:abc 3=1.15:c -- export "$scene" -o "$out.vn3" --type animation \
        ::: gltfpack -i "$scene" -o "$out.glb" ::: assimp info "$scene" \
        ::: "$quorv" export "$scene" -o "$out.vn3" --type animation --threads 1
done
# The floor of a .glb read (bench/glbfloor.cpp: map, parse the JSON with simdjson, read every
# data byte once) against the mesh export of the same file, and the export's stages in-process
# (the bench build's stages_bench, when built: cmake --preset bench) beside it.
if command -v c++ >/dev/null && c++ -O2 -o "$work/glbfloor" "$root/bench/glbfloor.cpp" -lsimdjson 2>/dev/null; then
    row "big.glb: export (mesh) against the read's floor" 1=6.0:abc -- export "$work/big.glb" -o "$out.vn3" \
        ::: "$work/glbfloor" "$work/big.glb"
    stages=$root/build/bench/bin/stages_bench
    if [ -x "$stages" ]; then
        echo "    the export's stages in-process (medians of $runs runs; the floor's whole process beside them):"
        "$stages" --runs "$runs" "$work/big.glb" "$work/big.glb" | awk 'NR > 1 { printf "      %-8s %9s ms\n", $1, $2 }'
    else
        echo "    (no stages_bench: cmake --preset bench && cmake --build --preset bench, for the stages)"
    fi
fi
row "big.glb: info (goal: cheaper than the export)" 1=1.0:abc -- info "$work/big.glb" \
    ::: "$quorv" export "$work/big.glb" -o "$out.vn3"
# Until keys are reduced, every export keeps every key: the goal is the one for no reduction.
row "long.glb (80 s clip): export --type animation" 1=1.5:b 2=1.0:a 3=1.15:c \
    -- export "$work/long.glb" -o "$out.vn3" --type animation \
    ::: gltfpack -i "$work/long.glb" -o "$out.glb" ::: assimp info "$work/long.glb" \
    ::: "$quorv" export "$work/long.glb" -o "$out.vn3" --type animation --threads 1
for scene in "$data/ozz/pab/skeleton.fbx" "$data/ozz/pab/skeleton.dae" "$data/assimp/fbx/animation_with_skeleton.fbx"; do
    [ -f "$scene" ] || continue
    name=$(basename "$scene")
    # A motion library (a skeleton and its clips, no mesh) is not exported alone: what reading
    # it costs is timed by `info`, which reads it as an export does.
    if ! "$quorv" export "$scene" -o "$out.vn3" >/dev/null 2>&1; then
        row "$name: info (a motion file, not exported alone)" 1=1.05:abc -- info "$scene" ::: assimp info "$scene"
        continue
    fi
    row "$name: export (mesh)" 1=1.05:abc 2=1.15:c -- export "$scene" -o "$out.vn3" \
        ::: assimp info "$scene" ::: "$quorv" export "$scene" -o "$out.vn3" --threads 1
    row "$name: export --type animation" 1=1.05:abc 2=1.15:c -- export "$scene" -o "$out.vn3" --type animation \
        ::: assimp info "$scene" ::: "$quorv" export "$scene" -o "$out.vn3" --type animation --threads 1
done
