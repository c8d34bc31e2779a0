// Runs movies in Ruffle inside headless Chromium and collects what they
// trace. The web player cannot step single frames, so a run is measured in
// frames of a locked frame rate: each movie plays at `frameRate` for the time
// `frames` frames take, then stops.
//
//   const runner = await startTraceRunner();
//   const { lines, errors } = await runner.run("/path/movie.swf", { frames: 60, servedAs: "test.swf",
//                                                                siblings: "/folder/of/the/original" });
//   await runner.close();
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));

// Serves the page, the player and the one movie being run, to loopback only.
function serve(current) {
  const ruffle = path.join(here, "node_modules", "@ruffle-rs", "ruffle");
  const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
    if (name.startsWith("/swf/")) {
      // The movie under its served name; files it loads from beside the original.
      const wanted = path.basename(name);
      let file = null;
      if (current.file && wanted === current.name) file = current.file;
      else if (current.file && current.siblings) file = path.join(current.siblings, wanted);
      if (!file || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, { "Content-Type": "application/octet-stream" });
      fs.createReadStream(file).pipe(res);
      return;
    }
    let file = null;
    if (name === "/") file = path.join(here, "trace.html");
    else if (name.startsWith("/ruffle/")) file = path.join(ruffle, path.basename(name));
    if (!file || !fs.existsSync(file)) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

export async function startTraceRunner() {
  const current = { file: null };
  const server = await serve(current);
  const base = `http://127.0.0.1:${server.address().port}`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tarnel-trace-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--autoplay-policy=no-user-gesture-required"],
  });
  // Movies may load files from beside them, and nothing from anywhere else.
  await context.route("**/*", (route) => (route.request().url().startsWith(base + "/") ? route.continue() : route.abort()));
  // A fresh page holds the player; a movie that hangs it gets a new one.
  let page = null;
  async function openPage() {
    page = await context.newPage();
    await page.goto(base + "/");
    await page.waitForFunction(() => window.RufflePlayer && typeof window.RufflePlayer.newest === "function");
  }
  await openPage();
  const pageNow = () => page;

  // One movie: `frames` frames at `frameRate` frames per second; a movie that
  // blocks the page (a script that never ends) is stopped after `limitMs`.
  async function run(file, options = {}) {
    const frames = options.frames || 60;
    const frameRate = options.frameRate || 30;
    const limitMs = options.limitMs || 30000 + Math.ceil((frames * 1000) / frameRate);
    let timer = null;
    const limit = new Promise((resolve) => {
      timer = setTimeout(() => resolve(null), limitMs);
    });
    // A movie sees its own address (loaderInfo.url): a copy is served under the original's name.
    const name = options.servedAs || path.basename(file);
    const result = await Promise.race([playFor(file, name, options.siblings, frames, frameRate), limit]);
    clearTimeout(timer);
    // After a player error (a panic leaves the player's code unusable) or a
    // time-out, the next movie starts on a fresh page.
    if (!result || result.errors.length) {
      await page.close().catch(() => {});
      await openPage();
    }
    return result || { lines: [], errors: [`the player did not finish within ${Math.round(limitMs / 1000)} s`] };
  }

  async function playFor(file, name, siblings, frames, frameRate) {
    // This run's own page: after a time-out, `page` is already another one.
    const page = pageNow();
    const id = (current.id = (current.id || 0) + 1);
    const errors = [];
    const onPageError = (e) => errors.push("page: " + e.message);
    page.on("pageerror", onPageError);
    current.file = file;
    current.name = name;
    current.siblings = siblings || null;
    try {
      await page.evaluate(({ served, rate }) => window.play(served, rate), { served: name, rate: frameRate });
      await page.waitForFunction(
        () => window.run.state !== "waiting" || window.player?.shadowRoot?.querySelector("#panic"),
        null, { timeout: 20000 },
      );
      await page.waitForTimeout(Math.ceil((frames * 1000) / frameRate));
      const seen = await page.evaluate(() => {
        const panic = window.player?.shadowRoot?.querySelector("#panic");
        const result = { state: window.run.state, lines: [...window.run.lines], errors: window.run.errors,
                         panic: panic ? panic.innerText : null };
        window.stop();
        return result;
      });
      errors.push(...seen.errors);
      if (seen.panic) errors.push("player error: " + seen.panic.split("\n").filter((l) => l.trim())[0]);
      if (seen.state !== "loaded") errors.push("not loaded: " + seen.state);
      return { lines: seen.lines, errors };
    } catch (e) {
      errors.push(String(e.message || e).split("\n")[0]);
      return { lines: [], errors };
    } finally {
      page.off("pageerror", onPageError);
      if (current.id === id) current.file = null;
    }
  }

  async function close() {
    await context.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  return { run, close };
}
