// The page itself: reads the embedded files with the readers beside this one, draws the
// mesh with WebGL2 (rigid skinning in the vertex shader: each vertex moved by its one bone's
// rotation and translation, fetched from a float texture), plays each clip at the engine's
// key times, and offers the controls. The URL fragment sets the state, so a test can ask for
// one picture: #clip=walk&t=0.5&view=front&ui=0 (t in seconds of engine time; view front,
// back, left, right, top or an azimuth in degrees; bones=1 draws the bones; loop=0 plays the
// clips once).
(function (view) {
    'use strict';
    const { describeProblem } = view.chunks;
    const { readMeshFile } = view.meshfile;
    const { readAnimFile, engineDuration } = view.animfile;
    const pose = view.pose;

    const background = [44 / 255, 46 / 255, 54 / 255];
    const elevation = 15;

    function decode(base64) {
        const text = atob(base64);
        const bytes = new Uint8Array(text.length);
        for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
        return bytes;
    }

    function fail(text) {
        console.error('quorv view: ' + text);
        const box = document.getElementById('problem');
        box.textContent = text;
        box.hidden = false;
    }

    function parseFragment() {
        const state = {};
        for (const part of location.hash.replace(/^#/, '').split('&')) {
            if (!part) continue;
            const eq = part.indexOf('=');
            state[decodeURIComponent(eq < 0 ? part : part.slice(0, eq))] =
                eq < 0 ? '' : decodeURIComponent(part.slice(eq + 1));
        }
        return state;
    }

    const namedViews = { front: 0, left: 90, back: 180, right: 270 };

    function compile(gl, vertexSource, fragmentSource) {
        const program = gl.createProgram();
        for (const [type, source] of [
            [gl.VERTEX_SHADER, vertexSource],
            [gl.FRAGMENT_SHADER, fragmentSource],
        ]) {
            const shader = gl.createShader(type);
            gl.shaderSource(shader, source);
            gl.compileShader(shader);
            if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS))
                throw new Error(gl.getShaderInfoLog(shader));
            gl.attachShader(program, shader);
        }
        gl.linkProgram(program);
        if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program));
        return program;
    }

    // The camera's placement as uniforms: screen x, y and depth of a world point, then the
    // picture's orthographic mapping, pixel for pixel that of sheet.cpp's Camera::project.
    const cameraGlsl = `
        uniform vec3 u_right, u_up, u_forward;
        uniform vec2 u_centre, u_scale, u_depth;
        vec4 project(vec3 w) {
            float depth = (dot(w, u_forward) - u_depth.x) / max(u_depth.y - u_depth.x, 1e-6);
            return vec4((dot(w, u_right) - u_centre.x) * u_scale.x, (dot(w, u_up) - u_centre.y) * u_scale.y,
                        clamp(depth, 0.0, 1.0) * 1.98 - 0.99, 1.0);
        }`;

    const meshVertex = `#version 300 es
        in vec3 a_position;
        in float a_bone;
        uniform highp sampler2D u_bones;
        out vec3 v_world;
        ${cameraGlsl}
        vec3 rotate(vec4 q, vec3 v) {
            vec3 c = cross(q.xyz, v);
            return v + 2.0 * (q.w * c + cross(q.xyz, c));
        }
        void main() {
            int row = int(a_bone) + 1;
            vec4 q = texelFetch(u_bones, ivec2(0, row), 0);
            vec3 t = texelFetch(u_bones, ivec2(1, row), 0).xyz;
            v_world = rotate(q, a_position) + t;
            gl_Position = project(v_world);
        }`;

    const meshFragment = `#version 300 es
        precision highp float;
        in vec3 v_world;
        uniform vec3 u_light;
        out vec4 colour;
        void main() {
            vec3 n = cross(dFdx(v_world), dFdy(v_world));
            float lit = length(n) > 0.0 ? abs(dot(normalize(n), u_light)) : 0.0;
            colour = vec4(vec3(205.0, 200.0, 190.0) / 255.0 * (0.22 + 0.78 * lit), 1.0);
        }`;

    const lineVertex = `#version 300 es
        in vec3 a_position;
        ${cameraGlsl}
        void main() {
            gl_Position = project(a_position);
            gl_Position.z = -1.0;
            gl_PointSize = 3.0;
        }`;

    const lineFragment = `#version 300 es
        precision mediump float;
        uniform vec3 u_colour;
        out vec4 colour;
        void main() { colour = vec4(u_colour, 1.0); }`;

    class Viewer {
        constructor(canvas, meshFile, clips) {
            this.canvas = canvas;
            this.meshFile = meshFile;
            this.clips = clips;
            const gl = canvas.getContext('webgl2', { antialias: false });
            if (!gl) throw new Error('this browser offers no WebGL2');
            this.gl = gl;
            this.meshProgram = compile(gl, meshVertex, meshFragment);
            this.lineProgram = compile(gl, lineVertex, lineFragment);
            this.upload();
            this.boxes = new Map();
        }

        upload() {
            const gl = this.gl;
            const file = this.meshFile;
            const owners = pose.vertexOwners(file);
            const total = file.meshes.reduce((n, mesh) => n + mesh.vertexCount, 0);
            const positions = new Float32Array(3 * total);
            const bones = new Float32Array(total);
            const indices = [];
            let base = 0;
            file.meshes.forEach((mesh, m) => {
                positions.set(mesh.positions, 3 * base);
                bones.set(owners[m], base);
                for (const index of mesh.triangles) indices.push(base + index);
                base += mesh.vertexCount;
            });
            this.indexCount = indices.length;
            this.vao = gl.createVertexArray();
            gl.bindVertexArray(this.vao);
            const attribute = (program, name, data, size) => {
                const buffer = gl.createBuffer();
                gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
                gl.bufferData(gl.ARRAY_BUFFER, data, gl.STATIC_DRAW);
                const at = gl.getAttribLocation(program, name);
                gl.enableVertexAttribArray(at);
                gl.vertexAttribPointer(at, size, gl.FLOAT, false, 0, 0);
            };
            attribute(this.meshProgram, 'a_position', positions, 3);
            attribute(this.meshProgram, 'a_bone', bones, 1);
            const elements = gl.createBuffer();
            gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, elements);
            gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint32Array(indices), gl.STATIC_DRAW);
            gl.bindVertexArray(null);

            // Row 0 is the identity, for vertices no bone owns; bone b is row b + 1.
            this.boneTexture = gl.createTexture();
            gl.bindTexture(gl.TEXTURE_2D, this.boneTexture);
            gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
            gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
            this.boneData = new Float32Array(8 * (file.bones.length + 1));
            this.boneData[3] = 1;
            this.lineVao = gl.createVertexArray();
            this.lineBuffer = gl.createBuffer();
            gl.bindVertexArray(this.lineVao);
            gl.bindBuffer(gl.ARRAY_BUFFER, this.lineBuffer);
            const at = gl.getAttribLocation(this.lineProgram, 'a_position');
            gl.enableVertexAttribArray(at);
            gl.vertexAttribPointer(at, 3, gl.FLOAT, false, 0, 0);
            gl.bindVertexArray(null);
        }

        box(clip) {
            const key = clip ? clip.name + (clip.looping ? '' : '/once') : '';
            if (!this.boxes.has(key)) this.boxes.set(key, pose.framingBox(this.meshFile, clip));
            return this.boxes.get(key);
        }

        // Draws the figure at engine time `ms` of `clip` (null: the bind pose).
        draw(clip, ms, camera, showBones) {
            const gl = this.gl;
            const world = pose.poseWorld(this.meshFile, clip, ms);
            world.forEach((t, b) => {
                this.boneData.set(t.rotation, 8 * (b + 1));
                this.boneData.set(t.translation, 8 * (b + 1) + 4);
            });
            gl.viewport(0, 0, this.canvas.width, this.canvas.height);
            gl.clearColor(background[0], background[1], background[2], 1);
            gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
            gl.enable(gl.DEPTH_TEST);
            gl.depthFunc(gl.LESS);
            const setCamera = (program) => {
                gl.uniform3fv(gl.getUniformLocation(program, 'u_right'), camera.right);
                gl.uniform3fv(gl.getUniformLocation(program, 'u_up'), camera.up);
                gl.uniform3fv(gl.getUniformLocation(program, 'u_forward'), camera.forward);
                gl.uniform2f(gl.getUniformLocation(program, 'u_centre'), camera.centreX, camera.centreY);
                gl.uniform2f(
                    gl.getUniformLocation(program, 'u_scale'),
                    (2 * camera.scale) / camera.width,
                    (2 * camera.scale) / camera.height,
                );
                gl.uniform2f(gl.getUniformLocation(program, 'u_depth'), camera.near || 0, camera.far || 1);
            };
            gl.useProgram(this.meshProgram);
            setCamera(this.meshProgram);
            // The light comes from the viewer's upper left, as on the sheets.
            const light = [0, 1, 2].map(
                (i) => -camera.forward[i] + 0.5 * camera.up[i] - 0.3 * camera.right[i],
            );
            const length = Math.hypot(...light);
            gl.uniform3fv(
                gl.getUniformLocation(this.meshProgram, 'u_light'),
                light.map((v) => v / length),
            );
            gl.activeTexture(gl.TEXTURE0);
            gl.bindTexture(gl.TEXTURE_2D, this.boneTexture);
            gl.texImage2D(
                gl.TEXTURE_2D,
                0,
                gl.RGBA32F,
                2,
                this.meshFile.bones.length + 1,
                0,
                gl.RGBA,
                gl.FLOAT,
                this.boneData,
            );
            gl.uniform1i(gl.getUniformLocation(this.meshProgram, 'u_bones'), 0);
            gl.bindVertexArray(this.vao);
            gl.drawElements(gl.TRIANGLES, this.indexCount, gl.UNSIGNED_INT, 0);
            gl.bindVertexArray(null);
            if (showBones) this.drawBones(world, camera, setCamera);
        }

        drawBones(world, camera, setCamera) {
            const gl = this.gl;
            const segments = [];
            const joints = [];
            this.meshFile.bones.forEach((bone, b) => {
                joints.push(...world[b].translation);
                if (bone.parent >= 0)
                    segments.push(...world[b].translation, ...world[bone.parent].translation);
            });
            gl.useProgram(this.lineProgram);
            setCamera(this.lineProgram);
            gl.disable(gl.DEPTH_TEST);
            gl.bindVertexArray(this.lineVao);
            gl.bindBuffer(gl.ARRAY_BUFFER, this.lineBuffer);
            const colour = gl.getUniformLocation(this.lineProgram, 'u_colour');
            gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(segments), gl.DYNAMIC_DRAW);
            gl.uniform3f(colour, 1, 150 / 255, 40 / 255);
            gl.drawArrays(gl.LINES, 0, segments.length / 3);
            gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(joints), gl.DYNAMIC_DRAW);
            gl.uniform3f(colour, 1, 225 / 255, 90 / 255);
            gl.drawArrays(gl.POINTS, 0, joints.length / 3);
            gl.bindVertexArray(null);
        }
    }

    function facts(meshFile, clips) {
        const vertices = meshFile.meshes.reduce((n, mesh) => n + mesh.vertexCount, 0);
        const triangles = meshFile.meshes.reduce((n, mesh) => n + mesh.triangles.length / 3, 0);
        const lines = [
            'meshes ' + meshFile.meshes.length + ', bones ' + meshFile.bones.length,
            'vertices ' + vertices + ', triangles ' + triangles,
        ];
        for (const clip of clips) {
            const keys = clip.file.trees.reduce(
                (n, tree) => n + tree.bones.reduce((k, bone) => k + bone.keys.length, 0),
                0,
            );
            const tree = clip.file.trees[0];
            lines.push(
                clip.name +
                    ': keys ' +
                    keys +
                    ', engine length ' +
                    (tree ? engineDuration(tree, true) : 0) +
                    ' ms looping, ' +
                    (tree ? engineDuration(tree, false) : 0) +
                    ' ms once',
            );
        }
        return lines.join('\n');
    }

    function start(embedded) {
        const meshEntry = embedded.find((f) => f.kind === 'mesh');
        const meshFile = readMeshFile(decode(meshEntry.data));
        if (meshFile.status !== 0) {
            fail(
                meshEntry.name +
                    ': ' +
                    (meshFile.problems.kept.length
                        ? describeProblem(meshFile.problems.kept[0])
                        : 'cannot be read'),
            );
            return;
        }
        const clipFiles = [];
        for (const entry of embedded.filter((f) => f.kind === 'animation')) {
            const file = readAnimFile(decode(entry.data));
            if (file.status !== 0) {
                fail(
                    entry.name +
                        ': ' +
                        (file.problems.kept.length
                            ? describeProblem(file.problems.kept[0])
                            : 'cannot be read'),
                );
                return;
            }
            clipFiles.push({ name: entry.clip, file });
        }
        const fragment = parseFragment();
        const state = {
            clip: -1,
            ms: 0,
            playing: false,
            speed: 1,
            looping: fragment.loop !== '0',
            bones: fragment.bones === '1',
            azimuth: 0,
            elevation,
            top: false,
            zoom: 1,
        };
        const clipsFor = (looping) =>
            clipFiles.map((c) => Object.assign(pose.makeClip(c.name, c.file, looping), { file: c.file }));
        let clips = clipsFor(state.looping);
        if (clips.length > 0) state.clip = 0;
        if (fragment.clip !== undefined) {
            const wanted = clips.findIndex((c) => c.name.toLowerCase() === fragment.clip.toLowerCase());
            if (wanted < 0) console.warn('quorv view: no clip named ' + fragment.clip);
            else state.clip = wanted;
        }
        if (fragment.t !== undefined) state.ms = Number(fragment.t) * 1000;
        else state.playing = state.clip >= 0;
        if (fragment.view !== undefined) {
            if (fragment.view === 'top') state.top = true;
            else if (fragment.view in namedViews) state.azimuth = namedViews[fragment.view];
            else if (Number.isFinite(Number(fragment.view))) state.azimuth = Number(fragment.view);
            else console.warn('quorv view: no view named ' + fragment.view);
        }
        if (fragment.ui === '0') document.body.classList.add('bare');

        const canvas = document.getElementById('picture');
        const fit = () => {
            canvas.width = Math.max(1, Math.round(canvas.clientWidth * devicePixelRatio));
            canvas.height = Math.max(1, Math.round(canvas.clientHeight * devicePixelRatio));
        };
        fit();
        const viewer = new Viewer(canvas, meshFile, clips);
        document.getElementById('facts').textContent = facts(meshFile, clips);

        const picker = document.getElementById('clip');
        picker.add(new Option('bind pose', '-1'));
        clips.forEach((c, i) => picker.add(new Option(c.name, String(i))));
        picker.value = String(state.clip);
        const timeline = document.getElementById('timeline');
        const clock = document.getElementById('clock');
        const play = document.getElementById('play');

        const current = () => (state.clip >= 0 ? clips[state.clip] : null);
        const render = () => {
            const clip = current();
            const camera = pose.makeCamera(
                viewer.box(clip),
                canvas.width,
                canvas.height,
                state.azimuth,
                state.elevation,
                state.top,
            );
            camera.scale *= state.zoom;
            viewer.draw(clip, state.ms, camera, state.bones);
            timeline.max = String(clip ? Math.max(clip.duration, 1) : 1);
            timeline.value = String(Math.round(state.ms));
            clock.textContent = clip ? Math.round(state.ms) + ' / ' + clip.duration + ' ms' : 'bind pose';
            play.textContent = state.playing ? 'pause' : 'play';
        };

        let last = null;
        const tick = (now) => {
            const clip = current();
            if (state.playing && clip && last !== null) {
                state.ms += (now - last) * state.speed;
                if (clip.duration <= 0) state.ms = 0;
                else if (clip.looping) state.ms %= clip.duration;
                else if (state.ms >= clip.duration) {
                    state.ms = clip.duration;
                    state.playing = false;
                }
            }
            last = now;
            render();
            if (state.playing) requestAnimationFrame(tick);
            else last = null;
        };
        const resume = () => {
            if (state.playing && last === null) requestAnimationFrame(tick);
            else render();
        };

        picker.onchange = () => {
            state.clip = Number(picker.value);
            state.ms = 0;
            resume();
        };
        play.onclick = () => {
            state.playing = !state.playing && state.clip >= 0;
            if (state.playing && current() && !current().looping && state.ms >= current().duration)
                state.ms = 0;
            resume();
        };
        timeline.oninput = () => {
            state.ms = Number(timeline.value);
            state.playing = false;
            resume();
        };
        document.getElementById('speed').onchange = (e) => (state.speed = Number(e.target.value));
        const loop = document.getElementById('loop');
        loop.checked = state.looping;
        loop.onchange = () => {
            state.looping = loop.checked;
            clips = clipsFor(state.looping);
            resume();
        };
        const bones = document.getElementById('bones');
        bones.checked = state.bones;
        bones.onchange = () => {
            state.bones = bones.checked;
            resume();
        };
        for (const button of document.querySelectorAll('[data-view]'))
            button.onclick = () => {
                const name = button.dataset.view;
                state.top = name === 'top';
                state.azimuth = namedViews[name] || 0;
                state.elevation = elevation;
                state.zoom = 1;
                resume();
            };
        // The orbit: a drag turns the camera around the figure and tilts it, the wheel zooms.
        let drag = null;
        canvas.onpointerdown = (e) => {
            drag = { x: e.clientX, y: e.clientY };
            canvas.setPointerCapture(e.pointerId);
        };
        canvas.onpointermove = (e) => {
            if (!drag) return;
            state.top = false;
            state.azimuth -= (e.clientX - drag.x) * 0.5;
            state.elevation = Math.max(-89, Math.min(89, state.elevation + (e.clientY - drag.y) * 0.5));
            drag = { x: e.clientX, y: e.clientY };
            resume();
        };
        canvas.onpointerup = () => (drag = null);
        canvas.onwheel = (e) => {
            e.preventDefault();
            state.zoom = Math.max(0.1, Math.min(20, state.zoom * Math.exp(-e.deltaY * 0.001)));
            resume();
        };
        window.onresize = () => {
            fit();
            resume();
        };
        window.onhashchange = () => location.reload();
        resume();
        console.info('quorv view: ready');
    }

    view.start = (embedded) => {
        try {
            start(embedded);
        } catch (e) {
            fail(String((e && e.message) || e));
        }
    };
})(typeof globalThis.quorvView === 'object' ? globalThis.quorvView : (globalThis.quorvView = {}));
