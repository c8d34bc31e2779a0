// Plays single-item SWF files made by `tarnel swf` from a sample of corpus
// items in Ruffle, inside headless Chromium, and checks that each loads
// without a player error and that items with a visible form draw something
// besides the stage background.
//
// node player_check.mjs --tarnel PATH --corpus DIR --out DIR [--per-kind N] [--reuse 1]
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, a, i, all) => (a.startsWith("--") ? [...pairs, [a.slice(2), all[i + 1]]] : pairs), []),
);
const tarnel = args.tarnel;
const corpus = args.corpus;
const outDir = args.out;
const perKind = Number(args["per-kind"] || 6);
if (!tarnel || !corpus || !outDir) {
  console.error("usage: node player_check.mjs --tarnel PATH --corpus DIR --out DIR [--per-kind N]");
  process.exit(2);
}

// Kinds of `tarnel swf`, and whether their file must show something (texts,
// fonts, sprites and frames may well be empty or white on white; videos may
// use a codec the player lacks).
const KINDS = {
  image: true, shape: true, morph: true, text: false, font: false, button: true,
  sprite: false, frame: false, video: false, sound: false, other: false,
};

function moviesUnder(dir) {
  const found = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, entry.name);
    if (entry.isDirectory()) found.push(...moviesUnder(p));
    else if (entry.name.endsWith(".swf")) found.push(p);
  }
  return found;
}

// A fixed spread over the corpus: the same sample on every run.
function spread(list) {
  const key = (s) => [...s].reduce((h, c) => (Math.imul(h, 31) + c.charCodeAt(0)) >>> 0, 7);
  return [...list].sort((a, b) => key(a) - key(b) || a.localeCompare(b));
}

// Status 2 (a movie read in part) still lists what was read.
function tarnelJson(argv) {
  try {
    return JSON.parse(execFileSync(tarnel, argv, { encoding: "utf8", timeout: 30000, stdio: ["ignore", "pipe", "ignore"] }));
  } catch (e) {
    try {
      return e.status === 2 ? JSON.parse(e.stdout) : null;
    } catch {
      return null;
    }
  }
}

// Files are played on a stage colour no item is likely to have, so that
// white or black items on a white or black stage still count as drawn: the
// colour of a file's first SetBackgroundColor is replaced (only in what is
// served; a file without one plays on white).
const STAGE = [13, 250, 37];  // an odd green (magenta is a common test colour)
function backgroundAt(bytes) {
  const nbits = bytes[8] >> 3;
  let at = 8 + Math.ceil((5 + 4 * nbits) / 8) + 4;
  const word = bytes[at] | (bytes[at + 1] << 8);
  at += 2;
  if ((word & 0x3f) === 0x3f) at += 4;
  return word >> 6 === 9 && at + 3 <= bytes.length ? at : -1;
}
function withStageColour(bytes) {
  const copy = Buffer.from(bytes);
  const at = backgroundAt(copy);
  if (at >= 0) STAGE.forEach((v, i) => { copy[at + i] = v; });
  return copy;
}
function backgroundOf(bytes) {
  return backgroundAt(bytes) >= 0 ? STAGE : [255, 255, 255];
}

function pickSamples() {
  fs.mkdirSync(outDir, { recursive: true });
  const need = Object.fromEntries(Object.keys(KINDS).map((k) => [k, perKind]));
  const samples = [];
  const skipped = [];
  for (const movie of spread(moviesUnder(corpus))) {
    if (Object.values(need).every((n) => n === 0)) break;
    const lists = tarnelJson(["list", movie, "--json"]);
    if (!lists) continue;
    for (const kind of Object.keys(KINDS)) {
      if (need[kind] === 0) continue;
      const items = kind === "frame" ? tarnelJson(["frames", movie, "--json"]) : lists[kind];
      const count = Array.isArray(items) ? items.length : items && Array.isArray(items.frames) ? items.frames.length : 0;
      if (!count) continue;
      const index = Math.min(count - 1, samples.length % 3);  // not always the first item
      const name = `${kind}-${samples.length}.swf`;
      // Frames go by their number (from 1), items by their index.
      const arg = String(kind === "frame" ? index + 1 : index);
      try {
        execFileSync(tarnel, ["swf", movie, kind, arg, path.join(outDir, name)], {
          timeout: 30000, stdio: ["ignore", "ignore", "pipe"], encoding: "utf8",
        });
      } catch (e) {
        // No file for this item (a stream without blocks, say): counted and shown.
        const why = String(e.stderr || e.message || "").trim().split("\n")[0].replace(/^tarnel: /, "");
        skipped.push({ kind, movie: path.relative(corpus, movie), index, why });
        continue;
      }
      // A visible kind must draw unless its bounds are empty (a JPEG's are
      // not measured yet: images always count).
      const b = Array.isArray(items) && items[index] && items[index].boundsTwips;
      const hasArea = Array.isArray(b) && b[1] - b[0] >= 20 && b[3] - b[2] >= 20;
      const mustDraw = KINDS[kind] && (kind === "image" || hasArea);
      samples.push({ kind, movie: path.relative(corpus, movie), index, name, mustDraw });
      need[kind] -= 1;
    }
  }
  return { samples, skipped };
}

function serve() {
  const ruffle = path.join(here, "node_modules", "@ruffle-rs", "ruffle");
  const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                  ".swf": "application/x-shockwave-flash", ".map": "application/json" };
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://localhost");
    const name = decodeURIComponent(url.pathname);
    let file = null;
    if (name === "/favicon.ico") {
      res.writeHead(204);
      res.end();
      return;
    }
    if (name === "/") file = path.join(here, "player.html");
    else if (name.startsWith("/ruffle/")) file = path.join(ruffle, path.basename(name));
    else if (name.startsWith("/swf/")) file = path.join(outDir, path.basename(name));
    if (!file || !fs.existsSync(file)) {
      res.writeHead(404);
      res.end();
      return;
    }
    if (name.startsWith("/swf/")) {
      res.writeHead(200, { "Content-Type": types[".swf"] });
      res.end(withStageColour(fs.readFileSync(file)));
      return;
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

async function playOne(page, base, sample) {
  const errors = [];
  // Files a movie imports or loads are not there; only our own must load.
  const ours = (url) => url.includes("/ruffle/") || url.endsWith("/swf/" + encodeURIComponent(sample.name));
  const onConsole = (m) => {
    if (m.type() === "error" && !m.text().startsWith("Failed to load resource")) errors.push("console: " + m.text());
  };
  const onResponse = (r) => { if (r.status() >= 400 && ours(r.url())) errors.push(`${r.status()} for ${r.url()}`); };
  page.on("response", onResponse);
  const onPageError = (e) => errors.push("page: " + e.message);
  page.on("console", onConsole);
  page.on("pageerror", onPageError);
  try {
    await page.evaluate((name) => window.play(name), sample.name);
    await page.waitForFunction(
      () => window.check.state !== "waiting" || window.player?.shadowRoot?.querySelector("#panic"),
      null, { timeout: 20000 },
    );
    await page.waitForTimeout(600);  // a few frames
    const seen = await page.evaluate(() => {
      const root = window.player.shadowRoot;
      const panic = root.querySelector("#panic");
      const canvas = root.querySelector("canvas");
      const ctx = canvas && canvas.getContext("2d");
      const pixels = ctx && canvas.width && canvas.height
        ? Array.from(ctx.getImageData(0, 0, canvas.width, canvas.height).data) : null;
      return { state: window.check.state, errors: window.check.errors, panic: panic ? panic.innerText : null, pixels };
    });
    errors.push(...seen.errors);
    if (seen.panic) errors.push("player error: " + seen.panic.split("\n")[0]);
    if (seen.state !== "loaded") errors.push("not loaded: " + seen.state);
    let drawn = 0;
    if (seen.pixels) {
      const [r, g, b] = backgroundOf(fs.readFileSync(path.join(outDir, sample.name)));
      for (let i = 0; i < seen.pixels.length; i += 4) {
        const p = seen.pixels;
        if (p[i + 3] === 0) continue;
        if (Math.abs(p[i] - r) > 24 || Math.abs(p[i + 1] - g) > 24 || Math.abs(p[i + 2] - b) > 24) drawn += 1;
      }
    }
    return { errors, drawn, readable: seen.pixels !== null };
  } catch (e) {
    errors.push(String(e.message || e).split("\n")[0]);
    return { errors, drawn: 0, readable: false };
  } finally {
    page.off("console", onConsole);
    page.off("response", onResponse);
    page.off("pageerror", onPageError);
  }
}

// --reuse plays the files a previous run picked (their list is kept beside them).
const listFile = path.join(outDir, "samples.json");
const { samples, skipped } = args.reuse && fs.existsSync(listFile)
  ? { samples: JSON.parse(fs.readFileSync(listFile, "utf8")), skipped: [] }
  : pickSamples();
for (const s of skipped) {
  const what = s.kind === "frame" ? `frame ${s.index + 1}` : `${s.kind} ${s.index}`;
  console.log(`skip ${what} of ${s.movie}: tarnel swf made no file (${s.why})`);
}
fs.writeFileSync(listFile, JSON.stringify(samples, null, 1));
const server = await serve();
const base = `http://127.0.0.1:${server.address().port}`;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tarnel-player-"));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});
let passed = 0;
let failed = 0;
try {
  const page = await context.newPage();
  await page.goto(base + "/");
  await page.waitForFunction(() => window.RufflePlayer && typeof window.RufflePlayer.newest === "function");
  for (const sample of samples) {
    const result = await playOne(page, base, sample);
    const problems = [...result.errors];
    if (sample.mustDraw && !result.readable) problems.push("pixels not readable");
    if (sample.mustDraw && result.readable && result.drawn === 0) problems.push("nothing drawn");
    const what = sample.kind === "frame" ? `frame ${sample.index + 1}` : `${sample.kind} ${sample.index}`;
    const where = `${what} of ${sample.movie} (${sample.name})`;
    if (problems.length) {
      failed += 1;
      await page.screenshot({ path: path.join(outDir, sample.name.replace(/\.swf$/, ".png")) }).catch(() => {});
      console.log(`FAIL ${where}: ${problems.join("; ")}`);
    } else {
      passed += 1;
      const checked = sample.mustDraw
        ? `played without a player error and drew ${result.drawn} pixels`
        : KINDS[sample.kind]
          ? "played without a player error (its bounds are empty: nothing to draw)"
          : `played without a player error (drawing not required for kind ${sample.kind})`;
      console.log(`ok   ${where}: ${checked}`);
    }
  }
} finally {
  await context.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(`player check: ${passed} passed, ${failed} failed, ${skipped.length} skipped (tarnel swf made no file)`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
