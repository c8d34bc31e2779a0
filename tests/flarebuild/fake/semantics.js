'use strict';
// The document model of the fake authoring tool: what its JSFL calls do.
//
// Stated by the tool's public API documentation ("Extending Adobe Animate",
// JavaScript API reference; the same members as the types-for-adobe
// typings, Animate/22.0/index.d.ts):
// - timeline.addNewLayer(): adds a layer above the current layer and makes
//   it the current layer (Timeline object, addNewLayer).
// - timeline.setSelectedLayers(index): selects the layer and makes it the
//   current layer (Timeline object, setSelectedLayers).
// - timeline.findLayerIndex(name): an array of the indices of the layers of
//   that name, undefined when there is none (Timeline object).
// - layer.frames[i] of a frame inside a span is that span's keyframe: frames
//   of one span share one Frame object (Frame object, startFrame/duration).
// - frame ranges are end-exclusive: convertToKeyframes(start, end) works on
//   start .. end-1; without end, on start alone (Timeline object).
// - convertToKeyframes copies the contents of the span into the new
//   keyframe; convertToBlankKeyframes makes an empty one (Timeline object).
// - document.getFilters()/setFilters(): the filter list of the selection,
//   as a copy that must be set back (Document object, getFilters).
// - document.importFile(uri, true) puts the file into the library.
//
// Decided here, where the documentation leaves it open:
// - an imported file becomes one library item named after the file's name
//   (decoded), of type "movie clip" for .swf, "sound" for .mp3/.wav, "video"
//   for .flv; any other file cannot be imported (an error);
// - library.addItemToDocument puts the item's registration point at the
//   position, on the current frame of the current layer, and selects it;
// - a new layer is as long as the timeline (one empty span);
// - converting a frame beyond a layer's end first lengthens the layer's last
//   span up to it; converting an existing keyframe to a blank one empties it,
//   to a keyframe leaves it;
// - insertFrames(n) lengthens every layer's last span by n frames;
// - timeline.currentFrame moves only when set (or by setSelectedFrames);
// - library.findItemIndex of a missing name is -1;
// - the first breakApart turns a symbol instance into a shape, later ones
//   leave a shape as it is.
// Every departure from these rules is an error of the replayed script.

class ReplayError extends Error {}

function fail(message) { throw new ReplayError(message); }

function identity() { return {a: 1, b: 0, c: 0, d: 1, tx: 0, ty: 0}; }

class Frame {
  constructor(start, duration) {
    this.startFrame = start;
    this.duration = duration;
    this.elements = [];
    this.name = '';
    this.labelType = 'none';
    this.actionScript = '';
    this.soundName = '';
    this.soundSync = 'event';
    this.soundLoopMode = 'repeat';
    this.soundLoop = 0;
    this.soundEffect = 'none';
    this.tweenType = 'none';
  }
}

class Element {
  constructor(type, item) {
    this.elementType = type;
    this.libraryItem = item || null;
    this.name = '';
    this.matrix = identity();
    this.colorMode = 'none';
    for (const c of ['Red', 'Green', 'Blue', 'Alpha']) {
      this['color' + c + 'Percent'] = 100;
      this['color' + c + 'Amount'] = 0;
    }
    this.filters = [];
    this.blendMode = 'normal';
    this.buttonTracking = 'button';
    this.actionScript = '';
  }
  copy() {
    const e = Object.assign(Object.create(Object.getPrototypeOf(this)), this);
    e.matrix = Object.assign({}, this.matrix);
    e.filters = this.filters.map(f => Object.assign({}, f));
    if (this.textRuns) e.textRuns = this.textRuns.map(r => ({characters: r.characters, textAttrs: Object.assign({}, r.textAttrs)}));
    return e;
  }
}

class TextElement extends Element {
  constructor(rect) {
    super('text', null);
    this.rect = rect;
    this.textType = 'static';
    this.border = false;
    this.lineType = 'single line';
    this.autoExpand = false;
    this.fontRenderingMode = 'standard';
    this.antiAliasThickness = 0;
    this.antiAliasSharpness = 0;
    this.renderAsHTML = false;
    this.variableName = '';
    this.textRuns = [{characters: '', textAttrs: {}}];
  }
}

class Layer {
  constructor(name, length) {
    this.name = name;
    this.layerType = 'normal';
    this.parentLayer = null;
    this.spans = [new Frame(0, Math.max(1, length))];
  }
  get frameCount() { const s = this.spans[this.spans.length - 1]; return s.startFrame + s.duration; }
  get frames() {
    const out = [];
    for (const s of this.spans) for (let i = 0; i < s.duration; ++i) out.push(s);
    return out;
  }
  spanAt(f) { return this.spans.find(s => f >= s.startFrame && f < s.startFrame + s.duration); }
  lengthen(to) {
    const last = this.spans[this.spans.length - 1];
    if (to > this.frameCount) last.duration += to - this.frameCount;
  }
  // A keyframe at f: blank, or with a copy of the span's contents.
  keyframe(f, blank) {
    if (!Number.isInteger(f) || f < 0) fail('bad frame index ' + f);
    this.lengthen(f + 1);
    const span = this.spanAt(f);
    if (span.startFrame === f) {
      if (blank) span.elements = [];
      return span;
    }
    const k = new Frame(f, span.startFrame + span.duration - f);
    span.duration = f - span.startFrame;
    if (!blank) k.elements = span.elements.map(e => e.copy());
    this.spans.splice(this.spans.indexOf(span) + 1, 0, k);
    return k;
  }
}

class Timeline {
  constructor(name) {
    this.name = name;
    this.layers = [new Layer('Layer 1', 1)];
    this.currentLayer = 0;
    this.currentFrame = 0;
  }
  get frameCount() { return Math.max(...this.layers.map(l => l.frameCount)); }
  layer() {
    const l = this.layers[this.currentLayer];
    if (!l) fail('no current layer ' + this.currentLayer);
    return l;
  }
  setSelectedLayers(i) {
    if (!this.layers[i]) fail('setSelectedLayers: no layer ' + i);
    this.currentLayer = i;
  }
  addNewLayer(name) {
    const l = new Layer(name || 'Layer ' + (this.layers.length + 1), this.frameCount);
    this.layers.splice(this.currentLayer, 0, l);
    return l;
  }
  insertFrames(n) {
    if (!Number.isInteger(n) || n < 0) fail('insertFrames: bad count ' + n);
    for (const l of this.layers) l.lengthen(l.frameCount + n);
  }
  convert(start, end, blank) {
    const last = end === undefined ? start + 1 : end;
    for (let f = start; f < last; ++f) this.layer().keyframe(f, blank);
  }
  findLayerIndex(name) {
    const out = [];
    this.layers.forEach((l, i) => { if (l.name === name) out.push(i); });
    return out.length ? out : undefined;
  }
}

class Item {
  constructor(name, itemType) {
    this.name = name;
    this.itemType = itemType;
    this.symbolType = itemType === 'sound' || itemType === 'video' ? undefined : itemType;
    this.linkageExportForAS = false;
    this.linkageExportForRS = false;
    this.linkageExportInFirstFrame = false;
    this.linkageIdentifier = '';
    this.timeline = itemType === 'movie clip' || itemType === 'button' || itemType === 'graphic' ? new Timeline(name) : null;
  }
}

class Library {
  constructor() { this.items = []; }
  findItemIndex(name) { return this.items.findIndex(i => i.name === name); }
  item(name) {
    const it = this.items.find(i => i.name === name);
    if (!it) fail('no library item ' + JSON.stringify(name));
    return it;
  }
  addNewItem(type, name) {
    if (!['movie clip', 'button', 'graphic'].includes(type)) fail('addNewItem: bad type ' + type);
    if (this.findItemIndex(name) >= 0) fail('addNewItem: ' + JSON.stringify(name) + ' exists');
    this.items.push(new Item(name, type));
    return true;
  }
}

class Document {
  constructor() {
    this.width = 550;
    this.height = 400;
    this.frameRate = 24;
    this.backgroundColor = '#FFFFFF';
    this.asVersion = 3;
    this.library = new Library();
    this.main = new Timeline('Scene 1');
    this.editing = null;  // the symbol whose timeline is edited
    this.selection = [];
  }
  timeline() { return this.editing ? this.editing.timeline : this.main; }
  editItem(name) {
    const item = this.library.item(name);
    if (!item.timeline) fail('editItem: ' + name + ' has no timeline');
    this.editing = item;
    this.selection = [];
  }
  exitEditMode() { this.editing = null; this.selection = []; }
  // The element list the current frame of the current layer shows.
  currentElements() {
    const tl = this.timeline();
    const span = tl.layer().spanAt(tl.currentFrame);
    if (!span) fail('frame ' + tl.currentFrame + ' is beyond the layer ' + tl.layer().name);
    return span.elements;
  }
  addInstance(item, pos) {
    const e = new Element('instance', item);
    e.matrix.tx = pos.x;
    e.matrix.ty = pos.y;
    this.currentElements().push(e);
    this.selection = [e];
    return e;
  }
  addText(rect) {
    const e = new TextElement(rect);
    this.currentElements().push(e);
    this.selection = [e];
    return e;
  }
}

module.exports = {ReplayError, fail, Frame, Element, TextElement, Layer, Timeline, Item, Library, Document};
