# Scenes built in Blender for the add-on's tests, and the add-on loaded from the build.
# Everything at 30 fps, so that every frame is a time of the exporter's grid.
import math
import os
import sys
import tempfile

import bpy
from mathutils import Matrix, Vector


def arguments():
    """The words after Blender's "--"."""
    return sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []


def load_addon(addon_dir):
    """The build's add-on as the package io_scene_quorv, through a link (the add-on follows it
    to find the build's quorv, as an installed one finds PREFIX/bin/quorv)."""
    root = tempfile.mkdtemp(prefix="quorv-addon-")
    os.symlink(addon_dir, os.path.join(root, "io_scene_quorv"))
    sys.path.insert(0, root)
    import io_scene_quorv

    io_scene_quorv.register()
    return io_scene_quorv


def empty_scene():
    """The scene emptied of every object and action (reloading the factory settings instead would
    also turn the add-on off)."""
    for collection in (bpy.data.objects, bpy.data.meshes, bpy.data.armatures, bpy.data.actions):
        for item in list(collection):
            collection.remove(item)
    scene = bpy.context.scene
    scene.unit_settings.scale_length = 1.0
    scene.render.fps = 30
    scene.render.fps_base = 1.0
    return scene


def link(obj):
    bpy.context.scene.collection.objects.link(obj)
    return obj


def add_armature(name, location=(0.0, 0.0, 0.0), bones=None):
    """An armature of `bones`: (name, parent, head, tail), in its own space."""
    data = bpy.data.armatures.new(name)
    rig = link(bpy.data.objects.new(name, data))
    rig.location = location
    bpy.context.view_layer.objects.active = rig
    bpy.ops.object.mode_set(mode='EDIT')
    for bone, parent, head, tail in bones:
        edit = data.edit_bones.new(bone)
        edit.head, edit.tail = head, tail
        if parent:
            edit.parent = data.edit_bones[parent]
    bpy.ops.object.mode_set(mode='OBJECT')
    return rig


CHARACTER_BONES = (
    ("Root", None, (0, 0, 0), (0, 0, 0.5)),
    ("Spine", "Root", (0, 0, 0.5), (0, 0, 1.0)),
    ("Head", "Spine", (0, 0, 1.0), (0, 0, 1.3)),
    ("Arm", "Spine", (0.1, 0, 0.9), (0.6, 0, 0.9)),
)


def ramp(x, a, b):
    return min(1.0, max(0.0, (x - a) / (b - a)))


def body_weights(co):
    """Up to three bones per vertex: the trunk blends Root, Spine and Head along its height,
    the arm blends Spine and Arm along its length."""
    x, _, z = co
    if x > 0.2:
        arm = ramp(x, 0.2, 0.45)
        return {"Spine": 1.0 - arm, "Arm": arm}
    head = ramp(z, 0.9, 1.1)
    spine = ramp(z, 0.3, 0.7) * (1.0 - head)
    root = 1.0 - ramp(z, 0.3, 0.7)
    weights = {"Root": root, "Spine": spine, "Head": head}
    if z > 0.75 and z < 1.05:
        weights["Arm"] = 0.1  # a little of the shoulder: three bones at once
    return {b: w for b, w in weights.items() if w > 0}


def tube(axis_points, radius, axis):
    """Rings of 8 vertices around points along `axis` ('z' or 'x'), and the quads between."""
    verts, faces = [], []
    for i, p in enumerate(axis_points):
        for k in range(8):
            a = 2 * math.pi * (k + 0.5 * (i % 2)) / 8
            c, s = radius * math.cos(a), radius * math.sin(a)
            verts.append((p[0] + c, p[1] + s, p[2]) if axis == 'z' else (p[0], p[1] + s, p[2] + c))
    for i in range(len(axis_points) - 1):
        for k in range(8):
            n = (k + 1) % 8
            faces.append((i * 8 + k, i * 8 + n, (i + 1) * 8 + n, (i + 1) * 8 + k))
    return verts, faces


def add_body(rig, name="Body"):
    trunk_v, trunk_f = tube([(0, 0, 0.05 + 0.1 * i) for i in range(13)], 0.15, 'z')
    arm_v, arm_f = tube([(0.25 + 0.05 * i, 0, 0.9) for i in range(8)], 0.05, 'x')
    base = len(trunk_v)
    verts = trunk_v + arm_v
    faces = trunk_f + [tuple(base + i for i in f) for f in arm_f]
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata(verts, [], faces)
    mesh.update()
    body = link(bpy.data.objects.new(name, mesh))
    body.parent = rig
    modifier = body.modifiers.new("Armature", 'ARMATURE')
    modifier.object = rig
    groups = {}
    for i, co in enumerate(verts):
        for bone, w in body_weights(co).items():
            if bone not in groups:
                groups[bone] = body.vertex_groups.new(name=bone)
            groups[bone].add([i], w, 'REPLACE')
    return body


def add_hat(rig):
    """A prop: a small box parented to the Head bone, sitting on the head."""
    mesh = bpy.data.meshes.new("Hat")
    s = 0.08
    verts = [(x, y, z) for x in (-s, s) for y in (-s, s) for z in (1.32, 1.42)]
    faces = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 2, 6, 4), (1, 5, 7, 3), (0, 4, 5, 1), (2, 3, 7, 6)]
    mesh.from_pydata(verts, [], faces)
    hat = link(bpy.data.objects.new("Hat", mesh))
    bpy.context.view_layer.update()
    world = rig.matrix_world.copy()
    hat.parent = rig
    hat.parent_type = 'BONE'
    hat.parent_bone = "Head"
    bpy.context.view_layer.update()
    # Keep the box where it was built (the mesh's coordinates are in the armature's space).
    hat.matrix_world = world
    return hat


def key_action(rig, name, frames, pose):
    """An action keyed at `frames` by `pose(bone name, frame)` -> (location, quaternion) or None."""
    action = bpy.data.actions.new(name)
    action.use_fake_user = True
    rig.animation_data_create()
    rig.animation_data.action = action
    for f in frames:
        for bone in rig.pose.bones:
            value = pose(bone.name, f)
            if value is None:
                continue
            bone.location, bone.rotation_quaternion = value
            bone.keyframe_insert("location", frame=f, group=bone.name)
            bone.keyframe_insert("rotation_quaternion", frame=f, group=bone.name)
    rig.animation_data.action = None
    for bone in rig.pose.bones:
        bone.matrix_basis = Matrix()
    return action


def turn(axis, degrees):
    from mathutils import Quaternion

    return Quaternion(Vector(axis), math.radians(degrees))


def walk_pose(bone, f):
    t = (f - 1) / 30.0
    if bone == "Root":
        return (Vector((0.3 * t, 0.1 * math.sin(2 * t), 0.05 * math.sin(6 * t))), turn((0, 1, 0), 20 * math.sin(3 * t)))
    if bone == "Spine":
        return (Vector(), turn((1, 0, 0), 35 * math.sin(4 * t)))
    if bone == "Arm":
        return (Vector(), turn((0, 0, 1), 60 * t))
    return None


def wave_pose(bone, f):
    t = (f - 5) / 30.0
    if bone == "Arm":
        return (Vector(), turn((1, 0, 0), 90 * math.sin(5 * t)))
    if bone == "Spine":
        return (Vector(), turn((0, 0, 1), 30 * t))
    if bone == "Root":
        return (Vector((0, 0, 0)), turn((0, 0, 1), 0))
    return None


def character():
    """The test character: an armature of four bones moved off the origin, a body weighted to
    up to three bones a vertex, a hat parented to the head bone, a Damped Track on the arm
    (baked by the export; on another bone than the hat's, see scenecheck.bone_prop_warnings),
    and two actions: Walk on frames 1-31, Wave on frames 5-25."""
    scene = empty_scene()
    rig = add_armature("Rig", location=(0.4, -0.2, 0.1), bones=CHARACTER_BONES)
    body = add_body(rig)
    hat = add_hat(rig)
    target = link(bpy.data.objects.new("LookAt", None))
    target.location = (1.5, -2.0, 1.6)
    track = rig.pose.bones["Arm"].constraints.new('DAMPED_TRACK')
    track.target = target
    track.track_axis = 'TRACK_Y'
    walk = key_action(rig, "Walk", range(1, 32, 5), walk_pose)
    wave = key_action(rig, "Wave", range(5, 26, 4), wave_pose)
    bpy.context.view_layer.update()
    return scene, rig, body, hat, (walk, wave)


def world_vertices(obj):
    """The object's evaluated vertices in world space (Blender's own deformation)."""
    depsgraph = bpy.context.evaluated_depsgraph_get()
    evaluated = obj.evaluated_get(depsgraph)
    mesh = evaluated.to_mesh()
    points = [tuple(evaluated.matrix_world @ v.co) for v in mesh.vertices]
    evaluated.to_mesh_clear()
    return points
