# File > Export > "Engine character (.vn3/.vna)": the file dialog's options and the report of
# one export (exportrun.py does the work).
import bpy
from bpy_extras.io_utils import ExportHelper

from . import exportrun


class ExportEngineCharacter(bpy.types.Operator, ExportHelper):
    """Export the armature, its skinned meshes and its actions as the engine's mesh and animation files"""

    bl_idname = "export_scene.quorv"
    bl_label = "Export Engine Character"
    bl_options = {'PRESET'}

    filename_ext = ".vn3"
    filter_glob: bpy.props.StringProperty(default="*.vn3;*.vna", options={'HIDDEN'})

    export_type: bpy.props.EnumProperty(
        name="Export",
        items=(('BOTH', "Mesh and Animation",
                "The mesh file NAME.vn3 and an animation file NAME_ACTION.vna per action"),
               ('MESH', "Mesh", "The mesh file NAME.vn3 only"),
               ('ANIMATION', "Animation", "The animation files NAME_ACTION.vna only")),
        default='BOTH',
    )
    which_actions: bpy.props.EnumProperty(
        name="Actions",
        items=(('ALL', "All", "Every action that moves a bone of the armature"),
               ('NAMED', "By Name", "The actions named below")),
        default='ALL',
    )
    action_names: bpy.props.StringProperty(
        name="Names",
        description="The actions to export, by name, separated by commas; each is written to NAME_ACTION.vna",
        default="",
    )
    use_selection: bpy.props.BoolProperty(
        name="Selected Only",
        description="Export the selected armature and meshes only",
        default=False,
    )
    units: bpy.props.EnumProperty(
        name="Units",
        description="The length unit the files are written in (the scene's unit scale is applied first)",
        items=(('m', "Metres", ""), ('cm', "Centimetres", ""), ('mm', "Millimetres", ""),
               ('inch', "Inches", ""), ('ft', "Feet", "")),
        default='m',
    )

    key_error: bpy.props.StringProperty(
        name="Key Error",
        description="How far a vertex may stray from the full bake where keys are left out: a length in the "
                    "files' units, or a share of the character's height such as 0.05%. Empty: quorv's default; "
                    "0 keeps every key",
        default="",
    )

    def draw(self, context):
        layout = self.layout
        layout.use_property_split = True
        layout.prop(self, "export_type")
        column = layout.column()
        column.active = self.export_type != 'MESH'
        column.prop(self, "which_actions")
        row = column.row()
        row.active = self.which_actions == 'NAMED'
        row.prop(self, "action_names")
        layout.prop(self, "use_selection")
        layout.prop(self, "units")
        layout.prop(self, "key_error")

    def settings(self):
        names = None
        if self.which_actions == 'NAMED':
            names = [n.strip() for n in self.action_names.split(",") if n.strip()]
        return exportrun.Settings(filepath=self.filepath, export_type=self.export_type, action_names=names,
                                  selected_only=self.use_selection, units=self.units, key_error=self.key_error)

    def execute(self, context):
        outcome = exportrun.export_character(context, self.settings())
        for level, text in outcome.lines:
            self.report({level}, text)
        return {'FINISHED'} if outcome.ok else {'CANCELLED'}
