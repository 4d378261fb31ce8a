#!/usr/bin/env bash
# quorv against its peers on the same files, paired in one run.
#
#   bench/peers_bench.sh [QUORV] [RUNS] [BEFORE]
#
# With BEFORE (another build's quorv, say the one before a change), every row also times it on
# the same file in the same turns, as the peer "before": a change's effect, paired in one run.
# For every scene, each command runs RUNS times (default 15), the commands taken in turn so
# that the machine's load falls on all of them alike; the table gives each command's median
# wall time and the ratio of quorv's medians to each peer's:
#   - `gltfpack -i SCENE -o OUT.glb` (Debian's gltfpack: reads glTF, optimises, writes it back);
#   - `assimp info SCENE` (Assimp's own tool: what reading the scene costs through Assimp).
# Generated characters (bench/make_character.py) and the shared third-party ones are used;
# every output goes to tmpfs (/dev/shm), since gltfpack does not fsync its output. The fixed
# floor is `quorv --version` against `gltfpack -v`.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
quorv=${1:-}
if [ -z "$quorv" ]; then
    for candidate in "$root/build/bench/bin/quorv" "$root/build/default/bin/quorv"; do
        [ -x "$candidate" ] && { quorv=$candidate; break; }
    done
fi
runs=${2:-15}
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

# The median wall time, in milliseconds, of each command line given (one per argument),
# the lines run in turn RUNS times after one warm-up run each.
medians() {
    local n=$# i c start end
    for c in "$@"; do bash -c "$c" >/dev/null 2>&1 || { echo "peers_bench: failed: $c" >&2; exit 1; }; done
    for ((i = 0; i < runs; i++)); do
        c=0
        for line in "$@"; do
            start=$(date +%s%N)
            bash -c "$line" >/dev/null 2>&1
            end=$(date +%s%N)
            echo "$c $((end - start))"
            c=$((c + 1))
        done
    done >"$work/times"
    for ((c = 0; c < n; c++)); do
        awk -v c=$c '$1 == c { print $2 }' "$work/times" | sort -n |
            awk '{ t[NR] = $1 } END { printf "%.2f\n", (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2) / 1e6 }'
    done
}

row() { # label, quorv command, peer commands...
    local label=$1 ours=$2
    shift 2
    # The same command line with the other build's program, taken as one more peer.
    [ -z "$before" ] || set -- "$@" "${ours/"'$quorv'"/"'$before'"}"
    local times
    mapfile -t times < <(medians "$ours" "$@")
    printf "%-44s %8s ms" "$label" "${times[0]}"
    local i=1
    for peer in "$@"; do
        local name=${peer%% *}
        [ -n "$before" ] && [ "$name" = "'$before'" ] && name=before
        printf " | %-9s %8s ms  ratio %5s" "$name" "${times[$i]}" \
            "$(awk -v a="${times[0]}" -v b="${times[$i]}" 'BEGIN { printf "%.2f", a / b }')"
        i=$((i + 1))
    done
    printf "\n"
}

out="$work/out"
export_mesh() { echo "'$quorv' export '$1' -o '$out.vn3'"; }
export_anim() { echo "'$quorv' export '$1' -o '$out.vn3' --type animation"; }
gltfpack_of() { echo "gltfpack -i '$1' -o '$out.glb'"; }
assimp_of() { echo "assimp info '$1'"; }

echo "quorv: $quorv${before:+ (before: $before)}; $runs runs of each command, medians"
row "floor: quorv --version / gltfpack -v" "'$quorv' --version" "gltfpack -v"
for scene in "$work/big.gltf" "$work/big.glb" "$data/khronos/CesiumMan/CesiumMan.gltf" "$work/multi.glb"; do
    [ -f "$scene" ] || continue
    name=$(basename "$scene")
    row "$name: export (mesh)" "$(export_mesh "$scene")" "$(gltfpack_of "$scene")" "$(assimp_of "$scene")"
    row "$name: export --type animation" "$(export_anim "$scene")" "$(gltfpack_of "$scene")" "$(assimp_of "$scene")"
done
row "long.glb (80 s clip): export --type animation" "$(export_anim "$work/long.glb")" "$(gltfpack_of "$work/long.glb")"
for scene in "$data/ozz/pab/skeleton.fbx" "$data/ozz/pab/skeleton.dae" "$data/assimp/fbx/animation_with_skeleton.fbx"; do
    [ -f "$scene" ] || continue
    name=$(basename "$scene")
    row "$name: export (mesh)" "$(export_mesh "$scene")" "$(assimp_of "$scene")"
    row "$name: export --type animation" "$(export_anim "$scene")" "$(assimp_of "$scene")"
done
