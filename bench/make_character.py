#!/usr/bin/env python3
"""Writes a generated skinned character for the benchmarks, as .gltf (one embedded base64
buffer) or .glb (by the output's extension).

    bench/make_character.py OUT [--vertices N] [--bones B] [--meshes M] [--clips C] [--seconds S]

The figure: B joints in a balanced binary tree under one root node, M skinned meshes (each a
cylinder of about N / M vertices wound around the tree, 4 influences per vertex, normals and
texture coordinates, 32-bit indices) sharing one skin, and C clips of S seconds each that turn
every joint (LINEAR, 24 keys per second) and move the root. The same arguments give the same
bytes, so paired runs read identical files.
"""
import argparse
import base64
import json
import math
import struct


def joint_tree(bones):
    parents = [-1] + [(i - 1) // 2 for i in range(1, bones)]
    offsets = []
    for i in range(bones):
        depth = 0
        j = i
        while parents[j] >= 0:
            j = parents[j]
            depth += 1
        side = -1.0 if i % 2 else 1.0
        offsets.append((0.0, 0.0, 0.0) if i == 0 else (0.05 * side, 0.12, 0.01 * depth))
    worlds = []
    for i in range(bones):
        p = parents[i]
        base = worlds[p] if p >= 0 else (0.0, 0.0, 0.0)
        worlds.append(tuple(base[k] + offsets[i][k] for k in range(3)))
    return parents, offsets, worlds


class Buffer:
    def __init__(self):
        self.data = bytearray()
        self.views = []
        self.accessors = []

    def add(self, payload, count, ctype, atype, target=None, minmax=None):
        while len(self.data) % 4:
            self.data.append(0)
        view = {"buffer": 0, "byteOffset": len(self.data), "byteLength": len(payload)}
        if target:
            view["target"] = target
        self.data += payload
        self.views.append(view)
        accessor = {"bufferView": len(self.views) - 1, "componentType": ctype, "count": count, "type": atype}
        if minmax:
            accessor["min"], accessor["max"] = minmax
        self.accessors.append(accessor)
        return len(self.accessors) - 1


def cylinder(buf, mesh_index, meshes, vertices, worlds):
    bones = len(worlds)
    segments = 32
    rings = max(2, vertices // (meshes * segments))
    positions, normals, uvs, joints, weights = [], [], [], [], []
    for r in range(rings):
        t = r / (rings - 1)
        bone = min(bones - 1, int(t * (bones - 1)))
        cx, cy, cz = worlds[bone]
        for s in range(segments):
            a = 2 * math.pi * s / segments + mesh_index
            nx, nz = math.cos(a), math.sin(a)
            positions += [cx + 0.04 * nx, cy + 0.01 * (r % 7), cz + 0.04 * nz]
            normals += [nx, 0.0, nz]
            uvs += [s / segments, t]
            ring = [bone, max(0, bone - 1), min(bones - 1, bone + 1), (bone * 7 + s) % bones]
            joints += ring
            weights += [0.4, 0.3, 0.2, 0.1]
    count = rings * segments
    indices = []
    for r in range(rings - 1):
        for s in range(segments):
            a = r * segments + s
            b = r * segments + (s + 1) % segments
            indices += [a, a + segments, b, b, a + segments, b + segments]
    low = [min(positions[k::3]) for k in range(3)]
    high = [max(positions[k::3]) for k in range(3)]
    attributes = {
        "POSITION": buf.add(struct.pack("<%df" % len(positions), *positions), count, 5126, "VEC3", 34962,
                            (low, high)),
        "NORMAL": buf.add(struct.pack("<%df" % len(normals), *normals), count, 5126, "VEC3", 34962),
        "TEXCOORD_0": buf.add(struct.pack("<%df" % len(uvs), *uvs), count, 5126, "VEC2", 34962),
        "JOINTS_0": buf.add(struct.pack("<%dH" % len(joints), *joints), count, 5123, "VEC4", 34962),
        "WEIGHTS_0": buf.add(struct.pack("<%df" % len(weights), *weights), count, 5126, "VEC4", 34962),
    }
    index_accessor = buf.add(struct.pack("<%dI" % len(indices), *indices), len(indices), 5125, "SCALAR", 34963)
    return {"name": "Mesh%d" % mesh_index,
            "primitives": [{"attributes": attributes, "indices": index_accessor, "material": 0}]}


def clip(buf, clip_index, seconds, bones, first_joint):
    keys = max(2, int(seconds * 24) + 1)
    times = [k / 24.0 for k in range(keys)]
    time_accessor = buf.add(struct.pack("<%df" % keys, *times), keys, 5126, "SCALAR",
                            minmax=([times[0]], [times[-1]]))
    samplers, channels = [], []
    for j in range(bones):
        rotations = []
        for k in range(keys):
            angle = 0.3 * math.sin(2 * math.pi * (times[k] / 2.0 + j / bones + clip_index / 7.0))
            rotations += [math.sin(angle / 2), 0.0, 0.0, math.cos(angle / 2)]
        samplers.append({"input": time_accessor, "interpolation": "LINEAR",
                         "output": buf.add(struct.pack("<%df" % len(rotations), *rotations), keys, 5126, "VEC4")})
        channels.append({"sampler": len(samplers) - 1, "target": {"node": first_joint + j, "path": "rotation"}})
    moves = []
    for k in range(keys):
        moves += [0.0, 0.05 * math.sin(times[k]), 0.1 * times[k] / max(seconds, 1e-6)]
    samplers.append({"input": time_accessor, "interpolation": "LINEAR",
                     "output": buf.add(struct.pack("<%df" % len(moves), *moves), keys, 5126, "VEC3")})
    channels.append({"sampler": len(samplers) - 1, "target": {"node": first_joint, "path": "translation"}})
    return {"name": "Clip%d" % clip_index, "samplers": samplers, "channels": channels}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("out")
    parser.add_argument("--vertices", type=int, default=62000)
    parser.add_argument("--bones", type=int, default=128)
    parser.add_argument("--meshes", type=int, default=1)
    parser.add_argument("--clips", type=int, default=1)
    parser.add_argument("--seconds", type=float, default=4.0)
    args = parser.parse_args()

    parents, offsets, worlds = joint_tree(args.bones)
    buf = Buffer()
    first_joint = 1  # node 0 is the scene root "Character"
    nodes = [{"name": "Character", "children": [first_joint]}]
    for j in range(args.bones):
        node = {"name": "Joint%d" % j, "translation": list(offsets[j])}
        children = [first_joint + c for c in range(args.bones) if parents[c] == j]
        if children:
            node["children"] = children
        nodes.append(node)
    inverse_binds = []
    for w in worlds:
        inverse_binds += [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -w[0], -w[1], -w[2], 1]
    ibm = buf.add(struct.pack("<%df" % len(inverse_binds), *inverse_binds), args.bones, 5126, "MAT4")
    skin = {"joints": [first_joint + j for j in range(args.bones)], "inverseBindMatrices": ibm,
            "skeleton": first_joint}
    meshes = [cylinder(buf, m, args.meshes, args.vertices, worlds) for m in range(args.meshes)]
    for m in range(args.meshes):
        nodes.append({"name": "Body%d" % m, "mesh": m, "skin": 0})
        nodes[0]["children"].append(len(nodes) - 1)
    animations = [clip(buf, c, args.seconds, args.bones, first_joint) for c in range(args.clips)]

    document = {
        "asset": {"version": "2.0", "generator": "quorv bench/make_character.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": nodes,
        "meshes": meshes,
        "materials": [{"name": "Skin"}],
        "skins": [skin],
        "animations": animations,
        "accessors": buf.accessors,
        "bufferViews": buf.views,
        "buffers": [{"byteLength": len(buf.data)}],
    }
    if args.out.lower().endswith(".glb"):
        text = json.dumps(document, separators=(",", ":")).encode()
        text += b" " * (-len(text) % 4)
        binary = bytes(buf.data) + b"\0" * (-len(buf.data) % 4)
        total = 12 + 8 + len(text) + 8 + len(binary)
        with open(args.out, "wb") as f:
            f.write(struct.pack("<III", 0x46546C67, 2, total))
            f.write(struct.pack("<II", len(text), 0x4E4F534A) + text)
            f.write(struct.pack("<II", len(binary), 0x004E4942) + binary)
    else:
        document["buffers"][0]["uri"] = "data:application/octet-stream;base64," + base64.b64encode(buf.data).decode()
        with open(args.out, "w") as f:
            json.dump(document, f, separators=(",", ":"))


if __name__ == "__main__":
    main()
