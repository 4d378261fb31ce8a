# What is checked in the Blender scene before anything is exported: what refuses the export
# (worded for someone who works in Blender, not in glTF) and what is exported with a warning
# because the engine's files cannot hold it.
class SceneRefused(Exception):
    """The scene cannot be exported as it is; the message says what to change."""


def exported_objects(context, selected_only):
    """The objects the glTF exporter writes: the selected ones, or every object of the view layer."""
    return list(context.selected_objects) if selected_only else list(context.view_layer.objects)


def deforming_armatures(mesh):
    return [m.object for m in mesh.modifiers if m.type == 'ARMATURE' and m.object is not None]


def the_armature(objects, selected_only):
    """The one armature of the export; refuses none and several (the glTF exporter writes every
    action only for a single armature, and the files hold one skeleton a pair)."""
    armatures = [o for o in objects if o.type == 'ARMATURE']
    if not armatures:
        where = "among the selected objects" if selected_only else "in the scene"
        raise SceneRefused("No armature %s: the engine's files hold a mesh skinned to an armature's bones; "
                           "add an armature and an Armature modifier on the mesh" % where)
    if len(armatures) > 1:
        raise SceneRefused("Several armatures would be exported (%s): the files hold one skeleton; select one "
                           "armature with its meshes and tick Selected Only, one export each"
                           % ", ".join(sorted(a.name for a in armatures)))
    armature = armatures[0]
    for mesh in (o for o in objects if o.type == 'MESH'):
        for other in deforming_armatures(mesh):
            if other is not armature:
                raise SceneRefused("Mesh %s is deformed by armature %s, which is not exported: select it too"
                                   % (mesh.name, other.name))
    return armature


def uneven(scale, tolerance=1e-4):
    largest = max(abs(s) for s in scale)
    return largest > 0 and (max(scale) - min(scale)) > tolerance * largest


def scale_warnings(objects, actions):
    warnings = []
    for o in objects:
        if uneven(o.matrix_world.to_scale()):
            s = o.matrix_world.to_scale()
            warnings.append("Object %s is scaled unevenly (%.4g, %.4g, %.4g): the files hold rotation and "
                            "translation only, so its shape is not kept; apply the scale (Ctrl A > Scale)"
                            % (o.name, s[0], s[1], s[2]))
    for action in actions:
        for bone in sorted(uneven_bones(action)):
            warnings.append("Action %s scales bone %s unevenly: the files hold no scale, so it is not kept"
                            % (action.name, bone))
    return warnings


def uneven_bones(action):
    """Bones whose scale the action keys to different values on its three axes at some key."""
    curves = {}
    for curve in action.fcurves:
        if curve.data_path.startswith('pose.bones["') and curve.data_path.endswith('"].scale'):
            curves.setdefault(curve.data_path[len('pose.bones["'):-len('"].scale')], {})[curve.array_index] = curve
    bones = set()
    for bone, axes in curves.items():
        frames = {p.co[0] for c in axes.values() for p in c.keyframe_points}
        for f in frames:
            if uneven([axes[i].evaluate(f) if i in axes else 1.0 for i in range(3)]):
                bones.add(bone)
                break
    return bones


def close(a, b, tolerance=1e-5):
    return all(abs(x - y) <= tolerance for row_a, row_b in zip(a, b) for x, y in zip(row_a, row_b))


def bone_prop_warnings(objects):
    """Blender's glTF exporter (3.4) places an object parented to a bone by the bone's rest, and
    moves it there by the bone's current pose taken in the armature's own space but applied in
    the world's: when the armature object is moved, rotated or scaled and the bone is not at
    rest as the export starts (its constraints, or the current action and frame, move it), the
    object lands in the wrong place."""
    warnings = []
    for o in objects:
        if o.parent is None or o.parent_type != 'BONE' or o.parent.type != 'ARMATURE':
            continue
        bone = o.parent.pose.bones.get(o.parent_bone)
        if bone is None or close(o.parent.matrix_world, ((1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1))):
            continue
        if not close(bone.matrix, bone.bone.matrix_local):
            warnings.append("Object %s is parented to bone %s, which is not at rest now (its pose or constraints "
                            "move it) on armature %s, which is not at the origin: the glTF exporter puts %s in the "
                            "wrong place; export at a frame where %s is at rest, or clear the armature's transform"
                            % (o.name, bone.name, o.parent.name, o.name, bone.name))
    return warnings


def content_warnings(objects):
    """Shape keys, constraints the export does not bake, modifiers it does not apply."""
    warnings = bone_prop_warnings(objects)
    for o in objects:
        keys = o.data.shape_keys if o.type == 'MESH' and o.data.shape_keys else None
        if keys is not None and len(keys.key_blocks) > 1:
            warnings.append("Mesh %s has shape keys (%s): the files hold none, the mesh is exported in its "
                            "basis shape" % (o.name, ", ".join(k.name for k in keys.key_blocks[1:])))
        live = [c.name for c in o.constraints if c.enabled]
        if live:
            warnings.append("Object %s has constraints (%s): only bone constraints are baked into the actions; "
                            "bake the object's (Object > Animation > Bake Action) or parent it to a bone"
                            % (o.name, ", ".join(live)))
        if o.type == 'MESH':
            other = [m.name for m in o.modifiers if m.type != 'ARMATURE' and m.show_render]
            if other:
                warnings.append("Mesh %s has modifiers that are not applied (%s): the mesh is exported as it is "
                                "without them" % (o.name, ", ".join(other)))
    return warnings

