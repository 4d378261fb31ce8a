# The add-on's zip installed the way a user installs it (Preferences > Add-ons > Install) into a
# fresh profile (the test points BLENDER_USER_SCRIPTS and BLENDER_USER_CONFIG at empty folders),
# enabled, found in File > Export, and exporting with quorv named in its preferences.
#
# blender --background --factory-startup --python-exit-code 1 --python install_zip.py -- ZIP OUT_DIR QUORV
import os
import sys

import addon_utils
import bpy

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenes  # noqa: E402

zip_path, out_dir, quorv = scenes.arguments()
scripts = os.environ["BLENDER_USER_SCRIPTS"]
assert not os.path.exists(os.path.join(scripts, "addons", "io_scene_quorv")), "the profile is not fresh"

bpy.ops.preferences.addon_install(filepath=zip_path)
assert os.path.isfile(os.path.join(scripts, "addons", "io_scene_quorv", "__init__.py"))
bpy.ops.preferences.addon_enable(module="io_scene_quorv")
assert addon_utils.check("io_scene_quorv") == (True, True)
assert hasattr(bpy.types, "EXPORT_SCENE_OT_quorv")
menu = [f.__module__ for f in bpy.types.TOPBAR_MT_file_export._dyn_ui_initialize()]
assert "io_scene_quorv" in menu, menu

# Installed into the profile, the add-on has no quorv of its tree beside it: the preferences say where.
bpy.context.preferences.addons["io_scene_quorv"].preferences.quorv_path = quorv
scenes.character()
result = bpy.ops.export_scene.quorv(filepath=os.path.join(out_dir, "zipped.vn3"), export_type='BOTH')
assert result == {'FINISHED'}, result
written = sorted(os.listdir(out_dir))
assert written == ["zipped.vn3", "zipped_Walk.vna", "zipped_Wave.vna"], written
print("install_zip: installed, enabled and exported")
