// The second half of a round trip: plays each original movie twice and its
// recompiled copy once in Ruffle (trace_runner.mjs), and compares what they
// trace line by line. Shared by the ActionScript 1/2 and 3 round trips.
//
// node roundtrip_compare.mjs --list FILE [--json 1] [--frames N] [--frame-rate R]
//
// FILE has one movie a line, tab-separated: NAME, ORIGINAL, RECOMPILED, and
// optionally a STATUS and REASON decided before running (no-compile, no-run):
// such movies are not played. Prints one line per movie (`NAME: outcome`) and
// a last line `counts: same=.. differs=.. ...`; with --json one JSON object.
// The exit status is 0 when every movie is `same`, 1 otherwise.
import fs from "node:fs";
import path from "node:path";
import { startTraceRunner } from "./trace_runner.mjs";

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, a, i, all) => (a.startsWith("--") ? [...pairs, [a.slice(2), all[i + 1]]] : pairs), []),
);
if (!args.list) {
  console.error("usage: node roundtrip_compare.mjs --list FILE [--json 1] [--frames N] [--frame-rate R]");
  process.exit(2);
}
const options = { frames: Number(args.frames || 60), frameRate: Number(args["frame-rate"] || 30) };
const OUTCOMES = ["same", "differs", "no-compile", "no-run", "not-deterministic"];

const movies = fs.readFileSync(args.list, "utf8").split("\n").filter((l) => l.trim()).map((l) => {
  const [name, original, recompiled, status, reason] = l.split("\t");
  return { name, original, recompiled, status: status || "", reason: reason || "" };
});

// A quoted line for the report, cut to the part around `at` (where it
// differs from the other), so that one movie stays one line.
function shown(line, at = 0) {
  if (line === undefined) return "(end of trace)";
  const from = Math.max(0, Math.min(at - 40, line.length - 120));
  const part = line.slice(from, from + 120);
  return (from > 0 ? "..." : "") + JSON.stringify(part) + (from + 120 < line.length ? "..." : "");
}

// Where two traces part, or null when they are the same.
function firstDifference(expected, got) {
  const n = Math.max(expected.length, got.length);
  for (let i = 0; i < n; i += 1) {
    if (expected[i] === got[i]) continue;
    let at = 0;
    const a = expected[i] ?? "";
    const b = got[i] ?? "";
    while (at < a.length && at < b.length && a[at] === b[at]) at += 1;
    return `line ${i + 1}: expected ${shown(expected[i], at)}, got ${shown(got[i], at)}`;
  }
  return null;
}

// Compilers name anonymous functions differently ("Function/<anonymous>()"
// from Flash, "Function/Test.as$1:anonymous()" from mxmlc): stack traces
// that a movie prints compare without those names.
function comparable(lines) {
  return lines.map((l) => l.replace(/Function\/[^\s()]*anonymous>?\(\)/g, "Function/<anonymous>()"));
}

function equal(a, b) {
  return firstDifference(a, b) === null;
}

async function judge(runner, movie) {
  if (movie.status) return { outcome: movie.status, detail: movie.reason };
  // Files a movie loads come from beside the original, for every run.
  const where = { ...options, siblings: path.dirname(movie.original) };
  const first = await runner.run(movie.original, where);
  if (first.errors.length) return { outcome: "no-run", detail: "original: " + first.errors[0] };
  const second = await runner.run(movie.original, where);
  if (second.errors.length || !equal(first.lines, second.lines)) {
    return { outcome: "not-deterministic", detail: second.errors[0] || firstDifference(first.lines, second.lines) };
  }
  const again = await runner.run(movie.recompiled, { ...where, servedAs: path.basename(movie.original) });
  if (again.errors.length) return { outcome: "no-run", detail: "recompiled: " + again.errors[0] };
  const difference = firstDifference(comparable(first.lines), comparable(again.lines));
  if (difference) return { outcome: "differs", detail: difference, lines: first.lines.length };
  return { outcome: "same", detail: "", lines: first.lines.length };
}

const needsPlayer = movies.some((m) => !m.status);
const runner = needsPlayer ? await startTraceRunner() : null;
const results = [];
const counts = Object.fromEntries(OUTCOMES.map((o) => [o, 0]));
try {
  for (const movie of movies) {
    const r = await judge(runner, movie);
    counts[r.outcome] = (counts[r.outcome] || 0) + 1;
    results.push({ movie: movie.name, ...r });
    if (!args.json) {
      const tail = r.outcome === "same" ? ` (${r.lines} trace lines)` : r.detail ? `: ${r.detail}` : "";
      console.log(`${movie.name}: ${r.outcome}${tail}`);
    }
  }
} finally {
  if (runner) await runner.close();
}
const summary = "counts: " + Object.entries(counts).map(([k, v]) => `${k}=${v}`).join(" ");
if (args.json) console.log(JSON.stringify({ movies: results, counts, frames: options.frames, frameRate: options.frameRate }, null, 1));
else console.log(summary);
process.exit(results.length > 0 && results.every((r) => r.outcome === "same") ? 0 : 1);
