#!/bin/sh
# The command line on a real character against Assimp's own tool reading the same file.
#
#   bench/realassets_bench.sh [QUORV] [SCENE] [RUNS]
#
# QUORV: the quorv program (default: build/bench/bin/quorv, else build/default/bin/quorv);
# SCENE: default the largest skinned character of the shared test data, ozz's skeleton.fbx
# (1.7 MB); RUNS: runs of each command (default 20), taken in turn so that the machine's load
# falls on all of them alike. Prints, per command, the fastest and the median wall time, then
# the ratio of each export to `assimp info` (Debian's assimp-utils) and our share on top of
# the import: `quorv info` reads the scene exactly as an export does (Assimp's read and our
# import) without loading the exporter, so an export's time over it is the module's load,
# DoExport and the file written.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/quorvprogram.sh"
quorv=$(bench_quorv "${1:-}")
scene=${2:-$root/../shared/testdata/ozz/pab/skeleton.fbx}
runs=${3:-20}

if [ -z "$quorv" ] || [ ! -x "$quorv" ]; then
    echo "realassets_bench: no quorv program (build it, or pass its path)" >&2
    exit 1
fi
if ! command -v assimp >/dev/null 2>&1; then
    echo "realassets_bench: no assimp program (apt-get install assimp-utils)" >&2
    exit 1
fi
if [ ! -f "$scene" ]; then
    echo "realassets_bench: no scene at $scene" >&2
    exit 1
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT INT TERM

# One run of command number $1; its output is not part of the measure.
run() {
    case $1 in
    0) assimp info "$scene" ;;
    1) "$quorv" info "$scene" ;;
    2) "$quorv" export "$scene" -o "$out/character.vn3" ;;
    3) "$quorv" export "$scene" -o "$out/character.vn3" --type animation ;;
    esac >/dev/null 2>&1
}

# Every command once first, so that the file and the programs are in the page cache.
for c in 0 1 2 3; do
    if ! run $c; then
        echo "realassets_bench: command $c failed on $scene" >&2
        exit 1
    fi
done

i=0
while [ $i -lt "$runs" ]; do
    for c in 0 1 2 3; do
        start=$(date +%s%N)
        run $c
        end=$(date +%s%N)
        echo "$c $((end - start))"
    done
    i=$((i + 1))
done >"$out/times"

echo "scene: $scene ($(wc -c <"$scene") bytes), $runs runs each"
# Per command: fastest and median, in nanoseconds.
for c in 0 1 2 3; do
    awk -v c=$c '$1 == c { print $2 }' "$out/times" | sort -n |
        awk -v c=$c '{ t[NR] = $1 } END { print c, t[1], (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2) }'
done | awk '
    { low[$1] = $2; mid[$1] = $3 }
    END {
        name[0] = "assimp info"; name[1] = "quorv info (import)"
        name[2] = "quorv export (mesh)"; name[3] = "quorv export --type animation"
        for (c = 0; c < 4; c++)
            printf "%-30s fastest %7.1f ms   median %7.1f ms\n", name[c], low[c] / 1e6, mid[c] / 1e6
        for (c = 2; c < 4; c++) {
            printf "%s / assimp info: %.2f (medians), %.2f (fastest)\n", name[c], mid[c] / mid[0], low[c] / low[0]
            ours = mid[c] - mid[1]
            printf "  on top of the import (medians): %.1f ms of %.1f ms (%.0f%%)\n", ours / 1e6, mid[c] / 1e6,
                   100 * ours / mid[c]
        }
    }'
