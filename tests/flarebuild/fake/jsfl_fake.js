'use strict';
// A strict fake of the authoring tool's scripting API: every object a
// script sees is a proxy that throws on any member it does not know, every
// call is recorded, and FLfile is a canary that fails on any use.
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const S = require('./semantics');

const FILTER_NAMES = ['dropShadowFilter', 'blurFilter', 'glowFilter', 'bevelFilter', 'gradientGlowFilter',
                      'gradientBevelFilter', 'adjustColorFilter'];
const FILTER_PROPS = ['name', 'enabled', 'blurX', 'blurY', 'strength', 'quality', 'color', 'angle', 'distance',
                      'knockout', 'inner', 'hideObject', 'type', 'shadowColor', 'highlightColor', 'brightness',
                      'contrast', 'saturation', 'hue'];
const BLEND_MODES = ['normal', 'layer', 'multiply', 'screen', 'lighten', 'darken', 'add', 'subtract', 'difference',
                     'invert', 'alpha', 'erase', 'overlay', 'hardlight'];
const COLOR_PROPS = [];
for (const c of ['Red', 'Green', 'Blue', 'Alpha']) COLOR_PROPS.push('color' + c + 'Percent', 'color' + c + 'Amount');

function createFake(rootDir) {
  const root = path.resolve(rootDir);
  const rootUri = 'file://' + root.split(path.sep).map(encodeURIComponent).join('/') + '/';
  const log = [];
  const canary = [];
  const saved = [];
  const documents = [];
  let current = null;
  const scriptStack = [];
  let context = null;

  function record(what) { log.push(what); }
  // Every member each kind of proxy knows, to hold against the API's typings.
  const members = {};

  // A wrapper with these readable members (values or functions) and these
  // writable ones; anything else throws.
  function strict(type, target, getters, setters) {
    const known = members[type] || (members[type] = new Set());
    for (const k of Object.keys(getters).concat(Object.keys(setters))) known.add(k);
    return new Proxy({}, {
      get(_, prop) {
        if (typeof prop === 'symbol') return undefined;
        if (prop === 'toString' || prop === 'valueOf') return () => '[' + type + ']';
        if (!(prop in getters)) S.fail('unknown member ' + type + '.' + String(prop));
        const g = getters[prop];
        return typeof g === 'function' && g.isMethod ? g : (typeof g === 'function' ? g() : g);
      },
      set(_, prop, value) {
        if (!(prop in setters)) S.fail('member ' + type + '.' + String(prop) + ' cannot be set');
        record(type + '.' + String(prop) + '=' + JSON.stringify(unwrapValue(value)));
        setters[prop](value);
        return true;
      },
      has(_, prop) { return prop in getters; },
    });
  }
  function method(type, name, fn) {
    const m = (...args) => {
      record(type + '.' + name + '(' + args.map(a => { try { return JSON.stringify(unwrapValue(a)); } catch (e) { return '?'; } }).join(',') + ')');
      return fn(...args);
    };
    m.isMethod = true;
    return m;
  }
  const unwrapMap = new WeakMap();
  // A recorded argument: proxies by their type, so that nothing is probed.
  function unwrapValue(v) {
    if (!v || typeof v !== 'object') return v;
    if (unwrapMap.has(v)) return '[' + unwrapMap.get(v).constructor.name + ']';
    if (Array.isArray(v)) return v.map(unwrapValue);
    const out = {};
    for (const k of Object.keys(v)) out[k] = unwrapValue(v[k]);
    return out;
  }
  function unwrap(v) { return v && typeof v === 'object' && unwrapMap.has(v) ? unwrapMap.get(v) : v; }
  const wrapCache = new WeakMap();
  function remember(obj, proxy) { unwrapMap.set(proxy, obj); wrapCache.set(obj, proxy); return proxy; }

  function uriToPath(uri) {
    if (typeof uri !== 'string' || !uri.startsWith(rootUri)) S.fail('URI outside the rebuild folder: ' + uri);
    const rel = uri.slice(rootUri.length).split('/').map(decodeURIComponent);
    if (rel.some(p => p === '..' || p === '.' || p === '' || p.includes('/'))) S.fail('bad URI path: ' + uri);
    return path.join(root, ...rel);
  }

  function filterProxy(f) {
    const getters = {}, setters = {};
    for (const p of FILTER_PROPS) { getters[p] = () => f[p]; setters[p] = v => { f[p] = v; }; }
    return remember(f, strict('Filter', f, getters, setters));
  }

  function wrapElement(e) {
    if (wrapCache.has(e)) return wrapCache.get(e);
    const getters = {
      elementType: () => e.elementType, libraryItem: () => e.libraryItem && wrapItem(e.libraryItem),
      name: () => e.name, matrix: () => Object.assign({}, e.matrix), colorMode: () => e.colorMode,
      filters: () => e.filters.map(f => Object.assign({}, f)), blendMode: () => e.blendMode,
    };
    const setters = {
      name: v => { e.name = String(v); },
      matrix: v => {
        for (const k of ['a', 'b', 'c', 'd', 'tx', 'ty'])
          if (typeof v[k] !== 'number' || !isFinite(v[k])) S.fail('matrix.' + k + ' is not a finite number');
        e.matrix = {a: v.a, b: v.b, c: v.c, d: v.d, tx: v.tx, ty: v.ty};
      },
      colorMode: v => { e.colorMode = v; },
    };
    for (const p of COLOR_PROPS) {
      getters[p] = () => e[p];
      setters[p] = v => { if (typeof v !== 'number' || !isFinite(v)) S.fail(p + ' is not a number'); e[p] = v; };
    }
    if (e.elementType === 'instance') {
      getters.buttonTracking = () => e.buttonTracking;
      setters.buttonTracking = v => { e.buttonTracking = v; };
      getters.actionScript = () => e.actionScript;
      setters.actionScript = v => { e.actionScript = String(v); };
    }
    if (e.elementType === 'text') {
      for (const p of ['textType', 'border', 'lineType', 'autoExpand', 'fontRenderingMode', 'antiAliasThickness',
                       'antiAliasSharpness', 'renderAsHTML', 'variableName']) {
        getters[p] = () => e[p];
        setters[p] = v => { e[p] = v; };
      }
      getters.textRuns = () => e.textRuns.map(r => {
        const attrs = {};
        const ag = {}, as = {};
        for (const p of ['size', 'face', 'bold', 'italic', 'lineSpacing', 'indent', 'leftMargin', 'rightMargin',
                         'alignment', 'fillColor']) {
          ag[p] = () => r.textAttrs[p];
          as[p] = v => { r.textAttrs[p] = v; };
        }
        return strict('TextRun', r, {characters: () => r.characters, textAttrs: () => strict('TextAttrs', attrs, ag, as)},
                      {characters: v => { r.characters = String(v); }});
      });
    }
    return remember(e, strict('Element', e, getters, setters));
  }

  function wrapFrame(f) {
    if (wrapCache.has(f)) return wrapCache.get(f);
    const getters = {startFrame: () => f.startFrame, duration: () => f.duration, elements: () => f.elements.map(wrapElement)};
    const setters = {};
    for (const p of ['name', 'labelType', 'actionScript', 'soundName', 'soundSync', 'soundLoopMode', 'soundLoop',
                     'soundEffect', 'tweenType']) {
      getters[p] = () => f[p];
      setters[p] = v => { f[p] = v; };
    }
    setters.labelType = v => { if (!['none', 'name', 'comment', 'anchor'].includes(v)) S.fail('bad labelType ' + v); f.labelType = v; };
    setters.tweenType = v => { if (!['none', 'motion', 'shape'].includes(v)) S.fail('bad tweenType ' + v); f.tweenType = v; };
    return remember(f, strict('Frame', f, getters, setters));
  }

  function wrapLayer(l, tl) {
    if (wrapCache.has(l)) return wrapCache.get(l);
    return remember(l, strict('Layer', l, {
      name: () => l.name, layerType: () => l.layerType, frameCount: () => l.frameCount,
      parentLayer: () => l.parentLayer && wrapLayer(l.parentLayer, tl), frames: () => l.frames.map(wrapFrame),
    }, {
      name: v => { l.name = String(v); },
      layerType: v => { if (!['normal', 'guide', 'guided', 'mask', 'masked', 'folder'].includes(v)) S.fail('bad layerType ' + v); l.layerType = v; },
      parentLayer: v => { const p = unwrap(v); if (!(p instanceof S.Layer) || !tl.layers.includes(p)) S.fail('parentLayer is no layer of this timeline'); l.parentLayer = p; },
    }));
  }

  function wrapTimeline(tl) {
    if (wrapCache.has(tl)) return wrapCache.get(tl);
    const T = 'Timeline';
    return remember(tl, strict(T, tl, {
      name: () => tl.name, layers: () => tl.layers.map(l => wrapLayer(l, tl)), frameCount: () => tl.frameCount,
      currentFrame: () => tl.currentFrame, currentLayer: () => tl.currentLayer,
      setSelectedLayers: method(T, 'setSelectedLayers', i => tl.setSelectedLayers(i)),
      addNewLayer: method(T, 'addNewLayer', n => { tl.addNewLayer(n); }),
      insertFrames: method(T, 'insertFrames', n => tl.insertFrames(n)),
      convertToBlankKeyframes: method(T, 'convertToBlankKeyframes', (s, e) => tl.convert(s, e, true)),
      convertToKeyframes: method(T, 'convertToKeyframes', (s, e) => tl.convert(s, e, false)),
      findLayerIndex: method(T, 'findLayerIndex', n => tl.findLayerIndex(n)),
      setSelectedFrames: method(T, 'setSelectedFrames', s => { tl.currentFrame = Array.isArray(s) ? s[1] : s; }),
    }, {
      currentFrame: v => { if (!Number.isInteger(v) || v < 0) S.fail('bad currentFrame ' + v); tl.currentFrame = v; },
      currentLayer: v => tl.setSelectedLayers(v),
    }));
  }

  function wrapItem(it) {
    if (wrapCache.has(it)) return wrapCache.get(it);
    const getters = {name: () => it.name, itemType: () => it.itemType}, setters = {
      name: v => { if (typeof v !== 'string' || v === '') S.fail('bad item name'); it.name = v; },
    };
    for (const p of ['linkageExportForAS', 'linkageExportForRS', 'linkageExportInFirstFrame', 'linkageIdentifier']) {
      getters[p] = () => it[p];
      setters[p] = v => { it[p] = v; };
    }
    if (it.symbolType !== undefined) {
      getters.symbolType = () => it.symbolType;
      setters.symbolType = v => { if (!['movie clip', 'button', 'graphic'].includes(v)) S.fail('bad symbolType ' + v); it.symbolType = v; };
    }
    return remember(it, strict('Item', it, getters, setters));
  }

  function wrapLibrary(doc) {
    const lib = doc.library, T = 'Library';
    return strict(T, lib, {
      items: () => lib.items.map(wrapItem),
      findItemIndex: method(T, 'findItemIndex', n => lib.findItemIndex(n)),
      addNewItem: method(T, 'addNewItem', (t, n) => lib.addNewItem(t, n)),
      editItem: method(T, 'editItem', n => { doc.editItem(n); return true; }),
      addItemToDocument: method(T, 'addItemToDocument', (pos, n) => {
        if (!pos || typeof pos.x !== 'number' || typeof pos.y !== 'number') S.fail('addItemToDocument: bad position');
        doc.addInstance(lib.item(n), pos);
        return true;
      }),
    }, {});
  }

  function wrapDocument(doc) {
    if (wrapCache.has(doc)) return wrapCache.get(doc);
    const T = 'Document';
    const library = wrapLibrary(doc);
    const selected = () => { if (!doc.selection.length) S.fail('nothing is selected'); return doc.selection; };
    const number = (p, v) => { if (typeof v !== 'number' || !isFinite(v)) S.fail(p + ' is not a number'); return v; };
    return remember(doc, strict(T, doc, {
      library: () => library, width: () => doc.width, height: () => doc.height, frameRate: () => doc.frameRate,
      backgroundColor: () => doc.backgroundColor, asVersion: () => doc.asVersion,
      selection: () => doc.selection.map(wrapElement),
      getTimeline: method(T, 'getTimeline', () => wrapTimeline(doc.timeline())),
      selectNone: method(T, 'selectNone', () => { doc.selection = []; }),
      exitEditMode: method(T, 'exitEditMode', () => doc.exitEditMode()),
      importFile: method(T, 'importFile', (uri, toLibrary) => {
        if (toLibrary !== true) S.fail('importFile to the stage');
        const file = uriToPath(uri);
        if (!fs.existsSync(file)) S.fail('import of a missing file ' + file);
        const name = path.basename(file), ext = path.extname(name).toLowerCase();
        const type = {'.swf': 'movie clip', '.mp3': 'sound', '.wav': 'sound', '.flv': 'video'}[ext];
        if (!type) S.fail('the tool cannot import ' + name);
        if (doc.library.findItemIndex(name) >= 0) S.fail('imported twice: ' + name);
        doc.library.items.push(new S.Item(name, type));
      }),
      addFilter: method(T, 'addFilter', n => {
        if (!FILTER_NAMES.includes(n)) S.fail('unknown filter ' + n);
        for (const e of selected()) e.filters.push({name: n});
      }),
      removeAllFilters: method(T, 'removeAllFilters', () => { for (const e of selected()) e.filters = []; }),
      getFilters: method(T, 'getFilters', () => selected()[0].filters.map(f => filterProxy(Object.assign({}, f)))),
      setFilters: method(T, 'setFilters', list => {
        const plain = Array.from(list, f => Object.assign({}, unwrap(f)));
        for (const e of selected()) e.filters = plain.map(f => Object.assign({}, f));
      }),
      setBlendMode: method(T, 'setBlendMode', m => {
        if (!BLEND_MODES.includes(m)) S.fail('unknown blend mode ' + m);
        for (const e of selected()) e.blendMode = m;
      }),
      breakApart: method(T, 'breakApart', () => {
        for (const e of selected()) if (e.elementType === 'instance') { e.brokenFrom = e.libraryItem.name; e.elementType = 'shape'; }
      }),
      moveSelectionBy: method(T, 'moveSelectionBy', d => {
        for (const e of selected()) { e.matrix.tx += number('x', d.x); e.matrix.ty += number('y', d.y); }
      }),
      addNewText: method(T, 'addNewText', r => {
        for (const k of ['left', 'top', 'right', 'bottom']) number('rect.' + k, r[k]);
        doc.addText({left: r.left, top: r.top, right: r.right, bottom: r.bottom});
      }),
      setTextString: method(T, 'setTextString', s => {
        const e = selected()[0];
        if (e.elementType !== 'text') S.fail('setTextString without a text field');
        e.textRuns = [{characters: String(s), textAttrs: e.textRuns[0].textAttrs}];
      }),
    }, {
      width: v => { doc.width = number('width', v); }, height: v => { doc.height = number('height', v); },
      frameRate: v => { doc.frameRate = number('frameRate', v); },
      backgroundColor: v => { if (!/^#[0-9A-Fa-f]{6}$/.test(v)) S.fail('bad colour ' + v); doc.backgroundColor = v; },
      asVersion: v => { doc.asVersion = v; },
      selection: v => { doc.selection = Array.from(v, unwrap); if (doc.selection.some(e => !(e instanceof S.Element))) S.fail('selection of non-elements'); },
    }));
  }

  function runScript(uri, funcName, ...args) {
    const file = uriToPath(uri);
    const text = fs.readFileSync(file, 'latin1');
    scriptStack.push(uri);
    try {
      vm.runInContext(text, context, {filename: file});
      if (funcName !== undefined) {
        const fn = context[funcName];
        if (typeof fn !== 'function') S.fail('runScript: no function ' + funcName + ' in ' + file);
        fn(...args);
      }
    } finally {
      scriptStack.pop();
    }
  }

  const outputPanel = strict('outputPanel', {}, {
    clear: method('outputPanel', 'clear', () => {}), trace: method('outputPanel', 'trace', () => {}),
    save: method('outputPanel', 'save', () => {}),
  }, {});
  const fl = strict('fl', {}, {
    scriptURI: () => scriptStack[scriptStack.length - 1],
    outputPanel: () => outputPanel,
    getDocumentDOM: method('fl', 'getDocumentDOM', () => { if (!current) S.fail('no document is open'); return wrapDocument(current); }),
    createDocument: method('fl', 'createDocument', type => {
      if (type !== undefined && type !== 'timeline') S.fail('createDocument of ' + type);
      current = new S.Document();
      documents.push({doc: current, from: null});
      return wrapDocument(current);
    }),
    openDocument: method('fl', 'openDocument', uri => {
      const file = uriToPath(uri);
      if (!fs.existsSync(file)) S.fail('openDocument of a missing file ' + file);
      current = new S.Document();
      documents.push({doc: current, from: path.basename(file)});
      return wrapDocument(current);
    }),
    saveDocument: method('fl', 'saveDocument', (d, uri) => {
      if (unwrap(d) !== current) S.fail('saveDocument of another document');
      saved.push(path.relative(root, uriToPath(uri)));
      return true;
    }),
    runScript: method('fl', 'runScript', runScript),
  }, {});
  const FLfile = new Proxy({}, {
    get(_, prop) { canary.push('FLfile.' + String(prop)); S.fail('FLfile.' + String(prop) + ' used'); },
    set(_, prop) { canary.push('FLfile.' + String(prop) + '='); S.fail('FLfile set'); },
  });

  context = vm.createContext({fl, FLfile});
  return {
    context, log, canary, saved, documents, rootUri,
    members() { const out = {}; for (const t of Object.keys(members)) out[t] = [...members[t]].sort(); return out; },
    runCommand() { runScript(rootUri + 'rebuildcommand.jsfl'); },
  };
}

module.exports = {createFake};
