// Small SWF surgery for the ActionScript 3 round trip (node, no packages):
//
//   node abc_movie.mjs main MOVIE                   the document class (SymbolClass id 0)
//   node abc_movie.mjs splice MOVIE COMPILED OUT    MOVIE with its ABC replaced by COMPILED's
//
// The recompiled movie keeps every other record of the original (shapes,
// sprites, frames, symbol classes), so that only the code differs. MOVIE must
// be uncompressed (FWS) or zlib-compressed (CWS); OUT is written uncompressed.
import fs from "node:fs";
import zlib from "node:zlib";

const DO_ABC = 82;
const DO_ABC_OLD = 72;
const SYMBOL_CLASS = 76;
const END = 0;

function fail(message) {
  console.error("abc_movie: " + message);
  process.exit(1);
}

// The whole file uncompressed, with the offset of its first record.
function readMovie(file) {
  const bytes = fs.readFileSync(file);
  if (bytes.length < 8) fail(`${file}: too short for a SWF header`);
  const signature = bytes.toString("latin1", 0, 3);
  let body;
  if (signature === "FWS") body = bytes;
  else if (signature === "CWS") {
    try {
      body = Buffer.concat([bytes.subarray(0, 8), zlib.inflateSync(bytes.subarray(8), { finishFlush: zlib.constants.Z_SYNC_FLUSH })]);
    } catch (e) {
      fail(`${file}: cannot inflate: ${e.message}`);
    }
  } else fail(`${file}: not an uncompressed or zlib-compressed SWF (${JSON.stringify(signature)})`);
  const nbits = body[8] >> 3;
  const first = 8 + Math.ceil((5 + 4 * nbits) / 8) + 4;
  if (first > body.length) fail(`${file}: header cut short`);
  return { body, first };
}

// Every record of the main timeline: code, offset of the header, of the data, and its end.
function recordsOf(movie, file) {
  const records = [];
  let at = movie.first;
  const b = movie.body;
  while (at + 2 <= b.length) {
    const word = b.readUInt16LE(at);
    let length = word & 0x3f;
    let data = at + 2;
    if (length === 0x3f) {
      if (at + 6 > b.length) break;
      length = b.readUInt32LE(at + 2);
      data = at + 6;
    }
    const end = data + length;
    if (end > b.length) fail(`${file}: record at ${at} runs past the end`);
    records.push({ code: word >> 6, start: at, data, end });
    at = end;
    if (word >> 6 === END) break;
  }
  return records;
}

function documentClass(file) {
  const movie = readMovie(file);
  for (const r of recordsOf(movie, file)) {
    if (r.code !== SYMBOL_CLASS) continue;
    const b = movie.body;
    let at = r.data;
    const count = b.readUInt16LE(at);
    at += 2;
    for (let i = 0; i < count && at < r.end; i += 1) {
      const id = b.readUInt16LE(at);
      const zero = b.indexOf(0, at + 2);
      if (zero < 0 || zero >= r.end) break;
      const name = b.toString("utf8", at + 2, zero);
      if (id === 0) return name;
      at = zero + 1;
    }
  }
  return null;
}

function splice(original, compiled, out) {
  const movie = readMovie(original);
  const donor = readMovie(compiled);
  const code = recordsOf(donor, compiled).filter((r) => r.code === DO_ABC || r.code === DO_ABC_OLD);
  if (!code.length) fail(`${compiled}: no DoABC record`);
  const replacement = Buffer.concat(code.map((r) => donor.body.subarray(r.start, r.end)));
  const parts = [movie.body.subarray(0, movie.first)];
  let placed = false;
  for (const r of recordsOf(movie, original)) {
    if (r.code === DO_ABC || r.code === DO_ABC_OLD) {
      // Every class now lives in one block, where the first block stood.
      if (!placed) parts.push(replacement);
      placed = true;
      continue;
    }
    parts.push(movie.body.subarray(r.start, r.end));
  }
  if (!placed) fail(`${original}: no DoABC record`);
  const result = Buffer.concat(parts);
  result.write("FWS", 0, "latin1");
  result.writeUInt32LE(result.length, 4);
  fs.writeFileSync(out, result);
}

const [command, ...rest] = process.argv.slice(2);
if (command === "main" && rest.length === 1) {
  const name = documentClass(rest[0]);
  if (!name) fail(`${rest[0]}: no document class (SymbolClass id 0)`);
  console.log(name);
} else if (command === "splice" && rest.length === 3) {
  splice(rest[0], rest[1], rest[2]);
} else {
  console.error("usage: node abc_movie.mjs main MOVIE | splice MOVIE COMPILED OUT");
  process.exit(2);
}
