// The 3D viewer: draws triangle meshes handed to it (the Design page's model,
// the Burn page's 3D burn-back), each viewer with its own camera and controls.
// The Design page's model is drawn by `Viewer`; another view makes its own
// with `makeViewer`.
import * as THREE from './vendor/three.module.min.js';
import { OrbitControls } from './vendor/OrbitControls.js';

const FOV_DEG = 35;
const HALF_FOV = (FOV_DEG / 2) * Math.PI / 180;
const DAMPING = 0.12;
const EDGE_ANGLE_DEG = 35;
const EDGE_COLOR = 0x0f1b2d;
const EDGE_OPACITY = 0.25;
// From the side, a little above and ahead, so the ends and a cut core show.
const VIEW_DIRECTION = new THREE.Vector3(0, 0.45, 1).normalize();
// A change of aspect beyond this reframes the model.
const ASPECT_SLACK = 0.01;

export const NO_WEBGL_TEXT = 'This window cannot draw in 3D (WebGL is not available here), so this view stays empty. Everything else works.';

function styleColor(name, fallback) {
  const value = getComputedStyle(document.documentElement).getPropertyValue(name).trim();
  return value || fallback;
}

function webglAvailable() {
  try {
    if (!window.WebGLRenderingContext) return false;
    const canvas = document.createElement('canvas');
    const gl = canvas.getContext('webgl2') || canvas.getContext('webgl');
    // Browsers hold only a few contexts at once: give the probe's back now.
    const lose = gl && gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    return Boolean(gl);
  } catch (_) {
    return false;
  }
}

function disposeObject(object, freed) {
  for (const thing of [object.geometry, ...(Array.isArray(object.material) ? object.material : [object.material])]) {
    if (thing && !freed.has(thing)) {
      freed.add(thing);
      thing.dispose();
    }
  }
}

export function makeViewer() {
  const v = {
    element: null,
    renderer: null,
    scene: null,
    camera: null,
    controls: null,
    group: null,
    clip: new THREE.Plane(new THREE.Vector3(0, 0, -1), 0),
    box: null,        // the bounds the view frames, in data space: the newest model's
    key: null,        // the last framing key
    aspect: 0,        // the aspect the model was last framed at
    problem: null,    // why the viewer cannot draw, or null
    observer: null,
    dirty: true,      // the picture is older than the scene or the camera
  };

  function resize() {
    if (!v.renderer) return;
    const w = v.element.clientWidth;
    const h = v.element.clientHeight;
    if (!w || !h) return;
    const size = v.renderer.getSize(new THREE.Vector2());
    if (size.x !== w || size.y !== h) v.renderer.setSize(w, h);
    v.camera.aspect = w / h;
    v.camera.updateProjectionMatrix();
    v.dirty = true;
    if (v.box && Math.abs(w / h - v.aspect) > ASPECT_SLACK) fit(v.box);
  }

  // Frames the box (data space): the whole motor in view, seen from the side.
  function fit(box) {
    v.box = box.clone();
    const size = box.getSize(new THREE.Vector3());
    const largest = Math.max(size.x, size.y, size.z) || 1;
    // A hair beyond the axis, so a face lying on the axis is cut cleanly.
    v.clip.constant = -1e-4 * largest;
    const len = size.z;
    const dia = Math.max(size.x, size.y);
    const aspect = v.camera.aspect || 1;
    const halfWide = Math.atan(Math.tan(HALF_FOV) * aspect);
    const distance = Math.max((len / 2) / Math.tan(halfWide) * 1.12, (dia / 2) / Math.tan(HALF_FOV) * 1.6) + dia / 2;
    v.group.updateMatrixWorld(true);
    const centre = box.getCenter(new THREE.Vector3()).applyMatrix4(v.group.matrixWorld);
    v.camera.position.copy(centre).addScaledVector(VIEW_DIRECTION, distance || 1);
    const reach = Math.max(len, dia) || 1;
    v.camera.near = reach / 1000;
    v.camera.far = reach * 20;
    v.camera.updateProjectionMatrix();
    v.controls.target.copy(centre);
    v.controls.update();
    v.aspect = aspect;
  }

  // Sets the viewer up inside the element (its canvas first) and starts
  // drawing. Returns false, with `problem` set, when it cannot draw.
  function init(element, options = {}) {
    if (v.element) return !v.problem;
    v.element = element;
    if (!webglAvailable()) {
      v.problem = NO_WEBGL_TEXT;
      return false;
    }
    try {
      v.renderer = new THREE.WebGLRenderer({ antialias: true, alpha: true });
    } catch (_) {
      v.problem = NO_WEBGL_TEXT;
      return false;
    }
    v.renderer.setPixelRatio(window.devicePixelRatio || 1);
    v.renderer.setClearColor(0x000000, 0);
    v.renderer.localClippingEnabled = true;
    element.insertBefore(v.renderer.domElement, element.firstChild);

    v.scene = new THREE.Scene();
    v.camera = new THREE.PerspectiveCamera(FOV_DEG, 1, 0.001, 100);
    v.camera.up.set(0, 1, 0);
    v.controls = new OrbitControls(v.camera, v.renderer.domElement);
    v.controls.enableDamping = true;
    v.controls.dampingFactor = DAMPING;
    v.controls.addEventListener('change', () => { v.dirty = true; });
    if (options.zoomToCursor) {
      v.controls.zoomToCursor = true;
      v.controls.screenSpacePanning = true;
    }
    v.scene.add(new THREE.HemisphereLight(0xffffff, 0x445066, 1.6));
    // Fixed to the camera, so the lighting turns with the view.
    const sun = new THREE.DirectionalLight(0xffffff, 1.6);
    sun.position.set(2, 3, 4);
    v.camera.add(sun);
    v.scene.add(v.camera);
    // The motor axis (data z) runs along screen x, head end on the left.
    v.group = new THREE.Group();
    v.group.rotation.y = Math.PI / 2;
    v.scene.add(v.group);

    if (typeof ResizeObserver === 'function') {
      v.observer = new ResizeObserver(resize);
      v.observer.observe(element);
    }
    resize();
    // A frame draws only when the scene or the camera changed: drawn in
    // software, an idle view redrawn every frame would hold the page up.
    // options.holdWhile() true keeps a changed picture back: a new model can
    // take a third of a second to draw in software, and the answer the user
    // is typing for must not wait behind a model it is about to replace.
    const hold = typeof options.holdWhile === 'function' ? options.holdWhile : () => false;
    const frame = () => {
      requestAnimationFrame(frame);
      if (!v.element.clientWidth || !v.element.clientHeight) return;  // hidden: nothing to draw
      v.controls.update();
      if (!v.dirty || hold()) return;
      v.dirty = false;
      v.renderer.render(v.scene, v.camera);
    };
    requestAnimationFrame(frame);
    return true;
  }

  // Removes every mesh and frees its geometry and material at once.
  function clear() {
    if (!v.group) return;
    v.dirty = true;
    const freed = new Set();
    for (const child of [...v.group.children]) {
      v.group.remove(child);
      disposeObject(child, freed);
    }
  }

  function geometryOf(mesh) {
    const geometry = new THREE.BufferGeometry();
    const positions = mesh.positions instanceof Float32Array ? mesh.positions : Float32Array.from(mesh.positions);
    geometry.setAttribute('position', new THREE.BufferAttribute(positions, 3));
    const indices = mesh.indices instanceof Uint32Array ? mesh.indices : Uint32Array.from(mesh.indices);
    geometry.setIndex(new THREE.BufferAttribute(indices, 1));
    if (mesh.colors) {
      const colors = mesh.colors instanceof Float32Array ? mesh.colors : Float32Array.from(mesh.colors);
      geometry.setAttribute('color', new THREE.BufferAttribute(colors, 3));
    }
    geometry.computeVertexNormals();
    geometry.computeBoundingBox();
    return geometry;
  }

  // Replaces what is drawn. options: cutaway, refit, key (names the framing;
  // the camera moves only when it changes), edges (false: no edge lines),
  // frame (the bounds to frame, {min, max} in data space, in place of the
  // meshes' own: what is left of a model at a moment can be a small part of it).
  function show(meshes, options = {}) {
    if (!v.group) return;
    clear();  // marks the picture for the next frame
    const cutaway = Boolean(options.cutaway);
    const clipping = cutaway ? [v.clip] : null;
    const box = new THREE.Box3();
    let drawn = 0;
    for (const mesh of meshes || []) {
      if (!mesh || !mesh.positions || !mesh.indices || mesh.positions.length < 9 || mesh.indices.length < 3) continue;
      const geometry = geometryOf(mesh);
      box.union(geometry.boundingBox);
      const opacity = typeof mesh.opacity === 'number' ? mesh.opacity : 1;
      const seeThrough = opacity < 1;
      const material = new THREE.MeshStandardMaterial({
        color: mesh.colors ? 0xffffff : new THREE.Color(mesh.color || styleColor('--prop', '#d9c7a3')),
        vertexColors: Boolean(mesh.colors),
        transparent: seeThrough,
        opacity,
        depthWrite: !seeThrough,
        roughness: 0.75,
        metalness: mesh.metal ? 0.35 : 0,
        side: !cutaway && mesh.twoSided ? THREE.DoubleSide : THREE.FrontSide,
        clippingPlanes: clipping,
        flatShading: false,
      });
      v.group.add(new THREE.Mesh(geometry, material));
      if (cutaway) {
        // Through the cut the inside of the solid shows as a flat, darker cap.
        const cap = new THREE.MeshBasicMaterial({
          color: new THREE.Color(mesh.capColor || styleColor('--cut', '#9c6b2e')),
          side: THREE.BackSide,
          clippingPlanes: clipping,
        });
        v.group.add(new THREE.Mesh(geometry, cap));
      }
      if (options.edges !== false && mesh.edges !== false) {
        const lines = new THREE.LineSegments(
          new THREE.EdgesGeometry(geometry, EDGE_ANGLE_DEG),
          new THREE.LineBasicMaterial({ color: EDGE_COLOR, transparent: true, opacity: EDGE_OPACITY, clippingPlanes: clipping }));
        v.group.add(lines);
      }
      drawn++;
    }
    const frame = frameBox(options.frame);
    if (drawn === 0 && !frame) return;
    const framed = frame || box;
    const size = framed.getSize(new THREE.Vector3());
    const key = options.key != null ? String(options.key) : size.x.toFixed(3) + ' ' + size.z.toFixed(3);
    if (options.refit || key !== v.key || !v.box) fit(framed);
    // Reset and a change of aspect frame what is shown now, not what was shown when the camera last moved.
    v.box = framed.clone();
    v.key = key;
  }

  function frameBox(frame) {
    const ok = (p) => Array.isArray(p) && p.length === 3 && p.every(Number.isFinite);
    if (!frame || !ok(frame.min) || !ok(frame.max)) return null;
    const box = new THREE.Box3(new THREE.Vector3(...frame.min), new THREE.Vector3(...frame.max));
    return box.isEmpty() ? null : box;
  }

  // What the left button does: "turn" or "pan"; the right button does the other.
  function dragMode(mode) {
    if (!v.controls) return;
    const pan = mode === 'pan';
    v.controls.mouseButtons.LEFT = pan ? THREE.MOUSE.PAN : THREE.MOUSE.ROTATE;
    v.controls.mouseButtons.RIGHT = pan ? THREE.MOUSE.ROTATE : THREE.MOUSE.PAN;
  }

  // Frames the newest model again from the starting angle.
  function reset() {
    if (v.box && v.controls) fit(v.box);
  }

  return {
    init,
    show,
    clear,
    dragMode,
    reset,
    resize,
    get problem() { return v.problem; },
    get ready() { return Boolean(v.renderer); },
  };
}

export const Viewer = makeViewer();
