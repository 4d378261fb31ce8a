# The engine character exporter inside Blender: File > Export > "Engine character (.vn3/.vna)".
# Blender's own glTF exporter writes the scene to a temporary GLB, and quorv turns that into the
# engine's mesh file and animation files. bl_info must stay a literal: Blender reads it without
# running the add-on, and the build checks its version against quorv's own.
bl_info = {
    "name": "Engine character (.vn3/.vna)",
    "author": "quorv",
    "version": (0, 1, 0),
    "blender": (3, 4, 0),
    "location": "File > Export > Engine character (.vn3/.vna)",
    "description": "Exports the armature, its skinned meshes and its actions as the engine's mesh and animation files",
    "category": "Import-Export",
}

if "bpy" in locals():
    import importlib

    for module in (clipplan, exportrun, findquorv, gltfexport, operator, preferences, quorvrun, scenecheck):
        importlib.reload(module)

import bpy

from . import clipplan, exportrun, findquorv, gltfexport, operator, preferences, quorvrun, scenecheck


def menu_entry(self, context):
    self.layout.operator(operator.ExportEngineCharacter.bl_idname, text="Engine character (.vn3/.vna)")


classes = (preferences.QuorvPreferences, operator.ExportEngineCharacter)


def register():
    for cls in classes:
        bpy.utils.register_class(cls)
    bpy.types.TOPBAR_MT_file_export.append(menu_entry)


def unregister():
    bpy.types.TOPBAR_MT_file_export.remove(menu_entry)
    for cls in reversed(classes):
        bpy.utils.unregister_class(cls)
