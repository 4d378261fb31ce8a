#!/usr/bin/env python3
"""Writes the seed animation files of the animfile fuzz target into fuzz/seeds/animfile/."""
import os
import struct


def chunk(ident, payload=b"", subs=0):
    return struct.pack("<IHH", len(payload) + 8, ident, subs) + payload


def parent(ident, *subs):
    return chunk(ident, b"".join(subs), len(subs))


def key_list(*durations):
    out = struct.pack("<i", len(durations))
    for k, d in enumerate(durations):
        rotation = (0.0, 0.0, 0.0, 1.0)
        out += struct.pack("<9f", d, *rotation, float(k), 2.0, 3.0, rotation[0])
    return chunk(7, out)


def bone(keys, *children):
    return parent(8, keys, *children)


def box_list(*boxes):
    return chunk(10, struct.pack("<i", len(boxes)) + b"".join(struct.pack("<6f", *b) for b in boxes))


step = 160 / 4800
seeds = {
    "empty_root": parent(0),
    "one_bone": parent(0, bone(key_list(0.5, 0.25, 0.0333333))),
    "tree_and_boxes": parent(
        0,
        box_list((1, 2, 3, 2, 4, 4)),
        bone(key_list(step, step), bone(key_list(step), bone(key_list(step, step, step))), bone(key_list())),
        bone(key_list(step)),
        box_list((0, 0, 0, 6, 0, 8), (1, 1, 1, 1, 1, 1)),
    ),
}

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds", "animfile")
os.makedirs(here, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
