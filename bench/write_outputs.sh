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
# Then every option set the tests use, on a few scenes each (options/), the damaged shared files
# (bad/: the error and that nothing is written), a batch, the motion-file route (--skeleton), the
# demo, and what inspect, check, info --json and preview make of the results (tools/).
# QUORV_EXTRA_OPTIONS adds options to every export and info of a glTF, FBX or COLLADA scene that
# bakes its clip (not with --source-keys, not the batch, which holds a JSON scene): for example
# "--key-error 0", which makes a build that reduces keys write the bytes of one that does not.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
quorv=$(realpath "${1:?usage: write_outputs.sh QUORV OUTDIR}")
out=${2:?usage: write_outputs.sh QUORV OUTDIR}
data=$(realpath -m "$root/../shared/testdata")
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
# run DIR COMMAND...: runs quorv COMMAND in OUTDIR/DIR, keeping what it prints and its status.
run() {
    local dir="$out/$1"
    shift
    mkdir -p "$dir"
    # shellcheck disable=SC2206 # split into words on purpose
    local extra=(${QUORV_EXTRA_OPTIONS:-})
    # Only an export or info of a scene that bakes its clip takes them (SCENE is the word after).
    { [ "$1" = export ] || [ "$1" = info ]; } && [ "${2##*.}" != json ] && [[ " $* " != *" --source-keys "* ]] ||
        extra=()
    (cd "$dir" && "$quorv" "$@" "${extra[@]}" >>log.txt 2>&1
        echo "exit $? from: $*" >>log.txt)
}
shared() { [ -f "$data/$1" ] && echo "$data/$1"; }

# Option sets: each on the scenes where it changes something (and the examples, always present).
walker="$root/examples/walker.glb"
cesium=$(shared khronos/CesiumMan/CesiumMan.gltf)
greenman=$(shared raylib/greenman/greenman.glb)
huesitos=$(shared assimp/fbx/huesitos.fbx)
sausage=$(shared ufbx/maya_game_sausage/maya_game_sausage_7500_binary_combined.fbx)
box=$(shared assimp/collada/box_nested_animation.dae)
option_scenes=("$walker" "$scenes/multi.glb" $cesium $greenman $huesitos $sausage $box)
option_sets=(
    "separate-meshes|--type both --separate-meshes --clip all"
    "mesh|--type both --mesh B* --clip all"
    "mesh-exclude|--type both --mesh !Body1 --mesh !Body2"
    "units-cm|--type both --units cm --clip all"
    "units-inch-scale|--type both --units inch --scale 0.5 --clip all"
    "units-ft|--type both --units ft"
    "units-mm|--type both --units mm"
    "scale|--type both --scale 2.5 --clip all"
    "keep-axes|--type both --keep-axes --clip all"
    "no-props|--type both --no-props --clip all"
    "range-seconds|--type both --range 0.25 0.75"
    "range-frames|--type both --range 2f 4f --source-keys"
    "clip-index|--type both --clip index:0"
    "special-case-stats|--type both --special-case --stats"
    "report-mesh|--type mesh --report report.json"
    "report-animation|--type animation --report report.json"
    "depfile|--type both --depfile out.d --clip all"
    "list-outputs|--type both --list-outputs --clip all"
    "mesh-only|--type mesh"
    "animation-only|--type animation --clip *"
)
for scene in "${option_scenes[@]}"; do
    stem=$(basename "$scene")
    for set in "${option_sets[@]}"; do
        read -ra flags <<<"${set#*|}"
        run "options/$stem.${set%%|*}" export "$scene" -o out.vn3 "${flags[@]}"
    done
done

# Motion files on a character's skeleton.
run skeleton/walker export "$walker" --skeleton "$walker" -o walker.vna --clip all
locomotions=$(shared ozz/pab/locomotions.fbx)
pab=$(shared ozz/pab/skeleton.fbx)
if [ -n "$locomotions" ] && [ -n "$pab" ]; then
    run skeleton/locomotions export "$locomotions" --skeleton "$pab" -o hero.vna --clip all
    run skeleton/locomotions-missing export "$locomotions" --skeleton "$pab" --allow-missing-bones -o hero.vna \
        --clip all
    run skeleton/locomotions-dae export "$locomotions" --skeleton "$(shared ozz/pab/skeleton.dae)" -o hero.vna
fi
[ -n "$greenman" ] && [ -n "$cesium" ] &&
    run skeleton/greenman-on-cesium export "$greenman" --skeleton "$cesium" --allow-missing-bones -o out.vna \
        --clip all
[ -n "$greenman" ] && [ -n "$cesium" ] &&
    run skeleton/greenman-on-cesium-strict export "$greenman" --skeleton "$cesium" -o out.vna

# A batch, side by side. Its table is padded to the longest scene name: the scenes are named
# relative to one folder, so that it does not change with the folders given.
mkdir -p "$scenes/batch" "$out/batch"
for scene in "$walker" "$scenes/big.glb" "$root/examples/two-bones.json" $huesitos; do
    ln -sf "$scene" "$scenes/batch/"
done
(cd "$scenes/batch" && "$quorv" export ./*.* -d ../../batch -j 2 --type both >"$out/batch/log.txt" 2>&1
    echo "exit $?" >>"$out/batch/log.txt")

# The damaged shared files: an error naming the file, and nothing written.
if [ -d "$data/bad" ]; then
    for scene in "$data"/bad/*; do
        case $scene in
        *.vna) run "bad/$(basename "$scene")" inspect "$scene" ;;
        *.gltf | *.glb | *.fbx | *.dae) run "bad/$(basename "$scene")" export "$scene" -o out.vn3 --type both --clip all ;;
        esac
    done
fi

run demo demo -o demo
# The demo names the examples folder quorv was built from.
sed -i "s|[^ ]*/examples/walker.glb|ROOT/examples/walker.glb|g" "$out/demo/log.txt"
run tools inspect "$out/walker.glb.baked/out.vn3"
run tools inspect "$out/walker.glb.baked/out_Walk.vna" --json
run tools inspect "$out/walker.glb.baked/out.vn3" --bones --json
run tools check "$out/walker.glb.baked/out.vn3" "$out/walker.glb.baked/out_Walk.vna" \
    "$out/walker.glb.baked/out_Idle.vna" --json
run tools diff "$out/walker.glb.baked/out_Walk.vna" "$out/walker.glb.source/out_Walk.vna"
run tools preview "$out/walker.glb.baked/out.vn3" -o walker.png --animation "$out/walker.glb.baked/out_Walk.vna" \
    --frames 4 --size 320x240
for scene in "$walker" "$scenes/multi.glb" $cesium $huesitos $box; do
    run "info/$(basename "$scene")" info "$scene" --json
done

rm -rf "$scenes"
# The logs name the scenes by path: the folder given, the checkout and the data's place are not
# part of what is compared.
find "$out" \( -name log.txt -o -name '*.d' -o -name '*.json' \) -exec sed -i -e "s|$out|OUTDIR|g" \
    -e "s|$data|DATA|g" -e "s|$root|ROOT|g" {} +
echo "write_outputs: ${#list[@]} scenes and ${#option_sets[@]} option sets into $out," \
    "$(find "$out" -type f | wc -l) files"
