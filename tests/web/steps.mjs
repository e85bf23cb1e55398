// The page tests' common steps, the same in every engine: the command line,
// one browser per run, opening the test build of the page, keys, frames and
// the page's end. What differs between engines stays in browser.mjs.
//   node SOME.test.mjs ENGINE RENDERER PAGE [TEST NAME]   (a name runs that test alone)
// PAGE is the page that ships; the tests open its test build beside it,
// xyscope-probed.html, whose probes count what the page schedules and
// presents. Expected frames are the golden frames a person checked
// (tests/data/expected) or come from the formulas (tests/golden.py, run by
// $PYTHON or python3), never from the program's own code; RENDERER serves
// only the tests that read its label lines.
// Exits 77 (skipped) when the engine, the npm packages or the pages are
// missing, unless CI is set, where that is a failure.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, test } from "node:test";

function missing(what) {
  console.log(`web tests: ${what}`);
  process.exit(process.env.CI ? 1 : 77);
}

const [engine, renderer, shippedPath, only] = process.argv.slice(2);
if (!engine || !renderer || !shippedPath) missing("usage: node TEST.mjs ENGINE RENDERER PAGE [TEST NAME]");
const pagePath = join(dirname(shippedPath), "xyscope-probed.html");
for (const path of [shippedPath, pagePath]) if (!existsSync(path)) missing(`no ${path}: build it with bash scripts/web.sh`);
if (!existsSync(renderer)) missing(`no ${renderer}`);
let browserLib;
let PNG;
try {
  browserLib = await import("./browser.mjs");
  ({ PNG } = await import("pngjs"));
} catch (err) {
  missing(`npm packages missing (npm ci in tests/web): ${err.message}`);
}
const { launch, findEngine, ENGINE_COMMANDS } = browserLib;
if (!ENGINE_COMMANDS[engine]) missing(`unknown engine "${engine}" (choose from ${Object.keys(ENGINE_COMMANDS).join(", ")})`);
// The engine's commands must be in the one list that scripts/test.sh
// installs from, under "web", so that CI cannot lack them.
const listed = new Map();
for (const line of readFileSync(new URL("../../scripts/packages.txt", import.meta.url), "utf8").split("\n")) {
  const [group, pkg, ...commands] = line.trim().split(/\s+/);
  if (group === "web") for (const c of commands) listed.set(c, pkg);
}
const unlisted = ENGINE_COMMANDS[engine].filter((c) => !listed.has(c));
if (unlisted.length) {
  console.log(`web tests: ${unlisted.join(" ")} not in scripts/packages.txt under web`);
  process.exit(1);
}
if (!findEngine(engine)) {
  const packages = [...new Set(ENGINE_COMMANDS[engine].map((c) => listed.get(c)))];
  missing(`${engine} is not installed: apt-get install ${packages.join(" ")} (scripts/test.sh installs them)`);
}

// The page's farewell names the web site its build was configured with.
const homepage = readFileSync(join(dirname(shippedPath), "CMakeCache.txt"), "utf8").match(/^XYSCOPE_HOMEPAGE:[^=]*=(.*)$/m);
if (!homepage) missing(`no XYSCOPE_HOMEPAGE in the CMake cache beside ${shippedPath}: build it with bash scripts/web.sh`);
export const HOMEPAGE = homepage[1];

export { engine, PNG, shippedPath, pagePath, launch };

// The engine's browser for the tests of this run, and a temporary folder.
export const run = { session: null, tmp: null };
before(async () => {
  run.tmp = mkdtempSync(join(tmpdir(), "xyscope-web-test-"));
  run.session = await launch(engine);
  console.log(`# ${run.session.version}`);
});
after(async () => {
  await run.session?.close();
  if (run.tmp) rmSync(run.tmp, { recursive: true, force: true });
});

// Declares one test; with a name on the command line, only that one runs.
const names = [];
export function check(name, fn) {
  names.push(name);
  test(name, { skip: only !== undefined && only !== name }, fn);
}
// Called after the last check: a name on the command line must be one of them.
export function checkedAll() {
  if (only !== undefined && !names.includes(only)) {
    test(`a test named "${only}" exists`, () => assert.fail(`no such test; the tests are:\n${names.join("\n")}`));
  }
}

// Skips the rest of a test, or one subtest, in an engine whose automation
// cannot take that step; the message says why.
export function cannot(t, what, why) {
  t.skip(`${engine}: ${what}: ${why}`);
}

// Opens the test page in a new tab (WebKit: its one window) of the given
// size and waits for the first frame. Options: width, height, scale (device
// pixels per CSS pixel), touch, without ("2d", "webassembly" or "fullscreen": the page
// starts without it), fault ("present" or "exit", see probes.js), wait
// (false to return at once), session.
export async function openPage(options = {}) {
  const { without, fault, wait = true, session = run.session } = options;
  const query = new URLSearchParams();
  if (without) query.set("without", without);
  if (fault) query.set("fault", fault);
  const page = await session.open(pagePath, { ...options, query: query.size ? `?${query}` : "" });
  if (wait) await waitForFrame(page, 0);
  return page;
}

// Waits until a frame was presented after the last keydown, and at least
// `after` frames in all.
export async function waitForFrame(page, after = 1) {
  await page.waitFor(browserLib.framedAfterLastKey, after);
}

// openPage for a test or subtest t whose page may need what the engine's
// automation cannot give: a device scale WebKit takes only at launch (a
// browser of its own, closed with t), or one it cannot take at all (the
// test is skipped in that engine, saying why; null is returned), or a window
// smaller than the engine's least (the same, unless `fallback` gives another
// size for the same steps). Options as openPage's (a session given is used
// as it is), and `at`: an address to open instead of the test page.
export async function openPageIn(t, options = {}) {
  const { scale = 1 } = options;
  let session = options.session ?? run.session;
  if (!options.session && scale !== 1 && !session.can.deviceScale) {
    if (!session.can.scaleAtLaunch || !Number.isInteger(scale)) {
      cannot(t, `${scale} device pixels per CSS pixel`, "its automation sets no device pixel ratio but a whole screen scale at launch");
      return null;
    }
    session = await launch(engine, { scale });
    t.after(() => session.close());
  }
  const page = options.at ? await session.open(options.at, { ...options }) : await openPage({ ...options, session });
  const { width = page.viewport.width, height = page.viewport.height } = options;
  if (page.viewport.width === width && page.viewport.height === height) return page;
  await page.close();
  const why = `the engine's window holds no page smaller than ${page.viewport.width}x${page.viewport.height}`;
  if (options.fallback) {
    t.diagnostic(`${engine}: ${why}; at ${options.fallback.width}x${options.fallback.height} instead`);
    return openPageIn(t, { ...options, ...options.fallback, fallback: undefined });
  }
  cannot(t, `a window of ${width}x${height}`, why);
  return null;
}

export const presentCount = (page) => page.evaluate(() => window.__probe.presents.length);

// Sends the keys as real key events, all at once without waiting between
// them, and waits for the frame after the last one.
export async function sendKeys(page, keys) {
  await page.press(keys);
  if (keys.length) await waitForFrame(page);
}

export const canvasPixels = (page) => browserLib.canvasPixels(page);

// Key names of the tests (KeyboardEvent.code) and what xyscope-render calls
// them: the tests' shared key table (tests/data/keys.txt), and the keypad.
const TESTS_DIR = join(dirname(fileURLToPath(import.meta.url)), "..");
const RENDER_NAME = {
  ...Object.fromEntries(readFileSync(join(TESTS_DIR, "data", "keys.txt"), "utf8").split("\n")
    .filter((line) => line.trim() && !line.startsWith("#"))
    .map((line) => line.trim().split(/\s+/))
    .map(([name, , , , browser]) => [browser, name])),
  // The keypad with NumLock off acts as the grey keys; with NumLock on it
  // types the digit.
  Numpad7: "Home", Numpad8: "Up", Numpad4: "Left", Numpad1: "End", "NumLock+Numpad8": "8",
};
const renderName = (key) => RENDER_NAME[key] ?? (key.length === 1 ? key : assert.fail(`no render name for ${key}`));

// The formulas' frame for the keys as RGBA bytes.
let pngCount = 0;
export function expectedFrame(keys) {
  const runs = [];
  for (const key of keys) {
    const name = renderName(key);
    const last = runs[runs.length - 1];
    if (last && last.name === name) last.count++;
    else runs.push({ name, count: 1 });
  }
  const out = join(run.tmp, `expected-${pngCount++}.png`);
  execFileSync(process.env.PYTHON || "python3",
    [join(TESTS_DIR, "golden.py"), out, ...runs.map((n) => (n.count > 1 ? `${n.name}*${n.count}` : n.name))]);
  const png = PNG.sync.read(readFileSync(out));
  assert.equal(png.width, 640);
  assert.equal(png.height, 480);
  return png.data;
}

// The golden frame of that name (tests/data/expected), as RGBA bytes.
export function goldenFrame(name) {
  const png = PNG.sync.read(readFileSync(join(TESTS_DIR, "data", "expected", `${name}.png`)));
  assert.equal(png.width, 640);
  assert.equal(png.height, 480);
  return png.data;
}

export function assertSameFrame(actual, expected, what) {
  if (Buffer.compare(actual, Buffer.from(expected)) === 0) return;
  let differ = 0;
  let first = -1;
  for (let i = 0; i < actual.length; i += 4) {
    if (actual.readUInt32LE(i) !== expected.readUInt32LE(i)) {
      differ++;
      if (first < 0) first = i / 4;
    }
  }
  assert.fail(`${what}: ${differ} pixels differ, the first at (${first % 640}, ${Math.floor(first / 640)})`);
}

export async function bodyState(page) {
  return page.evaluate(() => ({
    state: document.body.dataset.state,
    code: document.body.dataset.exitCode ?? null,
    lines: document.getElementById("console").textContent.split("\n").slice(0, -1),
    status: document.getElementById("status").hidden ? "" : document.getElementById("status-text").textContent,
    canvasShown: !document.getElementById("screen").hidden,
  }));
}

export const waitForEnd = (page) => page.waitFor(() => document.body.dataset.state === "ended");

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
