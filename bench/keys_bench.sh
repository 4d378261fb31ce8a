#!/usr/bin/env bash
# What key reduction saves, and what it costs, on every shared character and the generated
# scenes: for each, every clip exported as animation files with every baked key
# (--key-error 0) and at the default, side by side:
#   - the animation files' bytes and bone keys at both, and their ratio;
#   - the worst error the reduction states (--verbose's note, in output units);
#   - the engine's lengths of the first clip at both (looping: the root's last key time;
#     one-shot: its second-to-last), which must not change;
#   - the paired time: both exports run in turn RUNS times, the ratio of the medians
#     (the reducer's own time included; it must not be above 1).
#
#   bench/keys_bench.sh [QUORV] [RUNS]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
quorv=$(realpath "${1:-$root/build/default/bin/quorv}")
runs=${2:-9}
data="$root/../shared/testdata"
[ -x "$quorv" ] || { echo "keys_bench: no quorv at $quorv" >&2; exit 1; }
work=$(mktemp -d /dev/shm/quorv-keys.XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
make_character() { python3 "$root/bench/make_character.py" "$work/$1" "${@:2}"; }
make_character big.glb
make_character multi.glb --vertices 20000 --bones 40 --meshes 14 --clips 14 --seconds 3
make_character long.glb --vertices 2000 --bones 16 --seconds 80

scenes=("$work/big.glb" "$work/multi.glb" "$work/long.glb")
if [ -d "$data" ]; then
    while IFS= read -r scene; do scenes+=("$scene"); done < <(find "$data" -path "$data/bad" -prune -o -type f \
        \( -name '*.gltf' -o -name '*.glb' -o -name '*.fbx' -o -name '*.dae' \) -print | sort)
fi

# The root's engine lengths (ms) of an animation file: looping and one-shot.
lengths() {
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
def chunk(at):
    size, ident, subs = struct.unpack_from("<IHH", data, at)
    return size, ident, subs
size, ident, subs = chunk(0)
if subs == 0:
    print("- -"); sys.exit()
bone = 8                        # the first chunk 8
keys = bone + 8                 # its chunk 7
count = struct.unpack_from("<i", data, keys + 8)[0]
t, times = 0, []
for k in range(count):
    d = struct.unpack_from("<f", data, keys + 12 + 36 * k)[0]
    t += int(struct.unpack("<f", struct.pack("<f", d * 1000.0))[0])
    times.append(t)
print(times[-1] if times else 0, times[-2] if len(times) > 1 else 0)
PY
}

# One scene at one key error into folder $3: prints "bytes keys worst".
export_at() {
    local scene=$1 error=$2 dir=$3
    mkdir -p "$dir"
    (cd "$dir" && "$quorv" export "$scene" -o out.vna --clip all --key-error "$error" --verbose >log.txt 2>&1) || true
    local bytes keys worst
    bytes=$(cat "$dir"/*.vna 2>/dev/null | wc -c || true)
    keys=$(grep -o '[0-9,]* keys)' "$dir/log.txt" | tr -d ', keys)' | awk '{ s += $1 } END { print s + 0 }' || true)
    worst=$(grep -o 'every vertex within [0-9.e+-]*' "$dir/log.txt" | awk '{ if ($4 > w) w = $4 } END { print w + 0 }' || true)
    echo "$bytes $keys $worst"
}

# The median wall time (ms) of each of two command lines, taken in turn.
paired() {
    local i line start end
    for ((i = 0; i < runs; i++)); do
        for line in "$1" "$2"; do
            start=$(date +%s%N)
            bash -c "$line" >/dev/null 2>&1 || true
            end=$(date +%s%N)
            echo "$line|$((end - start))"
        done
    done >"$work/times"
    for line in "$1" "$2"; do
        grep -F "$line|" "$work/times" | cut -d'|' -f2 | sort -n |
            awk '{ t[NR] = $1 } END { printf "%.2f ", t[int((NR + 1) / 2)] / 1e6 }'
    done
    echo
}

printf "%-58s %10s %10s %6s %7s %7s %10s %13s %13s %6s\n" scene "bytes@0" "bytes@def" ratio "keys@0" "keys@def" worst \
    "len@0" "len@def" time
total_ratio=0
count=0
for scene in "${scenes[@]}"; do
    name=${scene#"$data/"}
    name=${name#"$work/"}
    read -r b0 k0 _ < <(export_at "$scene" 0 "$work/full")
    read -r b1 k1 w1 < <(export_at "$scene" 0.05% "$work/reduced")
    [ "$b0" -gt 0 ] || { rm -rf "$work/full" "$work/reduced"; continue; }
    first=$(find "$work/full" -name '*.vna' | sort | head -1)
    l0=$(lengths "$first" | tr ' ' '/')
    l1=$(lengths "$work/reduced/$(basename "$first")" | tr ' ' '/')
    read -r t0 t1 < <(paired "cd '$work' && '$quorv' export '$scene' -o t0.vna --clip all --key-error 0" \
        "cd '$work' && '$quorv' export '$scene' -o t1.vna --clip all")
    ratio=$(awk -v a="$b0" -v b="$b1" 'BEGIN { printf "%.2f", a / b }')
    printf "%-58s %10s %10s %6s %7s %7s %10.3g %13s %13s %6s\n" "$name" "$b0" "$b1" "$ratio" "$k0" "$k1" "$w1" "$l0" "$l1" \
        "$(awk -v a="$t1" -v b="$t0" 'BEGIN { printf "%.2f", a / b }')"
    total_ratio=$(awk -v s="$total_ratio" -v r="$ratio" 'BEGIN { print s + r }')
    count=$((count + 1))
    rm -rf "$work/full" "$work/reduced" "$work"/t0* "$work"/t1*
done
awk -v s="$total_ratio" -v n="$count" 'BEGIN { printf "mean size ratio (key-error 0 / default) over %d scenes: %.2f\n", n, s / n }'
# gltfpack's own file of the same character, and the part of it its animations take: the
# bytes of the buffer views their samplers read.
for scene in "$data/raylib/greenman/greenman.glb" "$data/khronos/CesiumMan/CesiumMan.gltf"; do
    [ -f "$scene" ] && command -v gltfpack >/dev/null || continue
    gltfpack -i "$scene" -o "$work/packed.glb" >/dev/null 2>&1
    python3 - "$work/packed.glb" "$(basename "$scene")" <<'PY'
import json, struct, sys
data = open(sys.argv[1], "rb").read()
length = struct.unpack_from("<I", data, 12)[0]
doc = json.loads(data[20:20 + length])
views = set()
for animation in doc.get("animations", []):
    for sampler in animation["samplers"]:
        for accessor in (sampler["input"], sampler["output"]):
            views.add(doc["accessors"][accessor]["bufferView"])
motion = sum(doc["bufferViews"][v]["byteLength"] for v in views)
print(f"{sys.argv[2]}: gltfpack -i X -o Y.glb writes {len(data)} bytes, {motion} of them its animations' data")
PY
done
echo "time: the default's median wall time over --key-error 0's, $runs paired runs each"
