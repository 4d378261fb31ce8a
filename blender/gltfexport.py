# The scene written to a GLB by Blender's own glTF exporter, with the options the engine's
# files need.
#
# export_force_sampling bakes every bone at every frame, which is how bone constraints (and
# drivers, IK) reach the files: the exporter has no bake option of its own. export_frame_range
# off keeps each action whole (by default every action is clipped to the scene's playback
# range). export_anim_single_armature writes every action that animates a bone, not only the
# active one; it holds only with exactly one armature, which scenecheck makes sure of.
#
# The exporter does not apply the scene's unit scale (scene.unit_settings.scale_length; only
# its importer reads it): it writes Blender units as metres. exportrun passes the scale to
# quorv instead.
import bpy


class GltfExportFailed(Exception):
    """The glTF exporter raised or cancelled; the message is its own, on one line."""


def gltf_options(path, selected_only):
    return dict(
        filepath=path,
        export_format='GLB',
        export_skins=True,
        export_animations=True,
        export_force_sampling=True,
        export_frame_range=False,
        export_anim_single_armature=True,
        use_selection=selected_only,
    )


def one_line(text):
    lines = [line.strip() for line in str(text).splitlines() if line.strip()]
    # A Python error's last line says what went wrong; the ones above are where.
    return lines[-1] if lines else "no message"


def ensure_exporter():
    if hasattr(bpy.types, "EXPORT_SCENE_OT_gltf"):
        return
    import addon_utils

    try:
        addon_utils.enable("io_scene_gltf2", default_set=True)
    except Exception:  # noqa: BLE001 - any failure to load it is reported the same way
        pass
    if not hasattr(bpy.types, "EXPORT_SCENE_OT_gltf"):
        raise GltfExportFailed("Blender's glTF exporter (the add-on \"glTF 2.0 format\") is not available: enable "
                               "it in Preferences > Add-ons (on Debian it also needs the package python3-numpy)")


def export_glb(path, selected_only):
    """Writes the scene (or the selected objects) to the GLB `path`; raises GltfExportFailed."""
    ensure_exporter()
    try:
        result = bpy.ops.export_scene.gltf(**gltf_options(path, selected_only))
    except Exception as error:  # noqa: BLE001 - the exporter's own failures come in any type
        raise GltfExportFailed("The glTF exporter failed: " + one_line(error)) from None
    if 'FINISHED' not in result:
        raise GltfExportFailed("The glTF exporter did not finish (%s)" % ", ".join(sorted(result)))
