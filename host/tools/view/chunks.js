// The chunk framing of the written files, laid out flat with every fault a finding, as the
// engine-side readers of vornak/ lay it out (chunktree.cpp, fileproblems.cpp): the same
// walk, the same order of findings and the same words, so a damaged file gives the page the
// first message `quorv check` gives.
//
//   offset 0  uint32  size of the chunk: header, payload and every nested chunk
//   offset 4  uint16  identifier
//   offset 6  uint16  number of direct sub-chunks
//   offset 8          payload, or the sub-chunks
//
// Loaded by the page as a plain script (it fills globalThis.quorvView) and by node's tests
// with require().
(function (view) {
    'use strict';

    const keptLimit = 1000;
    const textRoom = 159; // the C readers keep 160 bytes with the NUL

    // C's %g with `precision` significant digits: the shortest of the fixed and the
    // exponent forms as printf chooses them, trailing zeros dropped.
    function formatG(value, precision = 6) {
        if (Number.isNaN(value)) return 'nan';
        if (!Number.isFinite(value)) return value < 0 ? '-inf' : 'inf';
        if (value === 0) return Object.is(value, -0) ? '-0' : '0';
        const exponential = value.toExponential(precision - 1);
        const exponent = Number(exponential.slice(exponential.indexOf('e') + 1));
        const trim = (s) => (s.includes('.') ? s.replace(/0+$/, '').replace(/\.$/, '') : s);
        if (exponent < -4 || exponent >= precision) {
            const mantissa = trim(exponential.slice(0, exponential.indexOf('e')));
            const digits = String(Math.abs(exponent)).padStart(2, '0');
            return mantissa + 'e' + (exponent < 0 ? '-' : '+') + digits;
        }
        return trim(value.toFixed(Math.max(0, precision - 1 - exponent)));
    }

    class FileProblems {
        constructor() {
            this.kept = [];
            this.dropped = 0;
        }
        add(offset, chunk, text) {
            if (this.kept.length >= keptLimit) {
                ++this.dropped;
                return;
            }
            this.kept.push({ offset: offset >>> 0, chunk, text: text.slice(0, textRoom) });
        }
        count() {
            return this.kept.length + this.dropped;
        }
    }

    // "offset 28 (0x1c), chunk 2: what is wrong", as the tools print a finding.
    function describeProblem(problem) {
        const place = 'offset ' + problem.offset + ' (0x' + problem.offset.toString(16) + ')';
        return place + (problem.chunk >= 0 ? ', chunk ' + problem.chunk : '') + ': ' + problem.text;
    }

    class Bytes {
        constructor(bytes) {
            this.bytes = bytes;
            this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
        }
        u16(at) {
            return this.view.getUint16(at, true);
        }
        u32(at) {
            return this.view.getUint32(at, true);
        }
        i32(at) {
            return this.view.getInt32(at, true);
        }
        f32(at) {
            return this.view.getFloat32(at, true);
        }
    }

    function node(offset, size, id, declared, parent) {
        return {
            offset,
            size,
            id,
            declared,
            parent,
            firstChild: -1,
            nextSibling: -1,
            childCount: 0,
            payloadOffset: offset + 8,
            payloadSize: size - 8,
        };
    }

    // Lays out the chunk tree of the whole block: the nodes, or null when the block holds no
    // first chunk that fits it, or starts with a chunk other than `rootId` (one finding then
    // says why). Every length is compared with what is left of its parent.
    function buildFileTree(data, isContainer, rootId, problems) {
        const size = data.bytes.length;
        if (size < 8) {
            problems.add(0, -1, size + ' bytes: too short for a chunk header (8 bytes)');
            return null;
        }
        const root = node(0, data.u32(0), data.u16(4), data.u16(6), -1);
        if (root.size < 8 || root.size > size) {
            problems.add(0, root.id, 'the first chunk claims ' + root.size + ' bytes, the file has ' + size);
            return null;
        }
        if (root.size < size)
            problems.add(root.size, -1, size - root.size + ' bytes after the top-level chunk');
        const nodes = [root];
        const pending = [];
        if (isContainer(root.id)) pending.push(0);
        else if (root.declared !== 0)
            problems.add(0, root.id, 'a payload chunk whose header counts ' + root.declared + ' sub-chunks');
        while (pending.length > 0) addChildren(nodes, pending.pop(), data, isContainer, problems, pending);
        for (let i = 1; i < nodes.length; ++i) {
            const n = nodes[i];
            if (!isContainer(n.id) && n.declared !== 0)
                problems.add(
                    n.offset,
                    n.id,
                    'a payload chunk whose header counts ' + n.declared + ' sub-chunks',
                );
        }
        if (root.id !== rootId) {
            problems.add(
                0,
                root.id,
                'the first chunk is chunk ' + root.id + ', not the file root chunk ' + rootId,
            );
            return null;
        }
        return nodes;
    }

    function addChildren(nodes, parent, data, isContainer, problems, pending) {
        const p = nodes[parent];
        const end = p.offset + p.size;
        let cursor = p.payloadOffset;
        let last = -1;
        let found = 0;
        while (cursor < end) {
            if (end - cursor < 8) {
                problems.add(
                    cursor,
                    p.id,
                    end - cursor + ' bytes after the last sub-chunk, too few for a header',
                );
                break;
            }
            const child = node(cursor, data.u32(cursor), data.u16(cursor + 4), data.u16(cursor + 6), parent);
            if (child.size < 8 || child.size > end - cursor) {
                problems.add(
                    cursor,
                    child.id,
                    'size ' +
                        child.size +
                        ' does not fit: ' +
                        (end - cursor) +
                        ' bytes are left in the enclosing chunk ' +
                        p.id +
                        ' at offset ' +
                        p.offset,
                );
                break;
            }
            const index = nodes.push(child) - 1;
            if (last < 0) p.firstChild = index;
            else nodes[last].nextSibling = index;
            last = index;
            ++found;
            cursor += child.size;
        }
        p.childCount = found;
        if (found !== p.declared)
            problems.add(
                p.offset,
                p.id,
                'the header counts ' + p.declared + ' sub-chunks, ' + found + ' found',
            );
        for (let c = p.firstChild; c >= 0; c = nodes[c].nextSibling)
            if (isContainer(nodes[c].id)) pending.push(c);
    }

    // The count of a counted payload (an int32, then records of `record` bytes) when the
    // payload holds exactly that many records, else -1.
    function exactCount(data, at, size, record) {
        if (size < 4) return -1;
        const count = data.i32(at);
        if (count < 0 || (size - 4) % record !== 0 || (size - 4) / record !== count) return -1;
        return count;
    }

    // Calls addBone(bone chunk, parent bone, data chunk or -1) for every bone of the tree at
    // `root`, depth first, a bone before its children, first child first.
    function walkBoneTree(nodes, root, shape, problems, addBone) {
        const pending = [{ chunk: root, parent: -1 }];
        while (pending.length > 0) {
            const at = pending.pop();
            const chunk = nodes[at.chunk];
            let child = chunk.firstChild;
            let data = -1;
            if (child >= 0 && nodes[child].id === shape.dataChunk) {
                data = child;
                child = nodes[child].nextSibling;
            } else {
                problems.add(
                    chunk.offset,
                    chunk.id,
                    'a bone without its ' + shape.dataName + ' chunk ' + shape.dataChunk + ' first',
                );
            }
            const index = addBone(chunk, at.parent, data);
            const children = [];
            for (; child >= 0; child = nodes[child].nextSibling) {
                const stray = nodes[child];
                if (stray.id === shape.boneChunk) children.push(child);
                else
                    problems.add(
                        stray.offset,
                        stray.id,
                        'chunk ' +
                            stray.id +
                            ' does not belong in a bone chunk ' +
                            shape.boneChunk +
                            ' after its ' +
                            shape.dataAfter,
                    );
            }
            for (let k = children.length - 1; k >= 0; --k)
                pending.push({ chunk: children[k], parent: index });
        }
    }

    const api = { formatG, FileProblems, describeProblem, Bytes, buildFileTree, exactCount, walkBoneTree };
    if (typeof module === 'object' && module.exports) module.exports = api;
    else view.chunks = api;
})(typeof globalThis.quorvView === 'object' ? globalThis.quorvView : (globalThis.quorvView = {}));
