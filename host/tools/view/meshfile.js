// The mesh file (.vn3) read as vornak/meshfile.cpp reads it: every chunk, every count and
// size checked against the bytes that are there, each fault a finding in the same order and
// words. What the page draws: per mesh its vertices (bone space), its triangles and its bones.
//
//   chunk 0  file root     per mesh: one chunk 1, then one chunk 6 when the mesh has bones
//   chunk 1  mesh          sub-chunks 2, 3, 4 (each when not empty), then 5 or 9
//   chunk 2  positions     int32 n, n x (x, y, z, 1.0) float32
//   chunk 3  normals       int32 n, n x (x, y, z) float32
//   chunk 4  uvs           int32 n, n x (u, v) float32
//   chunk 5  indices       int32 n, n x uint16; or 8 groups (int32 first, end, n, n x uint16
//                          map positions), then int32 m, m x uint16 (the map)
//   chunk 9  strip         int32 n, n x uint16, odd triangles turned, joins dropped
//   chunk 6  bone          one chunk 7, then one chunk 6 per child
//   chunk 7  bone data     int32 first vertex, int32 count, int32 L, L name bytes with the
//                          NUL, rotation x, y, z, w, translation x, y, z, rotation x again
(function (view) {
    'use strict';
    const chunks = view.chunks || require('./chunks.js');
    const { formatG, FileProblems, Bytes, buildFileTree, exactCount, walkBoneTree } = chunks;

    const unitTolerance = 1e-5;
    const isMeshContainer = (id) => id === 0 || id === 1 || id === 6;
    // The sub-chunks of a mesh come in this order, 5 or 9 last, each at most once.
    const stageOf = { 2: 1, 3: 2, 4: 3, 5: 4, 9: 4 };

    // Reads a whole mesh file. Returns { status: 0 whole, 1 with problems, 2 unreadable,
    // problems, meshes, bones }. Never reads outside `bytes` (a Uint8Array).
    function readMeshFile(bytes) {
        const data = new Bytes(bytes);
        const problems = new FileProblems();
        const file = { status: 0, problems, meshes: [], bones: [] };
        const nodes = buildFileTree(data, isMeshContainer, 0, problems);
        if (!nodes) {
            file.status = 2;
            return file;
        }
        let wrongType = false;
        for (let n = nodes[0].firstChild; n >= 0; n = nodes[n].nextSibling) {
            const chunk = nodes[n];
            if (chunk.id === 1) readMesh(file, data, nodes, n);
            else if (
                chunk.id === 6 &&
                file.meshes.length > 0 &&
                file.meshes[file.meshes.length - 1].firstBone < 0
            )
                readBoneTree(file, data, nodes, n);
            else if (chunk.id === 6)
                problems.add(chunk.offset, chunk.id, 'a bone tree with no mesh of its own before it');
            else if (chunk.id === 8 || chunk.id === 10) wrongType = true;
            else
                problems.add(
                    chunk.offset,
                    chunk.id,
                    'chunk ' + chunk.id + " does not belong in a mesh file's root",
                );
        }
        if (wrongType) {
            problems.add(0, 0, "holds the animation file's chunks 8 or 10: not a mesh file");
            file.status = 2;
        }
        file.meshes.forEach((mesh, m) => checkVertexRuns(file, m));
        if (file.status === 0 && problems.count() > 0) file.status = 1;
        return file;
    }

    function readMesh(file, data, nodes, n) {
        const mesh = {
            offset: nodes[n].offset,
            vertexCount: 0,
            positions: new Float32Array(0),
            triangles: [],
            firstBone: -1,
            boneCount: 0,
            vertsUnsure: nodes[n].childCount !== nodes[n].declared,
        };
        file.meshes.push(mesh);
        let stage = 0;
        for (let c = nodes[n].firstChild; c >= 0; c = nodes[c].nextSibling) {
            const chunk = nodes[c];
            const wanted = stageOf[chunk.id] || 0;
            if (wanted === 0) {
                file.problems.add(
                    chunk.offset,
                    chunk.id,
                    'chunk ' + chunk.id + ' does not belong in a mesh chunk 1',
                );
                continue;
            }
            if (wanted <= stage) {
                file.problems.add(
                    chunk.offset,
                    chunk.id,
                    'chunk ' + chunk.id + ' out of order in its mesh (2, 3, 4, then 5 or 9)',
                );
                continue;
            }
            stage = wanted;
            if (wanted === 4) readIndexChunk(file, data, chunk, mesh);
            else readVertexChunk(file, data, chunk, mesh);
        }
    }

    function checkFloats(file, data, at, count, chunk, what) {
        let bad = 0;
        let first = 0;
        for (let i = 0; i < count; ++i)
            if (!Number.isFinite(data.f32(at + 4 * i)) && bad++ === 0) first = at + 4 * i;
        if (bad > 0)
            file.problems.add(
                first,
                chunk,
                what + ': ' + bad + ' floats not finite, the first at offset ' + first,
            );
    }

    function countText(data, chunk) {
        return chunk.payloadSize >= 4 ? data.i32(chunk.payloadOffset) : -1;
    }

    function readVertexChunk(file, data, chunk, mesh) {
        const at = chunk.payloadOffset;
        const size = chunk.payloadSize;
        const record = chunk.id === 2 ? 16 : chunk.id === 3 ? 12 : 8;
        const what = chunk.id === 2 ? 'positions' : chunk.id === 3 ? 'normals' : 'uvs';
        const count = exactCount(data, at, size, record);
        if (count < 0) {
            file.problems.add(
                at,
                chunk.id,
                what +
                    ': count ' +
                    countText(data, chunk) +
                    ' does not match the ' +
                    (size >= 4 ? size - 4 : 0) +
                    ' bytes after it (' +
                    record +
                    ' bytes a record)',
            );
            if (chunk.id === 2) mesh.vertsUnsure = true;
            return;
        }
        if (chunk.id === 2) {
            mesh.positions = new Float32Array(3 * count);
            let notOne = 0;
            for (let i = 0; i < count; ++i) {
                for (let k = 0; k < 3; ++k) mesh.positions[3 * i + k] = data.f32(at + 4 + 16 * i + 4 * k);
                notOne += data.f32(at + 4 + 16 * i + 12) !== 1 ? 1 : 0;
            }
            mesh.vertexCount = count;
            if (notOne > 0)
                file.problems.add(
                    at,
                    chunk.id,
                    'positions: ' + notOne + ' have a fourth value other than 1.0',
                );
        } else if (mesh.vertsUnsure) {
            return;
        } else if (count !== mesh.vertexCount) {
            file.problems.add(
                at,
                chunk.id,
                what + ': ' + count + ' records for ' + mesh.vertexCount + ' vertices',
            );
            return;
        }
        checkFloats(file, data, at + 4, Math.floor((size - 4) / 4), chunk.id, what);
    }

    function readIndexChunk(file, data, chunk, mesh) {
        const size = chunk.payloadSize;
        if (chunk.id === 9) {
            if (!readPlainIndices(file, data, chunk, mesh, true))
                file.problems.add(
                    chunk.payloadOffset,
                    chunk.id,
                    'strip: count ' +
                        countText(data, chunk) +
                        ' does not match the ' +
                        (size >= 4 ? size - 4 : 0) +
                        ' bytes after it (2 bytes an index)',
                );
            return;
        }
        if (readPlainIndices(file, data, chunk, mesh, false) || readGroupedIndices(file, data, chunk, mesh))
            return;
        file.problems.add(
            chunk.payloadOffset,
            chunk.id,
            'indices: count ' +
                countText(data, chunk) +
                ' does not match the ' +
                (size >= 4 ? size - 4 : 0) +
                ' bytes after it (2 bytes an index), nor do the bytes hold the grouped form',
        );
    }

    function addTriangle(file, mesh, at, chunk, a, b, c) {
        const n = mesh.vertexCount;
        if (a >= n || b >= n || c >= n) {
            if (!mesh.vertsUnsure)
                file.problems.add(
                    at,
                    chunk,
                    'a triangle (' + a + ', ' + b + ', ' + c + ") past the mesh's " + n + ' vertices',
                );
            return;
        }
        mesh.triangles.push(a, b, c);
    }

    function readPlainIndices(file, data, chunk, mesh, strip) {
        const at = chunk.payloadOffset;
        const count = exactCount(data, at, chunk.payloadSize, 2);
        if (count < 0) return false;
        const index = (k) => data.u16(at + 4 + 2 * k);
        const place = (k) => at + 4 + 2 * k;
        if (!strip) {
            if (count % 3 !== 0)
                file.problems.add(at, chunk.id, 'indices: ' + count + ' is not a whole number of triangles');
            for (let k = 0; k + 2 < count; k += 3)
                addTriangle(file, mesh, place(k), chunk.id, index(k), index(k + 1), index(k + 2));
            return true;
        }
        for (let k = 0; k + 2 < count; ++k) {
            const a = index(k),
                b = index(k + 1),
                c = index(k + 2);
            if (a === b || b === c || a === c) continue; // a join between two runs of the strip
            if (k % 2 === 0) addTriangle(file, mesh, place(k), chunk.id, a, b, c);
            else addTriangle(file, mesh, place(k), chunk.id, b, a, c);
        }
        return true;
    }

    function readGroupedIndices(file, data, chunk, mesh) {
        const base = chunk.payloadOffset;
        const size = chunk.payloadSize;
        const records = [];
        let cursor = 0;
        for (let g = 0; g < 8; ++g) {
            if (size - cursor < 12) return false;
            const n = data.i32(base + cursor + 8);
            if (n < 0 || n > Math.floor((size - cursor - 12) / 2)) return false;
            records.push(cursor);
            cursor += 12 + 2 * n;
        }
        if (size - cursor < 4) return false;
        const mapAt = cursor + 4;
        const m = data.i32(base + cursor);
        if (m < 0 || (size - mapAt) % 2 !== 0 || (size - mapAt) / 2 !== m) return false;
        for (let g = 0; g < 8; ++g) {
            const at = records[g];
            const first = data.i32(base + at),
                end = data.i32(base + at + 4),
                n = data.i32(base + at + 8);
            const offset = base + at;
            if (first < 0 || first > end || end > m) {
                file.problems.add(
                    offset,
                    chunk.id,
                    'group ' + g + ': map positions ' + first + ' to ' + end + ' outside the map of ' + m,
                );
                continue;
            }
            if (n % 3 !== 0)
                file.problems.add(
                    offset,
                    chunk.id,
                    'group ' + g + ': ' + n + ' indices is not a whole number of triangles',
                );
            for (let k = 0; k + 2 < n; k += 3) {
                const corner = [0, 0, 0];
                let inside = true;
                for (let c = 0; c < 3; ++c) {
                    const position = data.u16(base + at + 12 + 2 * (k + c));
                    inside = inside && position >= first && position < end;
                    corner[c] = inside ? data.u16(base + mapAt + 2 * position) : 0;
                }
                if (!inside)
                    file.problems.add(
                        offset + 12 + 2 * k,
                        chunk.id,
                        'group ' +
                            g +
                            ': a triangle uses a map position outside ' +
                            first +
                            ' to ' +
                            (end - 1),
                    );
                else addTriangle(file, mesh, offset + 12 + 2 * k, chunk.id, corner[0], corner[1], corner[2]);
            }
        }
        return true;
    }

    function readBoneTree(file, data, nodes, n) {
        const mesh = file.meshes[file.meshes.length - 1];
        mesh.firstBone = file.bones.length;
        const shape = { boneChunk: 6, dataChunk: 7, dataName: 'bone data', dataAfter: 'data' };
        walkBoneTree(nodes, n, shape, file.problems, (chunk, parent, dataNode) => {
            const bone = {
                offset: chunk.offset,
                parent,
                firstVertex: 0,
                vertexCount: 0,
                name: '',
                rotation: [0, 0, 0, 1],
                translation: [0, 0, 0],
            };
            if (dataNode >= 0) readBoneRecord(file, data, nodes[dataNode], bone);
            file.bones.push(bone);
            ++mesh.boneCount;
            return file.bones.length - 1;
        });
    }

    function readBoneRecord(file, data, chunk, bone) {
        const at = chunk.payloadOffset;
        const size = chunk.payloadSize;
        if (size < 12) {
            file.problems.add(
                chunk.offset,
                chunk.id,
                'bone data: ' + size + ' bytes, fewer than the 12 before the name',
            );
            return;
        }
        bone.firstVertex = data.i32(at);
        bone.vertexCount = data.i32(at + 4);
        const length = data.i32(at + 8);
        const room = size - 12;
        if (length < 1 || length > room || room - length < 32) {
            file.problems.add(
                at + 8,
                chunk.id,
                'bone data: a name length of ' +
                    length +
                    ' leaves no room for the 32 bytes of transform in ' +
                    size +
                    ' bytes',
            );
            return;
        }
        if (room - length > 32)
            file.problems.add(
                chunk.offset,
                chunk.id,
                'bone data: ' + (room - length - 32) + ' bytes after the transform',
            );
        let nameLength = 0;
        while (nameLength < length && data.bytes[at + 12 + nameLength] !== 0) ++nameLength;
        if (nameLength === length)
            file.problems.add(at + 12, chunk.id, 'bone data: the name has no terminating NUL');
        else if (nameLength + 1 < length)
            file.problems.add(at + 12, chunk.id, 'bone data: the name holds a NUL before its end');
        // The bytes as they stand (one character a byte), as the C readers print them.
        bone.name = Array.from(data.bytes.subarray(at + 12, at + 12 + nameLength), (c) =>
            String.fromCharCode(c),
        ).join('');
        const floats = at + 12 + length;
        for (let k = 0; k < 4; ++k) bone.rotation[k] = data.f32(floats + 4 * k);
        for (let k = 0; k < 3; ++k) bone.translation[k] = data.f32(floats + 16 + 4 * k);
        checkFloats(file, data, floats, 8, chunk.id, 'bone data');
        let lengthSquared = 0;
        for (const v of bone.rotation) lengthSquared += v * v;
        if (Number.isFinite(lengthSquared) && Math.abs(Math.sqrt(lengthSquared) - 1) > unitTolerance)
            file.problems.add(
                floats,
                chunk.id,
                "bone data: the rotation's length is " + formatG(Math.sqrt(lengthSquared), 7) + ', not 1',
            );
        if (data.u32(floats + 28) !== data.u32(floats))
            file.problems.add(
                floats + 28,
                chunk.id,
                'bone data: the fourth translation float ' +
                    formatG(data.f32(floats + 28)) +
                    " is not the rotation's x " +
                    formatG(bone.rotation[0]),
            );
    }

    function checkVertexRuns(file, m) {
        const mesh = file.meshes[m];
        const n = mesh.vertexCount;
        if (mesh.vertsUnsure) return;
        if (mesh.firstBone < 0) {
            if (n > 0)
                file.problems.add(
                    mesh.offset,
                    1,
                    'mesh ' + m + ': ' + n + ' vertices and no bone tree to own them',
                );
            return;
        }
        const owned = new Uint8Array(n);
        for (let b = mesh.firstBone; b < mesh.firstBone + mesh.boneCount; ++b) {
            const bone = file.bones[b];
            if (bone.firstVertex < 0 || bone.vertexCount < 0 || bone.firstVertex + bone.vertexCount > n) {
                file.problems.add(
                    bone.offset,
                    6,
                    'bone "' +
                        bone.name +
                        '": vertices ' +
                        bone.firstVertex +
                        ' to ' +
                        ((bone.firstVertex + bone.vertexCount - 1) | 0) +
                        " past the mesh's " +
                        n +
                        ' vertices',
                );
                continue;
            }
            let overlap = false;
            for (let v = bone.firstVertex; v < bone.firstVertex + bone.vertexCount; ++v)
                overlap = owned[v]++ !== 0 || overlap;
            if (overlap)
                file.problems.add(
                    bone.offset,
                    6,
                    'bone "' +
                        bone.name +
                        '": vertices ' +
                        bone.firstVertex +
                        ' to ' +
                        (bone.firstVertex + bone.vertexCount - 1) +
                        " overlap another bone's",
                );
        }
        for (let v = 0; v < n;) {
            if (owned[v] !== 0) {
                ++v;
                continue;
            }
            let end = v;
            while (end < n && owned[end] === 0) ++end;
            file.problems.add(
                mesh.offset,
                1,
                'mesh ' + m + ': vertices ' + v + ' to ' + (end - 1) + ' belong to no bone of its tree',
            );
            v = end;
        }
    }

    const api = { readMeshFile };
    if (typeof module === 'object' && module.exports) module.exports = api;
    else view.meshfile = api;
})(typeof globalThis.quorvView === 'object' ? globalThis.quorvView : (globalThis.quorvView = {}));
