'use strict';
// Holds the members the fake knows against the types-for-adobe typings of
// the authoring tool's API (Animate/22.0/index.d.ts): a member the real API
// lacks would let a script pass here and fail in the tool.

const fs = require('fs');

// Our proxy types and the declared classes that may answer for them.
const CLASSES = {
  fl: ['Flash'], Document: ['Document'], Library: ['Library'], Item: ['SymbolItem', 'SoundItem', 'VideoItem'],
  Timeline: ['Timeline'], Layer: ['Layer'], Frame: ['Frame'], Element: ['SymbolInstance', 'Text', 'Shape'],
  TextRun: ['TextRun'], TextAttrs: ['TextAttrs'], Filter: ['Filter'], outputPanel: ['OutputPanel'],
};

// Members the tool's JavaScript API reference documents that the typings
// lack.
const DOCUMENTED = {
  'Element.actionScript': 'symbolInstance.actionScript (SymbolInstance object: the instance\'s ActionScript 2 handlers)',
};

function parse(file) {
  const classes = {};
  let current = null;
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const head = line.match(/^declare (?:class|interface) (\w+)(?: extends (\w+))?/);
    if (head) {
      current = {members: new Set(), base: head[2] || null};
      classes[head[1]] = current;
      continue;
    }
    if (/^}/.test(line)) { current = null; continue; }
    const m = current && line.match(/^ {2}(?:readonly\s+)?([A-Za-z_$][\w$]*)\??\s*[(:]/);
    if (m) current.members.add(m[1]);
  }
  return classes;
}

function has(classes, name, member) {
  for (let c = classes[name]; c; c = c.base ? classes[c.base] : null) if (c.members.has(member)) return true;
  return false;
}

// The "Type.member" entries of the fake that no candidate class declares.
function missingMembers(file, members) {
  const classes = parse(file);
  const out = [];
  for (const [type, list] of Object.entries(members)) {
    const candidates = CLASSES[type];
    if (!candidates) { out.push(type + ' (no class)'); continue; }
    for (const m of list)
      if (!candidates.some(c => has(classes, c, m)) && !DOCUMENTED[type + '.' + m]) out.push(type + '.' + m);
  }
  return out;
}

module.exports = {missingMembers};
