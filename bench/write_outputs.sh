#!/usr/bin/env bash
# Writes every file quorv makes of a fixed set of scenes, so that two builds can be compared
# byte for byte (a change meant to be faster only must leave them all identical):
#
#   bench/write_outputs.sh QUORV_OLD old/ && bench/write_outputs.sh QUORV_NEW new/ && diff -rq old new
#
# The scenes: the examples, the generated characters of the benchmarks, every readable shared
# character (../shared/testdata, when present) and the glTF ones rewritten by gltfpack
# (default, -cc, -noq). Each is exported with --type both --clip all, once baked at 30 Hz and
# once with --source-keys; what quorv prints (and its exit status) is kept beside the files.
# QUORV_EXTRA_OPTIONS adds options to every baked export (for example "--key-error 0", which
# makes a build that reduces keys write the bytes of one that does not).
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
quorv=$(realpath "${1:?usage: write_outputs.sh QUORV OUTDIR}")
out=${2:?usage: write_outputs.sh QUORV OUTDIR}
data="$root/../shared/testdata"
mkdir -p "$out"
out=$(cd "$out" && pwd)
scenes="$out/.scenes"
mkdir -p "$scenes"

make_character() { python3 "$root/bench/make_character.py" "$scenes/$1" "${@:2}"; }
make_character big.gltf
make_character big.glb
make_character multi.glb --vertices 20000 --bones 40 --meshes 14 --clips 14 --seconds 3
make_character long.glb --vertices 2000 --bones 16 --seconds 80

list=("$root/examples/walker.glb" "$root/examples/two-bones.json" "$scenes"/*.gltf "$scenes"/*.glb)
if [ -d "$data" ]; then
    while IFS= read -r scene; do
        list+=("$scene")
        case $scene in
        *.gltf | *.glb)
            if command -v gltfpack >/dev/null; then
                stem=$(basename "${scene%.*}")
                for flags in "" "-cc" "-noq"; do
                    packed="$scenes/$stem.gltfpack${flags}.glb"
                    gltfpack -i "$scene" -o "$packed" $flags >/dev/null 2>&1 && list+=("$packed")
                done
            fi
            ;;
        esac
    done < <(find "$data" -path "$data/bad" -prune -o -type f \( -name '*.gltf' -o -name '*.glb' -o -name '*.fbx' \
        -o -name '*.dae' \) -print | sort)
fi

for scene in "${list[@]}"; do
    case $scene in
    "$data"/*) name=$(echo "${scene#"$data/"}" | tr '/' '_') ;;
    *) name=$(basename "$scene") ;;
    esac
    for mode in baked source; do
        dir="$out/$name.$mode"
        mkdir -p "$dir"
        extra=()
        [ $mode = source ] && extra=(--source-keys)
        # shellcheck disable=SC2206 # split into words on purpose
        [ $mode = baked ] && [ "${scene##*.}" != json ] && extra=(${QUORV_EXTRA_OPTIONS:-})
        [ "${scene##*.}" = json ] && args=() || args=(--clip all "${extra[@]}")
        (cd "$dir" && "$quorv" export "$scene" -o out.vn3 --type both "${args[@]}" >log.txt 2>&1
            status=$?
            # A scene without clips exports its rest pose instead.
            if grep -q "has no clips" log.txt; then
                "$quorv" export "$scene" -o out.vn3 --type both "${extra[@]}" >>log.txt 2>&1
                status=$?
            fi
            echo "exit $status" >>log.txt)
        [ "${scene##*.}" = json ] && break
    done
done
rm -rf "$scenes"
# The logs name the scenes by path: the folder given is not part of what is compared.
find "$out" -name log.txt -exec sed -i "s|$out|OUTDIR|g" {} +
echo "write_outputs: ${#list[@]} scenes into $out"
