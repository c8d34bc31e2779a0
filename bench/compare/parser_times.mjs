// Per-file parse times of the npm swf-parser in one Node process, in the
// same form as catalog_times: "microseconds<TAB>path", best of several runs
// after one warm-up run per file. The parser runs in a worker thread so that
// a file it takes minutes over is cut off (TIMEOUT_S, "timeout") instead of
// stalling the whole comparison; times are taken inside the worker.
import { readFileSync } from "node:fs";
import { Worker, isMainThread, parentPort, workerData } from "node:worker_threads";

if (!isMainThread) {
  const { parseSwf } = await import("swf-parser");
  // Warm the JIT on a few small files, as a long-running process would be.
  for (const path of workerData.warm) { try { parseSwf(new Uint8Array(readFileSync(path))); } catch {} }
  parentPort.on("message", ({ path, runs }) => {
    const data = new Uint8Array(readFileSync(path));
    try { parseSwf(data); } catch { parentPort.postMessage("fail"); return; }
    let best = Infinity;
    for (let i = 0; i < runs; ++i) {
      const start = process.hrtime.bigint();
      parseSwf(data);
      best = Math.min(best, Number(process.hrtime.bigint() - start) / 1000);
    }
    parentPort.postMessage(best.toFixed(1));
  });
} else {
  const runs = Number(process.argv[2] || 5);
  const timeoutMs = Number(process.env.TIMEOUT_S || 20) * 1000;
  const paths = readFileSync(0, "utf8").split("\n").filter(Boolean);
  let worker = null;
  for (const path of paths) {
    worker ??= new Worker(new URL(import.meta.url), { workerData: { warm: paths.slice(0, 30) } });
    const w = worker;
    let onMessage, onError, timer;
    const result = await new Promise((resolve) => {
      onMessage = (m) => resolve(m);
      onError = () => resolve("crash");
      timer = setTimeout(() => resolve("timeout"), timeoutMs);
      w.on("message", onMessage);
      w.on("error", onError);
      w.postMessage({ path, runs });
    });
    clearTimeout(timer);
    w.off("message", onMessage);
    w.off("error", onError);
    if (result === "timeout" || result === "crash") { await w.terminate(); worker = null; }
    console.log(`${result}\t${path}`);
  }
  await worker?.terminate();
}
