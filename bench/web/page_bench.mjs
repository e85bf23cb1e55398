// Figures for xyscope.html in headless Chromium, each beside its floor in the
// same run where it has one:
//   - size of the page, and gzip-compressed (level 9);
//   - start-up: from navigation to the first frame on the canvas (the first
//     putImageData returns), median of 10 loads taking turns with the floor,
//     min_canvas.html, which paints one 640x480 canvas from a tiny module
//     built the same way;
//   - key to frame: from the keydown event's time stamp to the end of the
//     putImageData of its frame, over 200 keys (six controls, fixed order),
//     one every 20 ms;
//   - idle: tasks on the page's renderer main thread over 10 s of waiting,
//     from a DevTools trace, beside the floor page, which has nothing left
//     to do once it painted, and the script time from Performance.getMetrics.
// Prints a table and exits 1 when a budget is missed.
//   node page_bench.mjs PAGE FLOOR_PAGE [OUT_JSON]
import { readFileSync, statSync, writeFileSync } from "node:fs";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import { launch } from "../../tests/web/browser.mjs";

const [pagePath, floorPath, outJson] = process.argv.slice(2);
if (!pagePath || !floorPath) {
  console.error("usage: node page_bench.mjs PAGE FLOOR_PAGE [OUT_JSON]");
  process.exit(2);
}
const LOADS = 10;
const KEYS = 200;
const IDLE_MS = 10000;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.ceil((p / 100) * xs.length) - 1)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Times each putImageData and each keydown, before any page script runs.
const PROBES = () => {
  window.__presents = [];
  window.__keys = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const result = put.apply(this, args);
    window.__presents.push(performance.now());
    return result;
  };
  window.addEventListener("keydown", (e) => window.__keys.push(e.timeStamp), true);
};

async function open(browser, path) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  await page.evaluateOnNewDocument(PROBES);
  await page.goto(pathToFileURL(path).href);
  await page.waitForFunction(() => window.__presents.length > 0, { timeout: 20000 });
  return page;
}

async function startup(browser, path) {
  const page = await open(browser, path);
  const ms = await page.evaluate(() => window.__presents[0]);
  await page.close();
  return ms;
}

async function keyToFrame(browser, path) {
  const page = await open(browser, path);
  const six = ["Home", "ArrowLeft", "ArrowUp", "End", "ArrowRight", "ArrowDown"];
  for (let i = 0; i < KEYS; i++) {
    await page.keyboard.press(six[i % six.length]);
    // A key every 20 ms or so, faster than a key repeats; each frame is
    // drawn and shown before the next key comes.
    await sleep(20);
  }
  const { keys, presents } = await page.evaluate(() => ({ keys: window.__keys, presents: window.__presents.slice(1) }));
  await page.close();
  if (keys.length !== KEYS || presents.length !== KEYS) throw new Error(`${path}: ${keys.length} keys gave ${presents.length} frames`);
  return keys.map((t, i) => presents[i] - t);
}

// Tasks on the page's renderer main thread while it waits, from a trace.
async function idle(browser, path) {
  const page = await open(browser, path);
  if (path === pagePath) {
    await page.keyboard.press("ArrowLeft");
    await page.waitForFunction(() => window.__presents.length > 1);
  }
  await sleep(1000);
  const client = await page.createCDPSession();
  await client.send("Performance.enable");
  const metric = async () => {
    const { metrics } = await client.send("Performance.getMetrics");
    return Object.fromEntries(metrics.map((m) => [m.name, m.value]));
  };
  const before = await metric();
  // The trace runs 1 s longer on each side than the window it counts, so
  // that starting and stopping it (tasks of the DevTools protocol) fall
  // outside; nothing else talks to the page in between.
  await page.tracing.start({ categories: ["devtools.timeline", "toplevel", "v8.execute", "disabled-by-default-devtools.timeline"] });
  await sleep(IDLE_MS + 2000);
  const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString("utf8"));
  const after = await metric();
  await page.close();
  const events = trace.traceEvents;
  const started = events.find((e) => e.name === "TracingStartedInBrowser");
  const frame = started.args.data.frames.find((f) => f.url.startsWith("file:"));
  const pid = frame.processId;
  const main = events.find((e) => e.ph === "M" && e.name === "thread_name" && e.pid === pid && e.args.name === "CrRendererMain");
  const from = started.ts + 1e6;
  const to = from + IDLE_MS * 1000;
  const onMain = events.filter((e) => e.pid === pid && e.tid === main.tid && e.ph === "X" && e.ts >= from && e.ts < to);
  const tasks = onMain.filter((e) => e.name === "ThreadControllerImpl::RunTask" || e.name === "RunTask");
  const pageWork = onMain.filter((e) =>
    ["FunctionCall", "TimerFire", "FireAnimationFrame", "EventDispatch", "FireIdleCallback", "v8.callFunction"].includes(e.name));
  return {
    tasks: tasks.length,
    task_sources: [...new Set(tasks.map((e) => e.args?.src_func ?? e.args?.src_file ?? e.name))],
    page_work: pageWork.length,
    // Between the two getMetrics calls, which take 12 s and the trace.
    script_ms: (after.ScriptDuration - before.ScriptDuration) * 1000,
  };
}

const session = await launch();
const results = {};
let failed = false;
try {
  const html = readFileSync(pagePath);
  results.size_kb = statSync(pagePath).size / 1024;
  results.gzip_kb = gzipSync(html, { level: 9 }).length / 1024;
  results.floor_size_kb = statSync(floorPath).size / 1024;

  await startup(session.browser, pagePath);
  await startup(session.browser, floorPath);
  const ours = [];
  const floor = [];
  for (let i = 0; i < LOADS; i++) {
    ours.push(await startup(session.browser, pagePath));
    floor.push(await startup(session.browser, floorPath));
  }
  results.startup_ms = median(ours);
  results.floor_startup_ms = median(floor);

  const latency = await keyToFrame(session.browser, pagePath);
  results.key_median_ms = median(latency);
  results.key_p99_ms = percentile(latency, 99);
  results.key_max_ms = Math.max(...latency);
  const floorLatency = await keyToFrame(session.browser, floorPath);
  results.floor_key_median_ms = median(floorLatency);
  results.floor_key_p99_ms = percentile(floorLatency, 99);

  results.idle = await idle(session.browser, pagePath);
  results.floor_idle = await idle(session.browser, floorPath);
} finally {
  await session.close();
}

const rows = [];
const row = (figure, ours, floor, ratio, budget, met) => {
  rows.push([figure, ours, floor, ratio, budget, met]);
  if (met === false) failed = true;
};
const f1 = (x) => x.toFixed(1);
const ratio = results.startup_ms / results.floor_startup_ms;
row("Page size", `${f1(results.size_kb)} KB`, `${f1(results.floor_size_kb)} KB`, "", "≤ 250 KB", results.size_kb <= 250);
row("Page size, gzip -9", `${f1(results.gzip_kb)} KB`, "", "", "≤ 100 KB", results.gzip_kb <= 100);
row(`Start-up to first frame, median of ${LOADS}`, `${f1(results.startup_ms)} ms`, `${f1(results.floor_startup_ms)} ms`,
  `${ratio.toFixed(2)}×`, "≤ 1.5×", ratio <= 1.5);
row(`Key to frame, median of ${KEYS}`, `${results.key_median_ms.toFixed(2)} ms`, `${results.floor_key_median_ms.toFixed(2)} ms`, "", "", null);
row(`Key to frame, p99 of ${KEYS}`, `${results.key_p99_ms.toFixed(2)} ms`, `${results.floor_key_p99_ms.toFixed(2)} ms`, "", "≤ 5 ms", results.key_p99_ms <= 5);
row(`Idle, page tasks (timers, frames, callbacks) in ${IDLE_MS / 1000} s`, `${results.idle.page_work}`,
  `${results.floor_idle.page_work}`, "", "0", results.idle.page_work === 0);
row(`Idle, all tasks on the main thread in ${IDLE_MS / 1000} s (Chromium's own)`, `${results.idle.tasks}`,
  `${results.floor_idle.tasks}`, "", "reported", null);
row(`Idle, script time in ${IDLE_MS / 1000 + 2} s`, `${f1(results.idle.script_ms)} ms`, `${f1(results.floor_idle.script_ms)} ms`, "", "", null);

console.log("The page in headless Chromium, xyscope.html beside min_canvas.html");
console.log();
console.log("| figure | xyscope | floor | ratio | budget | met |");
console.log("|---|---|---|---|---|---|");
for (const [figure, ours, floor, r, budget, met] of rows) {
  console.log(`| ${figure} | ${ours} | ${floor} | ${r} | ${budget} | ${met === null ? "—" : met ? "yes" : "NO"} |`);
}
if (outJson) writeFileSync(outJson, JSON.stringify(results, null, 2));
process.exit(failed ? 1 : 0);
