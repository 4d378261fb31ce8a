#!/bin/sh
# `quorv export` against Assimp's own tool reading the same file, over several characters,
# in one run: paired medians, output on tmpfs.
#
#   bench/import_bench.sh [QUORV] [RUNS] [SCENE...]
#
# QUORV: the quorv program (default: build/bench/bin/quorv, else build/default/bin/quorv);
# RUNS: runs of each command (default 15); SCENE: default ozz's skeleton.fbx and skeleton.dae
# and Khronos' CesiumMan.gltf from the shared test data. With QUORV_BEFORE naming another
# quorv (an earlier build), its exports are timed in the same rounds, so that the two builds
# compare on the same machine load. Every round takes the commands in turn (`assimp info`,
# the mesh export, the animation export, and the earlier build's two), so the machine's load
# falls on all alike; each ratio is of medians over the rounds. Output goes to /dev/shm where
# it exists (the disk's write and sync are not the import's cost).
#
# The in-process split (read, present, DoExport) is realassets_bench's:
#   QUORV_BENCH_SCENE=SCENE build/bench/bin/realassets_bench
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/quorvprogram.sh"
quorv=$(bench_quorv "${1:-}")
runs=${2:-15}
[ $# -gt 2 ] && shift 2 || set --
data=$root/../shared/testdata
[ $# -gt 0 ] || set -- "$data/ozz/pab/skeleton.fbx" "$data/ozz/pab/skeleton.dae" "$data/khronos/CesiumMan/CesiumMan.gltf"
before=${QUORV_BEFORE:-}

if [ -z "$quorv" ] || [ ! -x "$quorv" ]; then
    echo "import_bench: no quorv program (build it, or pass its path)" >&2
    exit 1
fi
if [ -n "$before" ] && [ ! -x "$before" ]; then
    echo "import_bench: QUORV_BEFORE=$before is not a program" >&2
    exit 1
fi
if ! command -v assimp >/dev/null 2>&1; then
    echo "import_bench: no assimp program (apt-get install assimp-utils)" >&2
    exit 1
fi

base=/dev/shm
[ -d "$base" ] || base=${TMPDIR:-/tmp}
out=$(mktemp -d "$base/quorv-import-bench.XXXXXX")
trap 'rm -rf "$out"' EXIT INT TERM

commands="0 1 2"
[ -n "$before" ] && commands="0 1 2 3 4"

# One run of command $1 on scene $2; its output is not part of the measure.
run() {
    case $1 in
    0) assimp info "$2" ;;
    1) "$quorv" export "$2" -o "$out/character.vn3" ;;
    2) "$quorv" export "$2" -o "$out/character.vn3" --type animation ;;
    3) "$before" export "$2" -o "$out/before.vn3" ;;
    4) "$before" export "$2" -o "$out/before.vn3" --type animation ;;
    esac >/dev/null 2>&1
}

median() {
    sort -n | awk '{ t[NR] = $1 } END { print (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2) }'
}

for scene in "$@"; do
    if [ ! -f "$scene" ]; then
        echo "import_bench: no scene at $scene (skipped)" >&2
        continue
    fi
    # Every command once first, so that the file and the programs are in the page cache.
    for c in $commands; do
        if ! run "$c" "$scene"; then
            echo "import_bench: command $c failed on $scene" >&2
            exit 1
        fi
    done
    i=0
    while [ "$i" -lt "$runs" ]; do
        for c in $commands; do
            start=$(date +%s%N)
            run "$c" "$scene"
            end=$(date +%s%N)
            echo "$c $((end - start))"
        done
        i=$((i + 1))
    done >"$out/times"

    echo "$(basename "$scene") ($(wc -c <"$scene") bytes), $runs rounds, output in $base"
    for c in $commands; do
        printf '%s %s\n' "$c" "$(awk -v c="$c" '$1 == c { print $2 }' "$out/times" | median)"
    done | awk '
        { mid[$1] = $2; n = NR }
        END {
            name[0] = "assimp info"; name[1] = "quorv export (mesh)"; name[2] = "quorv export --type animation"
            name[3] = "before: export (mesh)"; name[4] = "before: export --type animation"
            for (c = 0; c < n; c++) {
                printf "  %-32s median %7.1f ms", name[c], mid[c] / 1e6
                if (c)
                    printf "   / assimp info %.2f", mid[c] / mid[0]
                printf "\n"
            }
            if (n > 3)
                printf "  after / before (medians): mesh %.2f, animation %.2f\n", mid[1] / mid[3], mid[2] / mid[4]
        }'
done
