// The viewer page's readers against the C++ readers of vornak/: on the same bytes (written by
// quorv_view_reader_fixtures, with what the C++ readers made of them) the same status, the
// same first finding word for word, the same meshes and bones, and for files without
// findings (the only ones the page plays) the engine's key times and lengths.
// Run: QUORV_READER_FIXTURES=fixtures.json node --test tests/host/tools/view/readers.test.js
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');

const sources = path.join(__dirname, '..', '..', '..', '..', 'host', 'tools', 'view');
const { describeProblem, formatG } = require(path.join(sources, 'chunks.js'));
const { readMeshFile } = require(path.join(sources, 'meshfile.js'));
const { readAnimFile, engineDuration } = require(path.join(sources, 'animfile.js'));
const pose = require(path.join(sources, 'pose.js'));

const fixtures = process.env.QUORV_READER_FIXTURES;

const firstOf = (file) => (file.problems.kept.length > 0 ? describeProblem(file.problems.kept[0]) : '');

test(
    'the readers say what the C++ readers say on every fixture',
    { skip: !fixtures && 'QUORV_READER_FIXTURES not set' },
    () => {
        const cases = JSON.parse(fs.readFileSync(fixtures, 'utf8'));
        assert.ok(cases.length > 500, 'the prefixes are there');
        for (const c of cases) {
            const bytes = new Uint8Array(Buffer.from(c.bytes, 'base64'));
            if (c.kind === 'mesh') {
                const file = readMeshFile(bytes);
                assert.deepStrictEqual(
                    { status: file.status, first: firstOf(file) },
                    { status: c.status, first: c.first },
                    c.name,
                );
                const meshes = file.meshes.map((m) => ({
                    vertices: m.vertexCount,
                    triangles: m.triangles.length / 3,
                    bones: m.boneCount,
                }));
                assert.deepStrictEqual(meshes, c.meshes, c.name);
                assert.deepStrictEqual(
                    file.bones.map((b) => ({ name: b.name, parent: b.parent })),
                    c.bones,
                    c.name,
                );
            } else {
                const file = readAnimFile(bytes);
                assert.deepStrictEqual(
                    { status: file.status, first: firstOf(file) },
                    { status: c.status, first: c.first },
                    c.name,
                );
                // The page plays only files without findings; on damaged ones the engine's reader
                // goes its own way (it takes any first sub-chunk for the key list).
                if (c.status !== 0) continue;
                const trees = file.trees.map((t) => ({
                    bones: t.bones.length,
                    times: t.bones.map((b) => b.keys.map((k) => k.time)),
                    looping: engineDuration(t, true),
                    once: engineDuration(t, false),
                }));
                assert.deepStrictEqual(trees, c.trees, c.name);
            }
        }
    },
);

test("numbers in findings print as C's %g prints them", () => {
    const table = [
        [0.5, 6, '0.5'],
        [2, 6, '2'],
        [1e-5, 6, '1e-05'],
        [123456789, 6, '1.23457e+08'],
        [0.70710677, 7, '0.7071068'],
        [-0.0001, 6, '-0.0001'],
        [100000, 6, '100000'],
        [1000000, 6, '1e+06'],
        [NaN, 6, 'nan'],
        [-Infinity, 6, '-inf'],
    ];
    for (const [value, precision, text] of table)
        assert.strictEqual(formatG(value, precision), text, String(value));
});

test('a clip plays at the engine key times, a one-shot root has its last key moved back', () => {
    // One bone, keys at 33, 66 and 99 ms, translated 0, 1 and 2 along x.
    const keys = [0, 1, 2].map((k) => ({
        time: 33 * (k + 1),
        rotation: [0, 0, 0, 1],
        translation: [k, 0, 0],
    }));
    const file = { trees: [{ bones: [{ parent: -1, keys }] }] };
    const looping = pose.makeClip('walk', file, true);
    const once = pose.makeClip('walk', file, false);
    assert.deepStrictEqual([looping.duration, once.duration], [99, 66]);
    const at = (clip, ms) =>
        pose.keyTransform(clip.trees[0][0].keys, clip.trees[0][0].times, ms).translation[0];
    assert.deepStrictEqual(
        [at(looping, 0), at(looping, 49.5), at(looping, 82.5), at(looping, 500)],
        [0, 0.5, 1.5, 2],
    );
    // Once, the root reaches its last key where the key before it stands: no blend after 66 ms.
    assert.deepStrictEqual([at(once, 49.5), at(once, 66.5), at(looping, 66.5)], [0.5, 2, 1 + 0.5 / 33]);
});

test('rotations blend along the shorter arc and stay unit length', () => {
    const s = Math.SQRT1_2;
    const keys = [
        { rotation: [0, 0, 0, 1], translation: [0, 0, 0] },
        { rotation: [0, 0, -s, -s], translation: [0, 0, 0] }, // 90 degrees about z, stored as -q
    ];
    const half = pose.keyTransform(keys, [0, 100], 50).rotation;
    assert.ok(Math.abs(Math.hypot(...half) - 1) < 1e-12);
    const turned = pose.apply({ rotation: half, translation: [0, 0, 0] }, [1, 0, 0]);
    assert.ok(Math.abs(turned[0] - s) < 1e-9 && Math.abs(turned[1] - s) < 1e-9, String(turned));
});

test('the cameras stand where their views say', () => {
    const box = { min: [-1, -1, 0], max: [1, 1, 2], empty: false };
    const front = pose.makeCamera(box, 100, 100, 0, 0, false);
    const left = pose.makeCamera(box, 100, 100, 90, 0, false);
    const top = pose.makeCamera(box, 100, 100, 0, 0, true);
    const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) < 1e-12);
    assert.ok(near(front.forward, [0, 1, 0]), 'front looks to +Y, at the face of a figure facing -Y');
    assert.ok(near(left.forward, [-1, 0, 0]), 'left stands at +X, the left of a figure facing -Y');
    assert.ok(near(top.forward, [0, 0, -1]) && near(top.up, [0, 1, 0]));
    assert.strictEqual(front.scale, (0.88 * 100) / 2);
});
