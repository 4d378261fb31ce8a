# The add-on's preferences: where quorv is when it is neither beside an installed add-on nor on
# PATH (see findquorv.py for the order).
import bpy


class QuorvPreferences(bpy.types.AddonPreferences):
    bl_idname = __package__

    quorv_path: bpy.props.StringProperty(
        name="quorv program",
        description="The quorv program, used when it is not found beside the add-on or on PATH",
        subtype='FILE_PATH',
        default="",
    )

    def draw(self, context):
        self.layout.prop(self, "quorv_path")


def preferred_quorv(context):
    """The path the preferences give, or "" when none (or the add-on is not registered)."""
    addon = context.preferences.addons.get(__package__)
    if addon is None or addon.preferences is None:
        return ""
    return bpy.path.abspath(addon.preferences.quorv_path) if addon.preferences.quorv_path else ""
