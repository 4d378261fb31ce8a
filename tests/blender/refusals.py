# What a Blender user is told: each bad scene refused in words of Blender, each thing the files
# cannot hold named in a warning, a failed run leaving nothing, and the unit scale applied once.
#
# blender --background --factory-startup --python-exit-code 1 --python refusals.py -- ADDON_DIR OUT_DIR QUORV
import json
import os
import stat
import subprocess
import sys

import bpy

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenes  # noqa: E402

addon_dir, out_dir, quorv = scenes.arguments()
addon = scenes.load_addon(addon_dir)
exportrun = addon.exportrun


def export(name, **settings):
    path = os.path.join(out_dir, name)
    return exportrun.export_character(bpy.context, exportrun.Settings(filepath=path, **settings))


def messages(outcome, level):
    return [text for lvl, text in outcome.lines if lvl == level]


def expect_refused(outcome, *words):
    errors = messages(outcome, 'ERROR')
    assert not outcome.ok and len(errors) == 1, outcome.lines
    for word in words:
        assert word in errors[0], (word, errors[0])


def expect_nothing_written():
    left = [n for n in os.listdir(out_dir) if n.endswith((".vn3", ".vna")) or n.startswith(".quorv-")]
    assert not left, left


# No armature.
scenes.empty_scene()
bpy.ops.mesh.primitive_cube_add()
expect_refused(export("cube.vn3"), "No armature in the scene")

# Two armatures: both named; with one selected (and its mesh), Selected Only exports it.
scenes.empty_scene()
first = scenes.add_armature("Hero", bones=scenes.CHARACTER_BONES)
body = scenes.add_body(first)
scenes.add_armature("Horse", location=(3, 0, 0), bones=scenes.CHARACTER_BONES)
expect_refused(export("two.vn3"), "Several armatures", "Hero, Horse", "Selected Only")
bpy.ops.object.select_all(action='DESELECT')
first.select_set(True)
body.select_set(True)
picked = export("hero.vn3", export_type='MESH', selected_only=True)
assert picked.ok, picked.lines
os.remove(os.path.join(out_dir, "hero.vn3"))

# The mesh's armature left out of the selection.
first.select_set(False)
expect_refused(export("hero.vn3", selected_only=True), "No armature among the selected objects")

# quorv missing, older than the add-on, or not quorv.
scene, rig, body, hat, actions = scenes.character()
expect_refused(export("hero.vn3", quorv_path=os.path.join(out_dir, "no-quorv")), "quorv was not found")
old = os.path.join(out_dir, "old-quorv")
with open(old, "w") as script:
    script.write("#!/bin/sh\necho quorv 0.0.9\n")
os.chmod(old, stat.S_IRWXU)
expect_refused(export("hero.vn3", quorv_path=old), "quorv 0.0.9", "older than this add-on (0.1.0)")
os.remove(old)

# An action asked for by a name no action has.
expect_refused(export("hero.vn3", action_names=["Run"]), "No exported action is named Run", "Walk, Wave")

# The glTF exporter raising: its message on one line.
real_options = addon.gltfexport.gltf_options
addon.gltfexport.gltf_options = lambda path, selected: dict(real_options(path, selected), export_format='NOPE')
raised = export("hero.vn3")
addon.gltfexport.gltf_options = real_options
expect_refused(raised, "The glTF exporter failed:", "NOPE")
assert "\n" not in messages(raised, 'ERROR')[0]
expect_nothing_written()

# An action starting before frame 0.
curve = bpy.data.actions["Wave"].fcurves[0]
curve.keyframe_points[0].co[0] = -4
curve.update()
expect_refused(export("hero.vn3"), "Action Wave starts at frame -4")
curve.keyframe_points[0].co[0] = 5
curve.update()

# quorv failing on a later run: its error as it words it, and no file at all, not even the
# mesh file of the run before.
failing = os.path.join(out_dir, "failing-quorv")
with open(failing, "w") as script:
    script.write('#!/bin/sh\ncase "$*" in *"--type animation"*) echo "quorv: error: hero.glb: made to fail" >&2; '
                 'exit 4;; esac\nexec %s "$@"\n' % quorv)
os.chmod(failing, stat.S_IRWXU)
expect_refused(export("hero.vn3", quorv_path=failing), "quorv: error: hero.glb: made to fail")
os.remove(failing)
expect_nothing_written()

# What the files cannot hold, each named in a warning; the export goes on.
body.shape_key_add(name="Basis")
body.shape_key_add(name="Smile")
hat.constraints.new('COPY_LOCATION').name = "Follow"
hat.scale = (1.0, 2.0, 1.0)
body.modifiers.new("Smooth", 'SUBSURF')
scale_curves = [bpy.data.actions["Walk"].fcurves.new('pose.bones["Arm"].scale', index=i, action_group="Arm")
                for i in range(3)]
for i, curve in enumerate(scale_curves):
    curve.keyframe_points.insert(1, 1.0 + 0.5 * (i == 0))
warned = export("hero.vn3")
assert warned.ok, warned.lines
warnings = "\n".join(messages(warned, 'WARNING'))
for words in ("Mesh Body has shape keys (Smile)", "Object Hat has constraints (Follow)",
              "Object Hat is scaled unevenly", "Action Walk scales bone Arm unevenly",
              "Mesh Body has modifiers that are not applied (Smooth)"):
    assert words in warnings, (words, warnings)
for name in warned.written:
    os.remove(name)

# The unit scale: the glTF exporter leaves it out (the same GLB at any scale), the add-on
# passes it to quorv (the files are that much smaller).
scene, rig, body, hat, actions = scenes.character()


def glb_bytes():
    path = os.path.join(out_dir, "scale.glb")
    addon.gltfexport.export_glb(path, False)
    with open(path, "rb") as glb:
        data = glb.read()
    os.remove(path)
    return data


def height(name):
    report = json.loads(subprocess.run([quorv, "inspect", "--json", os.path.join(out_dir, name)],
                                       capture_output=True, text=True, check=True).stdout)
    box = report["meshes"][0]["bind_box"]
    return box["max"][2] - box["min"][2]


metres = glb_bytes()
assert export("metres.vn3", export_type='MESH').ok
scene.unit_settings.scale_length = 0.01
assert glb_bytes() == metres, "the glTF exporter applied the unit scale"
assert export("centi.vn3", export_type='MESH').ok
assert abs(height("centi.vn3") - 0.01 * height("metres.vn3")) < 1e-6, (height("centi.vn3"), height("metres.vn3"))
print("refusals: all as expected")
