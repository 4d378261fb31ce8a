# Exports the test character through the add-on's operator, then writes what Blender itself
# makes of it for the test to compare with the files: the bind pose and, for every action at
# every frame of its range, the evaluated vertices of the body and the hat in world space
# (Blender's Z up, metres). Also keeps the GLB the add-on hands quorv, for the rigid-skinning
# report of the same export.
#
# blender --background --factory-startup --python-exit-code 1 --python evaluation.py -- ADDON_DIR OUT_DIR [KEY_ERROR]
import json
import os
import sys

import bpy

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenes  # noqa: E402

addon_dir, out_dir, *key_error = scenes.arguments()
key_error = key_error[0] if key_error else ""
addon = scenes.load_addon(addon_dir)
scene, rig, body, hat, actions = scenes.character()

result = bpy.ops.export_scene.quorv(filepath=os.path.join(out_dir, "hero.vn3"), export_type='BOTH', key_error=key_error)
assert result == {'FINISHED'}, result
addon.gltfexport.export_glb(os.path.join(out_dir, "hero.glb"), False)

# The bind pose: the armature at rest, so the constraint takes no part.
rig.data.pose_position = 'REST'
bpy.context.view_layer.update()
facts = {"bind": scenes.world_vertices(body) + scenes.world_vertices(hat), "clips": [],
         "key_error": key_error,
         # Vertices bound to one bone alone, which the files must place exactly.
         "rigid": [len([g for g in v.groups if g.weight > 0]) == 1 for v in body.data.vertices] +
                  [True] * len(hat.data.vertices)}
rig.data.pose_position = 'POSE'
for action in actions:
    rig.animation_data.action = action
    first, last = (int(f) for f in action.frame_range)
    frames = []
    for f in range(first, last + 1):
        scene.frame_set(f)
        frames.append(scenes.world_vertices(body) + scenes.world_vertices(hat))
    facts["clips"].append({"action": action.name, "file": "hero_%s.vna" % action.name,
                           "first_frame": first, "last_frame": last, "frames": frames})
with open(os.path.join(out_dir, "blender.json"), "w") as out:
    json.dump(facts, out)
print("evaluation: wrote", sorted(os.listdir(out_dir)))
