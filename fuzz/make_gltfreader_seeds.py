#!/usr/bin/env python3
"""Writes the seed scenes of the gltfreader fuzz target into fuzz/seeds/gltfreader/ (or the
folder given): small documents of our own covering the container, data URIs, every accessor
component type, sparse storage, strips, skins and every sampler interpolation."""
import base64
import json
import os
import struct
import sys


class Doc:
    def __init__(self):
        self.bin = b""
        self.views = []
        self.accessors = []

    def view(self, data, stride=None):
        offset = len(self.bin)
        self.bin += data + b"\0" * (-len(data) % 4)
        view = {"buffer": 0, "byteOffset": offset, "byteLength": len(data)}
        if stride:
            view["byteStride"] = stride
        self.views.append(view)
        return len(self.views) - 1

    def accessor(self, fmt, values, component_type, kind, **extra):
        view = self.view(struct.pack("<%d%s" % (len(values), fmt), *values))
        width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}[kind]
        self.accessors.append(dict(bufferView=view, componentType=component_type,
                                   count=len(values) // width, type=kind, **extra))
        return len(self.accessors) - 1

    def document(self, **members):
        doc = {"asset": {"version": "2.0"}, "bufferViews": self.views, "accessors": self.accessors}
        doc.update(members)
        return doc

    def gltf(self, **members):
        uri = "data:application/octet-stream;base64," + base64.b64encode(self.bin).decode()
        doc = self.document(buffers=[{"uri": uri, "byteLength": len(self.bin)}], **members)
        return json.dumps(doc, separators=(",", ":")).encode()

    def glb(self, **members):
        text = json.dumps(self.document(buffers=[{"byteLength": len(self.bin)}], **members),
                          separators=(",", ":")).encode()
        text += b" " * (-len(text) % 4)
        total = 12 + 8 + len(text) + 8 + len(self.bin)
        return (b"glTF" + struct.pack("<II", 2, total) + struct.pack("<I", len(text)) + b"JSON" + text +
                struct.pack("<I", len(self.bin)) + b"BIN\0" + self.bin)


def skinned_character():
    doc = Doc()
    positions = doc.accessor("f", [0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0], 5126, "VEC3")
    normals = doc.accessor("b", [0, 0, 127] * 4, 5120, "VEC3", normalized=True)
    uvs = doc.accessor("H", [0, 0, 65535, 0, 0, 65535, 65535, 65535], 5123, "VEC2", normalized=True)
    joints = doc.accessor("B", [0, 1, 0, 0] * 4, 5121, "VEC4")
    weights = doc.accessor("B", [128, 127, 0, 0] * 4, 5121, "VEC4", normalized=True)
    indices = doc.accessor("H", [0, 1, 2, 3], 5123, "SCALAR")
    identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]
    binds = doc.accessor("f", identity * 2, 5126, "MAT4")
    times = doc.accessor("f", [0, 0.5, 1], 5126, "SCALAR")
    moves = doc.accessor("f", [0, 0, 0, 0, 1, 0, 0, 2, 0], 5126, "VEC3")
    turns = doc.accessor("h", [0, 0, 0, 32767, 0, 23170, 0, 23170, 0, 32767, 0, 0], 5122, "VEC4",
                         normalized=True)
    spline = doc.accessor("f", [0, 0, 0, 1, 1, 1, 0, 0, 0] * 3, 5126, "VEC3")
    members = dict(
        scene=0, scenes=[{"nodes": [0, 1]}],
        nodes=[{"mesh": 0, "skin": 0}, {"name": "Root", "children": [2], "rotation": [0, 0, 0, 1]},
               {"name": "Arm", "matrix": identity}],
        meshes=[{"primitives": [{"attributes": {"POSITION": positions, "NORMAL": normals, "TEXCOORD_0": uvs,
                                                "JOINTS_0": joints, "WEIGHTS_0": weights},
                                 "indices": indices, "mode": 5, "material": 0}]}],
        materials=[{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0, "extensions": {
            "KHR_texture_transform": {"offset": [0.5, 0], "scale": [2, 2], "rotation": 0.1}}}}}],
        skins=[{"joints": [1, 2], "inverseBindMatrices": binds, "skeleton": 1}],
        animations=[{"name": "Wave", "samplers": [
            {"input": times, "output": moves, "interpolation": "STEP"},
            {"input": times, "output": turns},
            {"input": times, "output": spline, "interpolation": "CUBICSPLINE"}],
            "channels": [{"sampler": 0, "target": {"node": 2, "path": "translation"}},
                         {"sampler": 1, "target": {"node": 1, "path": "rotation"}},
                         {"sampler": 2, "target": {"node": 2, "path": "scale"}}]}],
        extensionsUsed=["KHR_texture_transform", "KHR_mesh_quantization"])
    return doc, members


def sparse_fan():
    doc = Doc()
    positions = doc.accessor("f", [0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0], 5126, "VEC3")
    sparse_indices = doc.view(struct.pack("<2I", 1, 3))
    sparse_values = doc.view(struct.pack("<6f", 2, 0, 0, 0, 2, 0))
    doc.accessors[positions]["sparse"] = {
        "count": 2, "indices": {"bufferView": sparse_indices, "componentType": 5125},
        "values": {"bufferView": sparse_values}}
    interleaved = doc.view(struct.pack("<16f", *([0, 0, 1, 0] * 4)), stride=16)
    doc.accessors.append({"bufferView": interleaved, "componentType": 5126, "count": 4, "type": "VEC3"})
    return doc, dict(nodes=[{"mesh": 0}], meshes=[{"primitives": [
        {"attributes": {"POSITION": positions, "NORMAL": len(doc.accessors) - 1}, "mode": 6}]}])


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "seeds", "gltfreader")
    os.makedirs(out, exist_ok=True)
    character, members = skinned_character()
    fan, fan_members = sparse_fan()
    seeds = {
        "character.gltf": character.gltf(**members),
        "character.glb": character.glb(**members),
        "sparse_fan.gltf": fan.gltf(**fan_members),
        "empty.gltf": json.dumps({"asset": {"version": "2.0"}}).encode(),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
