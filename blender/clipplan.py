# Which actions become clips, and the file each one is written to: the one place that chooses
# and names them.
#
# The glTF exporter, with one armature and "every action that animates a bone", writes one
# animation per action that has a user and an F-curve on a pose bone (plus the armature's
# active action), named after the action. Each becomes quorv's clip of that name, written to
# STEM_ACTION.vna, where ACTION is the action's name made safe for a file name the way quorv
# makes clip names safe (bytes outside A-Za-z0-9._- become _, cut to 64 bytes, _2, _3 ... for
# a name equal to an earlier one apart from letter case). The stem is always added, even for a
# single action, so that a file's name does not change when an action is added.
import re
import struct
from dataclasses import dataclass


@dataclass
class Clip:
    action: str       # the action's name: the glTF animation's, so quorv's clip name
    stem: str         # the animation file's name without .vna
    first_frame: int  # the action's frame range, whole frames
    last_frame: int


class ClipChoiceError(Exception):
    """A name asked for that no exported action has, or an action the files cannot start."""


def animates_bones(action):
    return any(curve.data_path.startswith("pose.bones[") for curve in action.fcurves)


def exported_actions(bpy_data, armature):
    """The actions the glTF exporter writes for `armature`, in its order (by name, ignoring case)."""
    actions = {a.name: a for a in bpy_data.actions if a.id_root == 'OBJECT' and a.users > 0 and animates_bones(a)}
    active = armature.animation_data.action if armature.animation_data else None
    if active is not None:
        actions[active.name] = active
    return sorted(actions.values(), key=lambda a: a.name.lower())


def safe_stem(name):
    safe = re.sub(rb"[^A-Za-z0-9._-]", b"_", name.encode("utf-8"))[:64]
    return safe.decode("ascii")


def choose_clips(actions, names, output_stem):
    """The clips to export: every action when `names` is None, else the named ones (in the
    actions' order). `actions` as exported_actions gives them."""
    if names is not None:
        known = {a.name for a in actions}
        unknown = [n for n in names if n not in known]
        if unknown:
            raise ClipChoiceError("No exported action is named %s (the actions are: %s)"
                                  % (", ".join(unknown), ", ".join(sorted(known)) or "none"))
        actions = [a for a in actions if a.name in set(names)]
    clips, taken = [], set()
    for action in actions:
        first, last = (int(round(f)) for f in action.frame_range)
        if first < 0:
            raise ClipChoiceError("Action %s starts at frame %d: the glTF exporter writes no time before "
                                  "frame 0; move its keys to frame 0 or later" % (action.name, first))
        stem = output_stem + "_" + safe_stem(action.name)
        unique, n = stem, 1
        while unique.lower() in taken:
            n += 1
            unique = "%s_%d" % (stem, n)
        taken.add(unique.lower())
        clips.append(Clip(action.name, unique, first, last))
    return clips


def key_seconds(frame, fps):
    """The time the glTF exporter writes for `frame`: frame / fps (the render fps, without its
    base) stored as a 32-bit float. The range is given as those very numbers, so that its end is
    the clip's last key and not a hair past it."""
    return struct.unpack("<f", struct.pack("<f", frame / fps))[0]


def asset_file(clip, fps, common):
    """The per-asset file (quorv export --asset FILE.json, version 1) that exports `clip` alone:
    the clip by name with its own file stem, and its range from its action's first frame (the
    glTF exporter writes frame f at f / fps: cut anywhere earlier, the clip would gain a still
    first pose and play every pose late). `common` is the run's other per-asset options as quorv words ("--units", "cm", ...).
    The file's range belongs to the whole file, so it is still one file (and one run) a clip:
    each action starts at a frame of its own."""
    fields = {"version": 1, "clips": [{"clip": "name:" + clip.action, "stem": clip.stem}],
              "range": [key_seconds(clip.first_frame, fps), key_seconds(clip.last_frame, fps)]}
    for name, value in zip(common[::2], common[1::2]):
        fields[name.lstrip("-")] = value
    return fields
