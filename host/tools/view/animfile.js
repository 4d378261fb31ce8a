// The animation file (.vna) read as vornak/animfile.cpp reads it, with the same findings in
// the same words, and the key times the engine gives it: key k at the sum of its durations
// 0..k, each multiplied by 1000 in single precision and truncated to whole milliseconds.
//
//   chunk 0   file root   one chunk 8 per mesh with a bone tree, and any chunks 10
//   chunk 8   bone        one chunk 7 (its keys), then one chunk 8 per child bone
//   chunk 7   key list    int32 n, n records of 36 bytes: float32 seconds to the next key,
//                         rotation x, y, z, w, translation x, y, z, rotation x again
//   chunk 10  boxes       int32 n, n x (position x, y, z, size x, y, z) float32
(function (view) {
    'use strict';
    const chunks = view.chunks || require('./chunks.js');
    const { FileProblems, Bytes, buildFileTree, exactCount, walkBoneTree } = chunks;

    const unitTolerance = 1e-5;
    const isAnimContainer = (id) => id === 0 || id === 8;
    const int32Min = -2147483648,
        int32Max = 2147483647;

    // trunc(seconds * 1000) added to a running time, the product in single precision, the
    // sum held in the int32 range, as the engine's reader adds it.
    function addMilliseconds(time, seconds) {
        const product = Math.fround(seconds * 1000);
        if (Number.isNaN(product)) return time;
        if (!(product > -2147483648 && product < 2147483648)) return product < 0 ? int32Min : int32Max;
        return Math.min(int32Max, Math.max(int32Min, time + Math.trunc(product)));
    }

    // Reads a whole animation file. Returns { status, problems, trees: [{ bones }], boxCount }
    // where each bone has its parent (index in its tree) and keys { time, rotation,
    // translation } with engine times.
    function readAnimFile(bytes) {
        const data = new Bytes(bytes);
        const problems = new FileProblems();
        const file = { status: 0, problems, trees: [], boxCount: 0 };
        const nodes = buildFileTree(data, isAnimContainer, 0, problems);
        if (!nodes) {
            file.status = 2;
            return file;
        }
        let wrongType = false;
        for (let n = nodes[0].firstChild; n >= 0; n = nodes[n].nextSibling) {
            const chunk = nodes[n];
            if (chunk.id === 8) readTree(file, data, nodes, n);
            else if (chunk.id === 10) readBoxes(file, data, chunk);
            else if (chunk.id === 1 || chunk.id === 6) wrongType = true;
            else
                problems.add(
                    chunk.offset,
                    chunk.id,
                    'chunk ' + chunk.id + " does not belong in an animation file's root",
                );
        }
        if (wrongType) {
            problems.add(0, 0, "holds the mesh file's chunks 1 or 6: not an animation file");
            file.status = 2;
        }
        if (file.status === 0 && problems.count() > 0) file.status = 1;
        return file;
    }

    function readTree(file, data, nodes, n) {
        const tree = { bones: [] };
        const shape = { boneChunk: 8, dataChunk: 7, dataName: 'key list', dataAfter: 'keys' };
        walkBoneTree(nodes, n, shape, file.problems, (chunk, parent, keys) => {
            const bone = { offset: chunk.offset, parent, keys: [] };
            if (keys >= 0) readKeys(file, data, nodes[keys], bone);
            tree.bones.push(bone);
            return tree.bones.length - 1;
        });
        file.trees.push(tree);
    }

    function readKeys(file, data, chunk, bone) {
        const at = chunk.payloadOffset;
        const count = exactCount(data, at, chunk.payloadSize, 36);
        if (count < 0) {
            file.problems.add(
                at,
                chunk.id,
                'key list: count ' +
                    (chunk.payloadSize >= 4 ? data.i32(at) : -1) +
                    ' does not match the ' +
                    (chunk.payloadSize >= 4 ? chunk.payloadSize - 4 : 0) +
                    ' bytes after it (36 bytes a key)',
            );
            return;
        }
        const found = { notFinite: 0, negative: 0, notUnit: 0, fourth: 0 };
        let firstBad = 0;
        const note = (what, place) => {
            if (found.notFinite + found.negative + found.notUnit + found.fourth === 0) firstBad = place;
            ++found[what];
        };
        let time = 0;
        for (let k = 0; k < count; ++k) {
            const record = at + 4 + 36 * k;
            const duration = data.f32(record);
            const rotation = [0, 1, 2, 3].map((i) => data.f32(record + 4 + 4 * i));
            const translation = [0, 1, 2].map((i) => data.f32(record + 20 + 4 * i));
            let finite =
                Number.isFinite(duration) &&
                rotation.every(Number.isFinite) &&
                translation.every(Number.isFinite);
            const lengthSquared = rotation.reduce((sum, v) => sum + v * v, 0);
            if (!finite || !Number.isFinite(data.f32(record + 32))) note('notFinite', record);
            else if (duration < 0) note('negative', record);
            else if (Math.abs(Math.sqrt(lengthSquared) - 1) > unitTolerance) note('notUnit', record);
            if (data.u32(record + 32) !== data.u32(record + 4)) note('fourth', record + 32);
            time = addMilliseconds(time, duration);
            bone.keys.push({ duration, time, rotation, translation });
        }
        const say = (n, text) => n && file.problems.add(firstBad, chunk.id, 'key list: ' + n + text);
        say(found.notFinite, ' keys hold a float that is not finite');
        say(found.negative, ' keys have a negative duration');
        say(found.notUnit, ' keys have a rotation whose length is not 1');
        say(found.fourth, " keys have a fourth translation float other than the rotation's x");
    }

    function readBoxes(file, data, chunk) {
        const at = chunk.payloadOffset;
        const count = exactCount(data, at, chunk.payloadSize, 24);
        if (count < 0) {
            file.problems.add(
                at,
                chunk.id,
                'boxes: count ' +
                    (chunk.payloadSize >= 4 ? data.i32(at) : -1) +
                    ' does not match the ' +
                    (chunk.payloadSize >= 4 ? chunk.payloadSize - 4 : 0) +
                    ' bytes after it (24 bytes a box)',
            );
            return;
        }
        let notFinite = 0;
        for (let i = 0; i < 6 * count; ++i) notFinite += Number.isFinite(data.f32(at + 4 + 4 * i)) ? 0 : 1;
        if (notFinite) file.problems.add(at + 4, chunk.id, 'boxes: ' + notFinite + ' floats not finite');
        file.boxCount += count;
    }

    // The engine's length of a tree in milliseconds: its root's last key time when looping;
    // one-shot, the time of the key before it (0 with one key), the step after the last
    // sample not being part of a clip that plays once.
    function engineDuration(tree, looping) {
        const keys = tree.bones.length > 0 ? tree.bones[0].keys : [];
        if (keys.length === 0) return 0;
        const length = keys[keys.length - 1].time;
        if (looping || length === 0) return length;
        return keys.length >= 2 ? keys[keys.length - 2].time : 0;
    }

    const api = { readAnimFile, engineDuration, addMilliseconds };
    if (typeof module === 'object' && module.exports) module.exports = api;
    else view.animfile = api;
})(typeof globalThis.quorvView === 'object' ? globalThis.quorvView : (globalThis.quorvView = {}));
