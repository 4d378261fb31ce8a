# One export from Blender: the checks, the glTF exporter to a temporary GLB, quorv on it, and
# the files moved into place only when every run of quorv succeeded.
#
# quorv writes into a folder of its own beside the output (so the moves are renames on one
# file system); a failed run removes it, so a failure leaves no output, old files untouched.
# The GLB goes to the system's temporary folder, as a file never saved has no folder of its
# own, and is removed afterwards.
import json
import os
import shutil
import tempfile
from dataclasses import dataclass, field

import bpy

from . import clipplan, findquorv, gltfexport, preferences, quorvrun, scenecheck


@dataclass
class Settings:
    filepath: str
    export_type: str = 'BOTH'  # 'BOTH', 'MESH' or 'ANIMATION'
    action_names: list = None  # None: every action
    selected_only: bool = False
    units: str = 'm'           # quorv's --units
    key_error: str = ""        # quorv's --key-error ("" its default)
    quorv_path: str = ""       # this quorv, not searched for ("" searches)


@dataclass
class Outcome:
    ok: bool = False
    lines: list = field(default_factory=list)  # (level, text) for the report area
    written: list = field(default_factory=list)


def addon_version():
    from . import bl_info

    return bl_info["version"]


def length_arguments(settings, scene):
    words = ["--units", settings.units]
    # The glTF exporter writes Blender units as metres whatever the unit scale; one Blender
    # unit is scale_length metres. The scale is a 32-bit float: its 7 digits say it all
    # (0.01, not 0.009999999776482582).
    if scene.unit_settings.scale_length != 1.0:
        words += ["--scale", "%.7g" % scene.unit_settings.scale_length]
    return words


def quorv_runs(glb, stage, scratch, stem, clips, settings, scene):
    """The argument lists of the quorv runs: the mesh file, then one run per clip, each with a
    per-asset file (written into `scratch`) that chooses its action by name, names its file
    and cuts its range."""
    lengths = length_arguments(settings, scene)
    keys = ["--key-error", settings.key_error] if settings.key_error else []
    runs = []
    if settings.export_type in ('BOTH', 'MESH'):
        runs.append(["export", glb, "-o", os.path.join(stage, stem + ".vn3"), "--type", "mesh"] + lengths)
    for clip in clips:
        asset = os.path.join(scratch, clip.stem + ".quorv.json")
        with open(asset, "w", encoding="utf-8") as out:
            json.dump(clipplan.asset_file(clip, scene.render.fps, lengths + keys), out)
        runs.append(["export", glb, "-o", os.path.join(stage, clip.stem + ".vna"), "--type", "animation",
                     "--asset", asset])
    return runs


def file_stem(path):
    """hero from hero.vn3, and from hero.vna.vn3 (the dialog adds .vn3 to a name typed as .vna)."""
    stem = os.path.basename(path)
    while stem.lower().endswith((".vn3", ".vna")) and len(stem) > 4:
        stem = stem[:-4]
    return stem


def plan(context, settings, outcome):
    """The checks and the clips; raises on what refuses the export, adds warnings to `outcome`."""
    context.view_layer.update()  # world matrices as the glTF exporter will see them
    objects = scenecheck.exported_objects(context, settings.selected_only)
    armature = scenecheck.the_armature(objects, settings.selected_only)
    stem = file_stem(settings.filepath)
    clips = []
    if settings.export_type != 'MESH':
        actions = clipplan.exported_actions(bpy.data, armature)
        clips = clipplan.choose_clips(actions, settings.action_names, stem)
        if not clips:
            message = "Armature %s has no action that moves its bones" % armature.name
            if settings.export_type == 'ANIMATION':
                raise scenecheck.SceneRefused(message + ": there is no animation to export")
            outcome.lines.append(('WARNING', message + ": only the mesh file is written"))
        chosen = {c.action for c in clips}
        warned = [a for a in actions if a.name in chosen]
    else:
        warned = []
    outcome.lines += [('WARNING', w) for w in scenecheck.content_warnings(objects)]
    outcome.lines += [('WARNING', w) for w in scenecheck.scale_warnings(objects, warned)]
    return stem, clips


def export_character(context, settings):
    outcome = Outcome()
    try:
        stem, clips = plan(context, settings, outcome)
        quorv = findquorv.find_quorv(preferences.preferred_quorv(context), addon_version(), settings.quorv_path)
    except (scenecheck.SceneRefused, clipplan.ClipChoiceError, findquorv.QuorvNotUsable) as error:
        outcome.lines.append(('ERROR', str(error)))
        return outcome
    folder = os.path.dirname(os.path.abspath(settings.filepath))
    if not os.path.isdir(folder):
        outcome.lines.append(('ERROR', "The folder %s does not exist" % folder))
        return outcome
    scratch = tempfile.mkdtemp(prefix="quorv-blender-")
    stage = None
    try:
        glb = os.path.join(scratch, stem + ".glb")
        gltfexport.export_glb(glb, settings.selected_only)
        stage = tempfile.mkdtemp(prefix=".quorv-", dir=folder)
        for arguments in quorv_runs(glb, stage, scratch, stem, clips, settings, context.scene):
            run = quorvrun.run_quorv(quorv, arguments)
            # Each run reads the same GLB: a warning about it is said once, not once a run.
            outcome.lines += [line for line in ((level, text.replace(stage, folder)) for level, text in run.lines)
                              if line not in outcome.lines]
            if run.status != 0:
                return outcome
        for name in sorted(os.listdir(stage)):
            os.replace(os.path.join(stage, name), os.path.join(folder, name))
            outcome.written.append(os.path.join(folder, name))
        outcome.ok = True
    except gltfexport.GltfExportFailed as error:
        outcome.lines.append(('ERROR', str(error)))
    except OSError as error:
        outcome.lines.append(('ERROR', "Cannot write in %s: %s" % (folder, error.strerror or error)))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
        if stage:
            shutil.rmtree(stage, ignore_errors=True)
    return outcome
