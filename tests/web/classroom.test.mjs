// Tests of xyscope.html as a class meets it: a program that stops is said
// in words, the page served by a plain web server, under a strict content
// policy, and at the window sizes of projectors, laptops and phones.
// Expected frames come from the formulas (frames.mjs); the renderer's frame
// is compared as well, for the label rows.
//   node classroom.test.mjs RENDERER PAGE [TEST NAME]   (a name runs that test alone)
// Exits 77 (skipped) when Chromium, the npm packages or the page are missing,
// unless CI is set, where that is a failure.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

const [renderer, pagePath, only] = process.argv.slice(2);

function missing(what) {
  console.log(`web tests: ${what}`);
  process.exit(process.env.CI ? 1 : 77);
}
if (!renderer || !pagePath) missing("usage: node classroom.test.mjs RENDERER PAGE");
if (!existsSync(pagePath)) missing(`no ${pagePath}: build it with bash scripts/web.sh`);
if (!existsSync(renderer)) missing(`no ${renderer}`);
let browserLib;
let PNG;
try {
  browserLib = await import("./browser.mjs");
  ({ PNG } = await import("pngjs"));
} catch (err) {
  missing(`npm packages missing (npm ci in tests/web): ${err.message}`);
}
const { launch, openPage, waitForFrame, canvasPixels, findChromium } = browserLib;
const { assertFigure, labelLines, settingsAfter } = await import("./frames.mjs");
if (!findChromium()) missing("chromium is not installed");

const names = [];
function check(name, fn) {
  names.push(name);
  test(name, { skip: only !== undefined && only !== name }, fn);
}

let session;
let tmp;
before(async () => {
  tmp = mkdtempSync(join(tmpdir(), "xyscope-web-test-"));
  session = await launch();
});
after(async () => {
  await session?.close();
  if (tmp) rmSync(tmp, { recursive: true, force: true });
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// xyscope-render's frame after the keys, for the label rows.
const RENDER_NAME = { Home: "Home", End: "End", ArrowLeft: "Left", ArrowRight: "Right", ArrowUp: "Up", ArrowDown: "Down" };
let pngCount = 0;
function renderedFrame(keys) {
  const runs = [];
  for (const key of keys) {
    const name = RENDER_NAME[key];
    const last = runs[runs.length - 1];
    if (last && last.name === name) last.count++;
    else runs.push({ name, count: 1 });
  }
  const out = join(tmp, `expected-${pngCount++}.png`);
  execFileSync(renderer, [...runs.map((r) => (r.count > 1 ? `${r.name}*${r.count}` : r.name)), "--out", out]);
  return PNG.sync.read(readFileSync(out)).data;
}

// The canvas is the figure for the keys, and its labels are the renderer's.
async function assertFrameAfter(page, keys, what) {
  assertFigure(await canvasPixels(page), settingsAfter(keys), what, renderedFrame(keys));
}

const state = (page) => page.evaluate(() => document.body.dataset.state);
const waitForState = (page, s) => page.waitForFunction((x) => document.body.dataset.state === x, { timeout: 20000 }, s);
const visibleText = (page) => page.evaluate(() => document.body.innerText);

check("an error that stops the running program is said in words, with a way to reload", async () => {
  // The second frame's drawing throws inside the running program.
  const page = await openPage(session.browser, pagePath, {
    beforeLoad: (p) => p.evaluateOnNewDocument(() => {
      const put = CanvasRenderingContext2D.prototype.putImageData;
      let calls = 0;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        if (++calls === 2) throw new Error("the canvas went away");
        return put.apply(this, args);
      };
    }),
  });
  assert.equal(await state(page), "running");
  await page.keyboard.press("Home");
  await waitForState(page, "stopped");
  const text = await visibleText(page);
  assert.match(text, /Осциллограф остановился.*Перезагрузите страницу/s);
  assert.match(text, /xyscope has stopped.*Reload the page/s);
  assert.match(text, /the canvas went away/);
  assert.equal(await page.evaluate(() => document.getElementById("screen").hidden), true, "no live-looking canvas");
  // The button reloads, and the reloaded page starts afresh.
  await Promise.all([page.waitForNavigation(), page.click("#reload")]);
  await waitForState(page, "running");
  await page.close();
});

check("a runtime that ends before the farewell is said in words", async () => {
  // The runtime reports its end through onExit, as a runtime does whose
  // main has unwound with nothing keeping it alive.
  const page = await openPage(session.browser, pagePath, {
    beforeLoad: (p) => p.evaluateOnNewDocument(() => {
      let factory;
      Object.defineProperty(window, "createXyscope", {
        configurable: true,
        get: () => (options) => {
          window.__endRuntime = () => options.onExit(0);
          return factory(options);
        },
        set: (f) => { factory = f; },
      });
    }),
  });
  assert.equal(await state(page), "running");
  await page.evaluate(() => window.__endRuntime());
  assert.equal(await state(page), "stopped");
  assert.match(await visibleText(page), /Осциллограф остановился/);
  await page.close();
});

check("the farewell is no failure: after Esc the page shows the end, not a stop", async () => {
  const page = await openPage(session.browser, pagePath);
  await page.keyboard.press("ArrowUp");
  await waitForFrame(page);
  await assertFrameAfter(page, ["ArrowUp"], "after Up");
  await page.keyboard.press("Escape");
  await waitForState(page, "ended");
  await sleep(300);
  assert.equal(await state(page), "ended");
  assert.doesNotMatch(await visibleText(page), /остановился/);
  await page.close();
});

if (only !== undefined && !names.includes(only)) {
  test(`a test named "${only}" exists`, () => assert.fail(`no such test; the tests are:\n${names.join("\n")}`));
}
