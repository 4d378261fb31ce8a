// Poses rebuilt from the two files as the engine rebuilds them (host/tools/pose.cpp says the
// same in C++): a bone's world transform is its key, then its bind local transform, then its
// parent's world transform; a vertex stored in its bone's space is moved by its bone's world
// transform. Row vectors, unit quaternions (x, y, z, w) rotating p to q p q^-1.
//
// Between two keys the translation is interpolated linearly and the rotation by normalised
// linear interpolation along the shorter arc; before the first key a bone holds its first,
// after the last its last. A clip that plays once has its root's last key moved back to the
// key before it, as the engine's animation manager moves it.
(function (view) {
    'use strict';

    function hamilton(a, b) {
        return [
            a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
            a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
            a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
            a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2],
        ];
    }

    function rotate(q, v) {
        const c = [q[1] * v[2] - q[2] * v[1], q[2] * v[0] - q[0] * v[2], q[0] * v[1] - q[1] * v[0]];
        const cc = [q[1] * c[2] - q[2] * c[1], q[2] * c[0] - q[0] * c[2], q[0] * c[1] - q[1] * c[0]];
        return [
            v[0] + 2 * (q[3] * c[0] + cc[0]),
            v[1] + 2 * (q[3] * c[1] + cc[1]),
            v[2] + 2 * (q[3] * c[2] + cc[2]),
        ];
    }

    function apply(t, p) {
        const r = rotate(t.rotation, p);
        return [r[0] + t.translation[0], r[1] + t.translation[1], r[2] + t.translation[2]];
    }

    // `first`, then `second`.
    function then(first, second) {
        return {
            rotation: hamilton(second.rotation, first.rotation),
            translation: apply(second, first.translation),
        };
    }

    const identity = () => ({ rotation: [0, 0, 0, 1], translation: [0, 0, 0] });

    function blend(a, b, s) {
        let dot = 0;
        for (let i = 0; i < 4; ++i) dot += a.rotation[i] * b.rotation[i];
        const sign = dot < 0 ? -1 : 1; // q and -q are one rotation: take the shorter arc
        const rotation = [0, 1, 2, 3].map((i) => a.rotation[i] + (sign * b.rotation[i] - a.rotation[i]) * s);
        const length = Math.hypot(...rotation);
        return {
            rotation: length > 0 ? rotation.map((v) => v / length) : a.rotation.slice(),
            translation: [0, 1, 2].map((i) => a.translation[i] + (b.translation[i] - a.translation[i]) * s),
        };
    }

    // The local key transform of one bone at engine time `ms`; `times` are the key times.
    function keyTransform(keys, times, ms) {
        const n = keys.length;
        if (n === 0) return identity();
        if (ms <= times[0]) return keys[0];
        for (let k = 1; k < n; ++k) {
            if (ms > times[k]) continue;
            const t0 = times[k - 1],
                t1 = times[k];
            return blend(keys[k - 1], keys[k], t1 > t0 ? (ms - t0) / (t1 - t0) : 1);
        }
        return keys[n - 1];
    }

    // One clip as the page plays it: per tree, per bone, the keys and their engine times,
    // with a one-shot root's last key moved back.
    function makeClip(name, animFile, looping) {
        const trees = animFile.trees.map((tree) =>
            tree.bones.map((bone, b) => {
                const times = bone.keys.map((k) => k.time);
                const n = times.length;
                if (!looping && b === 0 && n >= 2 && times[n - 1] !== 0) times[n - 1] = times[n - 2];
                return { keys: bone.keys, times };
            }),
        );
        let start = 0,
            end = 0,
            any = false;
        for (const tree of trees)
            for (const bone of tree) {
                if (bone.times.length === 0) continue;
                const first = bone.times[0],
                    last = bone.times[bone.times.length - 1];
                start = any ? Math.min(start, first) : first;
                end = any ? Math.max(end, last) : last;
                any = true;
            }
        const root = trees.length > 0 && trees[0].length > 0 ? trees[0][0].times : [];
        let duration = root.length > 0 ? root[root.length - 1] : 0;
        if (!looping && duration !== 0) duration = root.length >= 2 ? root[root.length - 2] : 0;
        return { name, trees, looping, start, end, duration };
    }

    // World transforms of every bone of the mesh file (its file order) at `ms`; no clip: the
    // bind pose. Mesh k with a bone tree is posed by tree k of the clip.
    function poseWorld(meshFile, clip, ms) {
        const world = new Array(meshFile.bones.length);
        let tree = 0;
        for (const mesh of meshFile.meshes) {
            if (mesh.firstBone < 0) continue;
            const keyed = clip && tree < clip.trees.length ? clip.trees[tree] : null;
            ++tree;
            for (let b = 0; b < mesh.boneCount; ++b) {
                const bone = meshFile.bones[mesh.firstBone + b];
                const key =
                    keyed && b < keyed.length ? keyTransform(keyed[b].keys, keyed[b].times, ms) : identity();
                const local = then(key, bone);
                world[mesh.firstBone + b] = bone.parent >= 0 ? then(local, world[bone.parent]) : local;
            }
        }
        return world;
    }

    // Which bone of the file owns each vertex of each mesh (-1: none, it stays as stored).
    function vertexOwners(meshFile) {
        return meshFile.meshes.map((mesh) => {
            const owner = new Int32Array(mesh.vertexCount).fill(-1);
            for (let b = 0; b < mesh.boneCount; ++b) {
                const bone = meshFile.bones[mesh.firstBone + b];
                if (
                    bone.firstVertex < 0 ||
                    bone.vertexCount < 0 ||
                    bone.firstVertex + bone.vertexCount > mesh.vertexCount
                )
                    continue;
                owner.fill(mesh.firstBone + b, bone.firstVertex, bone.firstVertex + bone.vertexCount);
            }
            return owner;
        });
    }

    function addToBox(box, p) {
        if (!p.every(Number.isFinite)) return;
        for (let i = 0; i < 3; ++i) {
            box.min[i] = box.empty ? p[i] : Math.min(box.min[i], p[i]);
            box.max[i] = box.empty ? p[i] : Math.max(box.max[i], p[i]);
        }
        box.empty = false;
    }

    const framingSteps = 64;

    // The box the pictures are framed on: the bind pose and the clip at 65 times spread evenly
    // from its first key to its last (preview.cpp frames its sheet on the same box), so the
    // figure stays in the picture wherever the clip takes it.
    function framingBox(meshFile, clip) {
        const owners = vertexOwners(meshFile);
        const box = { min: [0, 0, 0], max: [0, 0, 0], empty: true };
        const addPose = (world) =>
            meshFile.meshes.forEach((mesh, m) => {
                for (let v = 0; v < mesh.vertexCount; ++v) {
                    const p = [mesh.positions[3 * v], mesh.positions[3 * v + 1], mesh.positions[3 * v + 2]];
                    const owner = owners[m][v];
                    addToBox(box, owner >= 0 ? apply(world[owner], p) : p);
                }
            });
        addPose(poseWorld(meshFile, null, 0));
        if (clip) {
            // In single precision, as preview.cpp takes these times.
            const span = Math.fround(clip.end - clip.start);
            for (let i = 0; i <= framingSteps; ++i)
                addPose(
                    poseWorld(
                        meshFile,
                        clip,
                        Math.fround(clip.start + Math.fround(span * Math.fround(i / framingSteps))),
                    ),
                );
        }
        return box;
    }

    // The orthographic camera of the pictures (sheet.cpp's make_camera): the figure seen
    // from `azimuth` degrees (0 the front, at -Y looking to +Y; 90 its left; counter-clockwise
    // seen from above) and `elevation` degrees above, or from straight above with `top`;
    // centred on the box and scaled so it fills 88% of the picture's wider side.
    function makeCamera(box, width, height, azimuth, elevation, top) {
        const camera = { width, height, centreX: 0, centreY: 0, scale: 1 };
        if (top) {
            camera.right = [1, 0, 0];
            camera.up = [0, 1, 0];
            camera.forward = [0, 0, -1];
        } else {
            const a = (azimuth * Math.PI) / 180,
                e = (elevation * Math.PI) / 180;
            const ca = Math.cos(a),
                sa = Math.sin(a),
                ce = Math.cos(e),
                se = Math.sin(e);
            camera.right = [ca, sa, 0];
            camera.forward = [-sa * ce, ca * ce, -se];
            camera.up = [-sa * se, ca * se, ce];
        }
        if (box.empty) return camera;
        const dot = (p, d) => p[0] * d[0] + p[1] * d[1] + p[2] * d[2];
        let loX = 0,
            hiX = 0,
            loY = 0,
            hiY = 0,
            near = 0,
            far = 0;
        for (let corner = 0; corner < 8; ++corner) {
            const p = [
                corner & 1 ? box.max[0] : box.min[0],
                corner & 2 ? box.max[1] : box.min[1],
                corner & 4 ? box.max[2] : box.min[2],
            ];
            const x = dot(p, camera.right),
                y = dot(p, camera.up),
                z = dot(p, camera.forward);
            loX = corner ? Math.min(loX, x) : x;
            hiX = corner ? Math.max(hiX, x) : x;
            loY = corner ? Math.min(loY, y) : y;
            hiY = corner ? Math.max(hiY, y) : y;
            near = corner ? Math.min(near, z) : z;
            far = corner ? Math.max(far, z) : z;
        }
        camera.centreX = (loX + hiX) / 2;
        camera.centreY = (loY + hiY) / 2;
        camera.scale = (0.88 * width) / Math.max(hiX - loX, ((hiY - loY) * width) / height, 1e-6);
        camera.near = near;
        camera.far = far;
        return camera;
    }

    const api = { keyTransform, makeClip, poseWorld, vertexOwners, framingBox, makeCamera, apply };
    if (typeof module === 'object' && module.exports) module.exports = api;
    else view.pose = api;
})(typeof globalThis.quorvView === 'object' ? globalThis.quorvView : (globalThis.quorvView = {}));
