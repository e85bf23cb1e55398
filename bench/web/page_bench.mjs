// Figures for xyscope.html in each browser engine (Chromium, Firefox,
// WebKit), each beside its floor in the same engine and the same run:
//   - size of the page, and gzip-compressed (level 9);
//   - start-up: from navigation to the first frame on the canvas (the first
//     putImageData returns), median of 30 loads taking turns with the floor,
//     min_canvas.html, which paints one 640x480 canvas from a tiny module
//     built the same way; and, reported beside them, the floor carrying
//     xyscope's page without running any of it (carriedPage below);
//   - key to frame: from the keydown event's time stamp to the end of the
//     putImageData of its frame, over 16 loads of each page, taking turns:
//     a load presses 300 keys first, which are not counted, so that
//     neither page is measured before its engine has compiled it, then 200
//     more, one every 20 ms. The keys are a random walk of the six
//     controls from a fixed seed (walk below). The mean is the figure:
//     Chromium's clocks tick in 0.1 ms and WebKit's in 1 ms, so a median
//     reads a tick, where the mean of thousands of keys, each falling
//     anywhere between two ticks, reads the time between them;
//   - the page's own work per key: 3,000 keys of the walk dispatched in one
//     task on a page that has had 300, each run to its frame before the
//     next, timed by two readings of the clock, in every engine precise to
//     the microsecond; the browser's delivery of a key is not in it;
//   - tap to frame: from a button's pointerdown to its frame, beside the
//     keyboard's key to frame in the same run;
//   - the longest link: the address whose figure takes the most keys to
//     reach, from navigation to its frame, beside a burst of as many keys;
//   - idle: what the page schedules (timers, animation frames) over 10 s of
//     waiting, in every engine from the test build's probes; in Chromium
//     also the tasks on the page's renderer main thread from a DevTools
//     trace, beside the floor page, which has nothing left to do once it
//     painted, and the script time from Performance.getMetrics.
// Each page is opened as its test build (NAME-probed.html beside it), whose
// probes time each putImageData and keydown before any page script runs.
// Prints a table per engine and exits 1 when a budget is missed.
//   node page_bench.mjs PAGE FLOOR_PAGE [OUT_JSON] [ENGINE...]   (default: every engine)
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { ENGINES, findEngine, launch } from "../../tests/web/browser.mjs";

const [pagePath, floorPath, outJson, ...engineArgs] = process.argv.slice(2);
if (!pagePath || !floorPath) {
  console.error("usage: node page_bench.mjs PAGE FLOOR_PAGE [OUT_JSON] [ENGINE...]");
  process.exit(2);
}
const engines = engineArgs.length ? engineArgs : ENGINES;
// Start-up moves by a few milliseconds from load to load; 30 loads of each
// page steady the medians that a ratio of 1.2 is read from.
const LOADS = 30;
const KEYS = 200;
const WARM_KEYS = 300;
// A load's median key moves by up to 0.2 ms from load to load in Firefox
// (the floor's, 0.36 to 0.60 ms in one run). With eight loads of each page
// the same page's ratio still read 1.12 to 1.22 from run to run, more than
// the 0.02 that a change of 10 µs a key makes; sixteen steady it further.
const KEY_BLOCKS = 16;
const IDLE_MS = 10000;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.ceil((p / 100) * xs.length) - 1)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const probed = (path) => path.replace(/\.html$/, "-probed.html");

// The floor page carrying all of xyscope's page, none of which runs:
// xyscope's markup and style sheet, its module's data block, decoded and
// compiled but never instantiated, and its script, compiled by the engine
// but never called; then the floor's own data block and script, which paint
// as the floor does. Its start-up beyond the floor's is what the page costs
// to carry before its program does anything. Made from the two test builds,
// each a data block, the probes and the page's script, in that order.
function carriedPage(ours, floor) {
  const scripts = (html) => [...html.matchAll(/<script[^>]*>([\s\S]*?)<\/script>/g)];
  const o = scripts(ours);
  const f = scripts(floor);
  if (o.length !== 3 || f.length !== 3) throw new Error("carriedPage: a test build is not data block, probes, script");
  const compile = `(function () {
  const text = document.getElementById("carried-module").textContent.trim();
  const chars = atob(text);
  const bytes = new Uint8Array(chars.length);
  for (let i = 0; i < chars.length; i++) bytes[i] = chars.charCodeAt(i);
  new WebAssembly.Module(bytes);
})();
`;
  return ours.slice(0, o[0].index) + o[0][0].replace('id="module"', 'id="carried-module"') + f[0][0] +
    ours.slice(o[0].index + o[0][0].length, o[2].index) +
    `<script>\nif (window.__never) {\n${o[2][1]}\n}\n${compile}${f[2][1]}</script>` + ours.slice(o[2].index + o[2][0].length);
}
const carriedDir = mkdtempSync(join(tmpdir(), "xyscope-bench-"));
process.on("exit", () => rmSync(carriedDir, { recursive: true, force: true }));
const carriedPath = join(carriedDir, "carried.html");
writeFileSync(probed(carriedPath), carriedPage(readFileSync(probed(pagePath), "utf8"), readFileSync(probed(floorPath), "utf8")));

let session;
async function open(path, options = {}) {
  const page = await session.open(probed(path), { width: 1000, height: 700, ...options });
  await page.waitFor(() => window.__probe.presents.length > 0);
  return page;
}

async function startup(path) {
  const page = await open(path);
  const ms = await page.evaluate(() => window.__probe.presents[0]);
  await page.close();
  return ms;
}

// The keys of every load: a random walk of the six controls from a fixed
// seed, each equally likely, so that two keys in three change the
// multiplier or the phase and no cache can fit a cycle of them. Every key
// changes the figure: the amplitude is kept between 20 and 200 (a Home or
// End that would leave that band is pressed the other way), where each
// step of 10 moves dots.
function walk(n) {
  let seed = 0x2545f491;
  // mulberry32
  const next = () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const six = ["Home", "End", "ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown"];
  const keys = [];
  let amplitude = 100;
  for (let i = 0; i < n; i++) {
    let key = six[Math.floor(next() * 6)];
    if (key === "Home" && amplitude >= 200) key = "End";
    else if (key === "End" && amplitude <= 20) key = "Home";
    if (key === "Home") amplitude += 10;
    if (key === "End") amplitude -= 10;
    keys.push(key);
  }
  return keys;
}
const WALK = walk(WARM_KEYS + KEYS);
const TASK_KEYS = 3000;
const TASK_LOADS = 4;
const TASK_WALK = walk(WARM_KEYS + TASK_KEYS);

async function keyToFrame(path) {
  const page = await open(path);
  for (let i = 0; i < WALK.length; i++) {
    await page.press([WALK[i]]);
    // The counted keys come one every 20 ms or so, faster than a key
    // repeats; each frame is drawn and shown before the next key comes.
    // The first ones, which warm the engine, come as fast as they are taken.
    if (i >= WARM_KEYS) await sleep(20);
  }
  await page.waitFor((n) => window.__probe.presents.length > n, WALK.length);
  const { keys, presents } = await page.evaluate(() => ({ keys: window.__probe.keys, presents: window.__probe.presents.slice(1) }));
  await page.close();
  if (keys.length !== WALK.length || presents.length !== WALK.length) {
    throw new Error(`${path}: ${keys.length} keys gave ${presents.length} frames`);
  }
  const all = keys.map((t, i) => presents[i] - t);
  return { all, counted: all.slice(WARM_KEYS) };
}

// The page's own work per key, in µs: the keys of TASK_WALK dispatched on
// the canvas in one task, each awaited past the microtask in which the
// program runs, so that it has drawn and put its frame before the next.
async function inTask(path) {
  const page = await open(path);
  const { us, frames } = await page.evaluate(async (keys, warm) => {
    const canvas = document.getElementById("screen");
    const run = async (from, to) => {
      for (let i = from; i < to; i++) {
        canvas.dispatchEvent(new KeyboardEvent("keydown", { code: keys[i], key: keys[i], bubbles: true, cancelable: true }));
        await null;
        await null;
      }
    };
    await run(0, warm);
    const before = window.__probe.presents.length;
    const t0 = performance.now();
    await run(warm, keys.length);
    const t = performance.now() - t0;
    return { us: (t * 1000) / (keys.length - warm), frames: window.__probe.presents.length - before };
  }, TASK_WALK, WARM_KEYS);
  await page.close();
  if (frames !== TASK_KEYS) throw new Error(`${path}: ${TASK_KEYS} keys in one task gave ${frames} frames`);
  return us;
}

// From a tap's pointerdown to the end of its frame's putImageData, over as
// many taps on the page's buttons as keys above, one every 20 ms, with
// touch where the engine's automation has it and with the mouse. Timed
// from the event's time stamp, as the keys are, and from the moment the
// page's pointerdown handler runs: the gap between the two is the
// browser's own delivery of the event, before the page sees it.
async function tapToFrame(path, how) {
  const page = await open(path, { touch: how === "touch" });
  await page.evaluate(() => {
    window.__downs = [];
    window.__handled = [];
    window.addEventListener("pointerdown", (e) => {
      window.__downs.push(e.timeStamp);
      window.__handled.push(performance.now());
    }, true);
  });
  const six = ["Home", "ArrowLeft", "ArrowUp", "End", "ArrowRight", "ArrowDown"];
  const places = [];
  for (const code of six) {
    places.push(await page.$eval(`[data-code="${code}"]`, (b) => {
      const r = b.getBoundingClientRect();
      return [r.x + r.width / 2, r.y + r.height / 2];
    }));
  }
  for (let i = 0; i < KEYS; i++) {
    const [x, y] = places[i % six.length];
    if (how === "touch") await page.touchscreen.tap(x, y);
    else await page.mouse.click(x, y);
    await sleep(20);
  }
  await page.waitFor((n) => window.__probe.presents.length > n, KEYS);
  const { downs, handled, presents } = await page.evaluate(() => ({
    downs: window.__downs, handled: window.__handled, presents: window.__probe.presents.slice(1) }));
  await page.close();
  if (downs.length !== KEYS || presents.length !== KEYS) throw new Error(`${path}: ${downs.length} taps gave ${presents.length} frames`);
  return { stamp: downs.map((t, i) => presents[i] - t), handler: handled.map((t, i) => presents[i] - t) };
}

// The link that takes the most keys to replay, and a burst of as many keys
// in one task on a page already open: from navigation to the link's frame,
// and from the first key to the burst's frame.
const LONGEST_LINK = { fragment: "#y=-32668,-32767,6", keys: 16384 + 32768 + 6 };
async function longestLink(path) {
  const page = await open(path);
  await page.goto("about:blank");
  await page.goto(probed(path), { fragment: LONGEST_LINK.fragment });
  await page.waitFor((n) => window.__probe.keys.length === n && window.__probe.presents.length >= 2
    && window.__probe.presents[window.__probe.presents.length - 1] >= window.__probe.lastKey, LONGEST_LINK.keys, 60000);
  const link = await page.evaluate(() => {
    const p = window.__probe;
    return { first_frame_ms: p.presents[0], frame_ms: p.presents[p.presents.length - 1], frames: p.presents.length,
      labels: document.getElementById("labels").textContent };
  });
  await page.goto("about:blank");
  await page.goto(probed(path));
  await page.waitFor(() => window.__probe.presents.length > 0);
  const burst = await page.evaluate((n) => {
    const six = ["Home", "ArrowLeft", "ArrowUp", "End", "ArrowRight", "ArrowDown"];
    const canvas = document.getElementById("screen");
    const t0 = performance.now();
    for (let i = 0; i < n; i++) {
      canvas.dispatchEvent(new KeyboardEvent("keydown", { code: six[i % 6], key: six[i % 6], bubbles: true }));
    }
    return t0;
  }, LONGEST_LINK.keys);
  await page.waitFor(() => window.__probe.presents[window.__probe.presents.length - 1] >= window.__probe.lastKey
    && window.__probe.presents.length >= 2, undefined, 60000);
  const burstEnd = await page.evaluate(() => window.__probe.presents[window.__probe.presents.length - 1]);
  await page.close();
  return { ...link, replay_ms: link.frame_ms - link.first_frame_ms, burst_ms: burstEnd - burst };
}

// What the page schedules while it waits, from the probes; in Chromium
// also the tasks on the page's renderer main thread, from a trace.
async function idle(path) {
  const page = await open(path);
  if (path === pagePath) {
    await page.press(["ArrowLeft"]);
    await page.waitFor(() => window.__probe.presents.length > 1);
  }
  await sleep(1000);
  const scheduled = () => page.evaluate(() => window.__probe.timers + window.__probe.frames);
  const scheduledBefore = await scheduled();
  if (!session.can.trace) {
    await sleep(IDLE_MS);
    const result = { scheduled: (await scheduled()) - scheduledBefore };
    await page.close();
    return result;
  }
  const client = await page.raw.createCDPSession();
  await client.send("Performance.enable");
  const metric = async () => {
    const { metrics } = await client.send("Performance.getMetrics");
    return Object.fromEntries(metrics.map((m) => [m.name, m.value]));
  };
  const before = await metric();
  // The trace runs 1 s longer on each side than the window it counts, so
  // that starting and stopping it (tasks of the DevTools protocol) fall
  // outside; nothing else talks to the page in between.
  await page.raw.tracing.start({ categories: ["devtools.timeline", "toplevel", "v8.execute", "disabled-by-default-devtools.timeline"] });
  await sleep(IDLE_MS + 2000);
  const trace = JSON.parse(Buffer.from(await page.raw.tracing.stop()).toString("utf8"));
  const after = await metric();
  const scheduledAfter = await scheduled();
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
    scheduled: scheduledAfter - scheduledBefore,
    tasks: tasks.length,
    task_sources: [...new Set(tasks.map((e) => e.args?.src_func ?? e.args?.src_file ?? e.name))],
    page_work: pageWork.length,
    // Between the two getMetrics calls, which take 12 s and the trace.
    script_ms: (after.ScriptDuration - before.ScriptDuration) * 1000,
  };
}

async function measure(engine) {
  const results = { engine };
  session = await launch(engine);
  try {
    results.version = session.version;
    await startup(pagePath);
    await startup(floorPath);
    await startup(carriedPath);
    const ours = [];
    const floor = [];
    const carried = [];
    for (let i = 0; i < LOADS; i++) {
      ours.push(await startup(pagePath));
      floor.push(await startup(floorPath));
      carried.push(await startup(carriedPath));
    }
    results.startup_ms = median(ours);
    results.floor_startup_ms = median(floor);
    results.carried_startup_ms = median(carried);

    // The two pages take turns, a fresh load of KEYS keys at a time, in the
    // order ABBA ABBA ...: a drift in the machine's speed over the run falls
    // on both alike, where one page's keys after the other's would take it
    // into the ratio (by up to 0.1 in one run).
    const blocks = { ours: [], floor: [] };
    for (let i = 0; i < KEY_BLOCKS; i++) {
      for (const which of i % 2 === 0 ? ["ours", "floor"] : ["floor", "ours"]) {
        blocks[which].push(await keyToFrame(which === "ours" ? pagePath : floorPath));
      }
    }
    const latency = blocks.ours.flatMap((b) => b.counted);
    const floorLatency = blocks.floor.flatMap((b) => b.counted);
    const mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;
    results.key_mean_ms = mean(latency);
    results.floor_key_mean_ms = mean(floorLatency);
    results.key_median_ms = median(latency);
    results.key_block_medians_ms = blocks.ours.map((b) => median(b.counted));
    results.keys_ms = blocks.ours[0].all;
    results.key_p99_ms = percentile(latency, 99);
    results.key_max_ms = Math.max(...latency);
    results.floor_key_median_ms = median(floorLatency);
    results.floor_key_block_medians_ms = blocks.floor.map((b) => median(b.counted));
    results.floor_key_p99_ms = percentile(floorLatency, 99);
    results.floor_keys_ms = blocks.floor[0].all;
    const tasks = { ours: [], floor: [] };
    for (let i = 0; i < TASK_LOADS; i++) {
      for (const which of i % 2 === 0 ? ["ours", "floor"] : ["floor", "ours"]) {
        tasks[which].push(await inTask(which === "ours" ? pagePath : floorPath));
      }
    }
    results.task_key_us = median(tasks.ours);
    results.floor_task_key_us = median(tasks.floor);

    for (const how of session.can.touch ? ["touch", "mouse"] : ["mouse"]) {
      const taps = await tapToFrame(pagePath, how);
      results[`${how}_tap`] = {
        stamp_p99_ms: percentile(taps.stamp, 99), stamp_median_ms: median(taps.stamp),
        handler_p99_ms: percentile(taps.handler, 99), handler_median_ms: median(taps.handler),
      };
    }
    results.longest_link = await longestLink(pagePath);

    results.idle = await idle(pagePath);
    results.floor_idle = await idle(floorPath);
  } finally {
    await session.close();
  }
  return results;
}

let failed = false;
const f1 = (x) => x.toFixed(1);
const f2 = (x) => x.toFixed(2);
const f3 = (x) => x.toFixed(3);
function table(title, rows) {
  console.log(title);
  console.log();
  console.log("| figure | xyscope | floor | ratio | budget | met |");
  console.log("|---|---|---|---|---|---|");
  for (const [figure, ours, floor, r, budget, met] of rows) {
    if (met === false) failed = true;
    console.log(`| ${figure} | ${ours} | ${floor} | ${r} | ${budget} | ${met === null ? "—" : met ? "yes" : "NO"} |`);
  }
  console.log();
}

// The program's code as the page carries it: the WebAssembly module beside
// the page (xyscope_page.wasm) as the base64 text of the page's data block,
// and the linked script beside it (the Emscripten runtime and the bindings
// to the page), which the page inlines.
function programCode(path) {
  const base = path.replace(/[^/]*\.html$/, "xyscope_page");
  const wasm = Math.ceil(statSync(`${base}.wasm`).size / 3) * 4;
  return { wasm_kb: wasm / 1024, glue_kb: statSync(`${base}.js`).size / 1024 };
}
const code = programCode(pagePath);
const all = { size_kb: statSync(pagePath).size / 1024, gzip_kb: gzipSync(readFileSync(pagePath), { level: 9 }).length / 1024,
  floor_size_kb: statSync(floorPath).size / 1024, ...code, engines: {} };
table("The page's size, xyscope.html beside min_canvas.html", [
  ["Program code: the WebAssembly as embedded (base64) + the Emscripten glue",
    `${f1(code.wasm_kb)} + ${f1(code.glue_kb)} = ${f1(code.wasm_kb + code.glue_kb)} KB`, "", "", "≤ 64 KB",
    code.wasm_kb + code.glue_kb <= 64],
  ["Page size", `${f1(all.size_kb)} KB`, `${f1(all.floor_size_kb)} KB`, "", "≤ 128 KB", all.size_kb <= 128],
  ["Page size, gzip -9", `${f1(all.gzip_kb)} KB`, "", "", "≤ 100 KB", all.gzip_kb <= 100],
]);
for (const engine of engines) {
  if (!findEngine(engine)) {
    console.log(`${engine}: not installed, not measured`);
    failed = true;
    continue;
  }
  const r = await measure(engine);
  all.engines[engine] = r;
  const ratio = r.startup_ms / r.floor_startup_ms;
  const rows = [
    [`Start-up to first frame, median of ${LOADS}`, `${f1(r.startup_ms)} ms`, `${f1(r.floor_startup_ms)} ms`, `${ratio.toFixed(2)}×`,
      "≤ 1.3×", ratio <= 1.3],
    [`Start-up of the floor carrying xyscope's page, none of it run, median of ${LOADS}`, `${f1(r.carried_startup_ms)} ms`,
      `${f1(r.floor_startup_ms)} ms`, `${(r.carried_startup_ms / r.floor_startup_ms).toFixed(2)}×`, "reported", null],
    [`Work per key: keydown to putImageData returned, mean (median) of ${KEY_BLOCKS * KEYS} (${KEY_BLOCKS} loads, taking turns, each after ${WARM_KEYS} keys)`,
      `${f3(r.key_mean_ms)} (${f2(r.key_median_ms)}) ms`, `${f3(r.floor_key_mean_ms)} (${f2(r.floor_key_median_ms)}) ms`,
      `${(r.key_mean_ms / r.floor_key_mean_ms).toFixed(2)}×`, "≤ 1.2×", r.key_mean_ms <= 1.2 * r.floor_key_mean_ms],
    [`The page's own work per key, ${TASK_KEYS} keys in one task after ${WARM_KEYS}, median of ${TASK_LOADS} loads`,
      `${f1(r.task_key_us)} µs`, `${f1(r.floor_task_key_us)} µs`, `${(r.task_key_us / r.floor_task_key_us).toFixed(2)}×`, "reported", null],
    [`Work per key, the median of each load in turn`, r.key_block_medians_ms.map(f2).join(", ") + " ms",
      r.floor_key_block_medians_ms.map(f2).join(", ") + " ms", "", "reported", null],
    [`The 1st, 2nd and 39th keys of a fresh page (not counted above)`, r.keys_ms.filter((_, i) => [0, 1, 38].includes(i)).map(f2).join(", ") + " ms",
      r.floor_keys_ms.filter((_, i) => [0, 1, 38].includes(i)).map(f2).join(", ") + " ms", "", "reported", null],
    [`Key to frame, p99 of ${KEY_BLOCKS * KEYS}`, `${f2(r.key_p99_ms)} ms`, `${f2(r.floor_key_p99_ms)} ms`, "", "≤ 5 ms", r.key_p99_ms <= 5],
    ...["touch", "mouse"].filter((how) => r[`${how}_tap`]).flatMap((how) => {
      const tap = r[`${how}_tap`];
      return [
        [`Tap (${how}) on a button to frame, p99 of ${KEYS}, from the page's pointerdown, beside key to frame`,
          `${f2(tap.handler_p99_ms)} ms`, `${f2(r.key_p99_ms)} ms (keys)`, `${(tap.handler_p99_ms / r.key_p99_ms).toFixed(2)}×`,
          "≤ 1.1×", tap.handler_p99_ms <= 1.1 * r.key_p99_ms],
        [`Tap (${how}) to frame, p99 and median, from the event's time stamp (the browser's delivery included)`,
          `${f2(tap.stamp_p99_ms)} ms, ${f2(tap.stamp_median_ms)} ms`, `${f2(r.key_p99_ms)} ms, ${f2(r.key_median_ms)} ms (keys)`,
          `${(tap.stamp_p99_ms / r.key_p99_ms).toFixed(2)}×`, "reported", null],
      ];
    }),
    [`The longest link (${LONGEST_LINK.keys} keys): navigation to its frame; replay`,
      `${f1(r.longest_link.frame_ms)} ms; ${f1(r.longest_link.replay_ms)} ms`, `${f1(r.longest_link.burst_ms)} ms (a burst of as many)`,
      `${(r.longest_link.replay_ms / r.longest_link.burst_ms).toFixed(2)}×`, "reported", null],
    [`Idle, timers and animation frames asked for in ${IDLE_MS / 1000} s`, `${r.idle.scheduled}`, `${r.floor_idle.scheduled}`, "", "0",
      r.idle.scheduled === 0],
  ];
  if (session.can.trace) {
    rows.push(
      [`Idle, page tasks (timers, frames, callbacks) in ${IDLE_MS / 1000} s`, `${r.idle.page_work}`, `${r.floor_idle.page_work}`, "", "0",
        r.idle.page_work === 0],
      [`Idle, all tasks on the main thread in ${IDLE_MS / 1000} s (Chromium's own)`, `${r.idle.tasks}`, `${r.floor_idle.tasks}`, "",
        "reported", null],
      [`Idle, script time in ${IDLE_MS / 1000 + 2} s`, `${f1(r.idle.script_ms)} ms`, `${f1(r.floor_idle.script_ms)} ms`, "", "", null],
    );
  }
  table(`${r.version}: xyscope.html beside min_canvas.html`, rows);
}
if (outJson) writeFileSync(outJson, JSON.stringify(all, null, 2));
process.exit(failed ? 1 : 0);
