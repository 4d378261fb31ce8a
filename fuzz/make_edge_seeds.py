#!/usr/bin/env python3
"""Writes the seeds that take the fuzz targets to the edges of what they read: node chains just
within and just past the depth limit, counts past the count limits, accessors without bytes
behind them, and animation files nested thousands deep. Into fuzz/seeds/NAME/ beside the
others.

    fuzz/make_edge_seeds.py
"""
import json
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DEPTH_LIMIT = 256  # host/import/description/hierarchydepth.h


def write(target, name, data):
    folder = os.path.join(HERE, "seeds", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def compact(document):
    return json.dumps(document, separators=(",", ":"))


# JSON scenes: a chain of nodes, each the child of the one before, with a skin on the last.
def json_chain(depth):
    nodes = [{"name": "B0", "controller": {"position": [{"time": 0, "value": [0, 0, 0]},
                                                        {"time": 320, "value": [0, 0, 1]}]}}]
    nodes += [{"name": "B%d" % i, "parent": i - 1} for i in range(1, depth)]
    last = depth - 1
    nodes.append({"name": "Skin", "object": {
        "type": "mesh",
        "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]]},
        "derived": [{"modifiers": [{"type": "physique",
                                    "bind": [{"node": last, "transform": {"position": [0, 0, 0]}}],
                                    "vertices": [{"bone": last, "offset": [0, 0, 0]}] * 3}]}]}})
    return compact({"animation_range": [0, 320], "nodes": nodes})


write("jsonscene", "edge_chain_at_limit.json", json_chain(DEPTH_LIMIT))
write("jsonscene", "edge_chain_past_limit.json", json_chain(DEPTH_LIMIT + 1))
write("jsonscene", "edge_huge_range.json",
      json_chain(2).replace('"animation_range":[0,320]', '"animation_range":[-2147483648,2147483647]'))


# glTF documents: a node chain, and accessors whose counts no bytes stand behind.
def gltf_chain(depth):
    nodes = [{"name": "N%d" % i, "children": [i + 1]} for i in range(depth - 1)] + [{"name": "N%d" % (depth - 1)}]
    return compact({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": nodes})


def gltf_counts(count, sparse):
    accessor = {"componentType": 5126, "type": "VEC3", "count": count, "min": [0, 0, 0], "max": [0, 0, 0]}
    if sparse:
        accessor["sparse"] = {"count": 1, "indices": {"bufferView": 0, "componentType": 5125},
                              "values": {"bufferView": 1}}
    document = {
        "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, 1]}],
        "nodes": [{"name": "J"}, {"name": "M", "mesh": 0, "skin": 0}],
        "skins": [{"joints": [0]}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
        "accessors": [accessor],
        "animations": [{"channels": [{"sampler": 0, "target": {"node": 0, "path": "translation"}}],
                        "samplers": [{"input": 1, "output": 0}]}],
    }
    document["accessors"].append({"componentType": 5126, "type": "SCALAR", "count": count})
    if sparse:
        document["buffers"] = [{"uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAAAAAA==",
                                "byteLength": 16}]
        document["bufferViews"] = [{"buffer": 0, "byteLength": 4}, {"buffer": 0, "byteOffset": 4, "byteLength": 12}]
    return compact(document)


write("gltfreader", "edge_chain_past_limit.gltf", gltf_chain(DEPTH_LIMIT + 1))
write("gltfreader", "edge_zero_filled.gltf", gltf_counts(1 << 27, False))
write("gltfreader", "edge_sparse_huge_base.gltf", gltf_counts((1 << 27) - 1, True))


# Animation files: a chain of bones nested `depth` chunks deep.
def chunk(ident, payload=b"", subs=0):
    return struct.pack("<IHH", len(payload) + 8, ident, subs) + payload


def nested_bones(depth):
    inner = b""
    for level in range(depth):
        keys = chunk(7, struct.pack("<i", 1) + struct.pack("<9f", 1 / 30, 0, 0, 0, 1, level, 0, 0, 0))
        inner = chunk(8, keys + inner, 2 if level else 1)
    return chunk(0, inner, 1)


# The engine's reader (animfile) and the tools' reader of written files (writtenfile).
for target in ("animfile", "writtenfile"):
    write(target, "edge_nested_300", nested_bones(300))
    write(target, "edge_nested_3000", nested_bones(3000))
