'use strict';
// node replay.js REBUILD_FOLDER [TYPINGS]
// Checks every script of a rebuild folder (parses, pure ASCII, no nan, inf
// or -0 outside strings), replays rebuildcommand.jsfl in the fake tool, and
// prints the resulting documents as JSON on stdout; with the typings of
// the tool's API, also the members the fake knows that the API lacks.
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const {createFake} = require('./jsfl_fake');

function scripts(dir) {
  const out = [];
  for (const e of fs.readdirSync(dir, {withFileTypes: true})) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) out.push(...scripts(p));
    else if (e.name.endsWith('.jsfl')) out.push(p);
  }
  return out.sort();
}

function checkScript(file) {
  const problems = [];
  const bytes = fs.readFileSync(file);
  const at = bytes.findIndex(b => b >= 0x80 || (b < 0x20 && b !== 0x0a && b !== 0x0d));
  if (at >= 0) problems.push('byte ' + bytes[at] + ' at ' + at);
  const text = bytes.toString('latin1');
  try { new vm.Script(text, {filename: file}); } catch (e) { problems.push('does not parse: ' + e.message); }
  const code = text.replace(/"(?:[^"\\\n]|\\.)*"/g, '""').replace(/'(?:[^'\\\n]|\\.)*'/g, "''").replace(/\/\/[^\n]*/g, '');
  const bad = code.match(/\b(nan|NaN|inf|Infinity)\b|(^|[^\w.])-0(?![\w.])/);
  if (bad) problems.push('bad number text "' + bad[0].trim() + '"');
  return problems.map(p => path.basename(file) + ': ' + p);
}

function layerJson(l) {
  return {
    name: l.name, layerType: l.layerType, parent: l.parentLayer ? l.parentLayer.name : null, frameCount: l.frameCount,
    keyframes: l.spans.map(f => ({
      start: f.startFrame, duration: f.duration, name: f.name, labelType: f.labelType, actionScript: f.actionScript,
      soundName: f.soundName, soundSync: f.soundSync, soundEffect: f.soundEffect, soundLoop: f.soundLoop,
      tweenType: f.tweenType,
      elements: f.elements.map(e => ({
        type: e.elementType, item: e.libraryItem ? e.libraryItem.name : (e.brokenFrom || null), name: e.name,
        matrix: e.matrix, colorMode: e.colorMode,
        color: ['Red', 'Green', 'Blue', 'Alpha'].map(c => [e['color' + c + 'Percent'], e['color' + c + 'Amount']]),
        filters: e.filters, blendMode: e.blendMode, actionScript: e.actionScript,
        text: e.textRuns ? {characters: e.textRuns.map(r => r.characters).join(''), attrs: e.textRuns[0].textAttrs,
                            textType: e.textType, lineType: e.lineType, variableName: e.variableName,
                            renderAsHTML: e.renderAsHTML, border: e.border, rect: e.rect} : null,
      })),
    })),
  };
}

function timelineJson(tl) { return {name: tl.name, frameCount: tl.frameCount, layers: tl.layers.map(layerJson)}; }

function main() {
  const dir = path.resolve(process.argv[2]);
  const result = {problems: [], errors: [], canary: [], saved: [], documents: []};
  for (const f of scripts(dir)) result.problems.push(...checkScript(f));
  const fake = createFake(dir);
  try {
    fake.runCommand();
  } catch (e) {
    result.errors.push(String(e && e.stack || e));
  }
  result.canary = fake.canary;
  result.saved = fake.saved;
  result.calls = fake.log.length;
  if (process.argv[3]) result.typingsMissing = require('./typings').missingMembers(process.argv[3], fake.members());
  for (const {doc, from} of fake.documents) {
    result.documents.push({
      from, width: doc.width, height: doc.height, frameRate: doc.frameRate, backgroundColor: doc.backgroundColor,
      asVersion: doc.asVersion, editing: doc.editing ? doc.editing.name : null,
      library: doc.library.items.map(i => ({
        name: i.name, itemType: i.itemType, symbolType: i.symbolType || null, linkageExportForAS: i.linkageExportForAS,
        linkageIdentifier: i.linkageIdentifier, timeline: i.timeline ? timelineJson(i.timeline) : null,
      })),
      timeline: timelineJson(doc.main),
    });
  }
  process.stdout.write(JSON.stringify(result, null, 1));
}

main();
