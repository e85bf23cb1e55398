// Tests of xyscope.html in headless Chromium, opened from disk as a user
// would, with real key events. Expected frames come from xyscope-render.
//   node page.test.mjs RENDERER PAGE [TEST NAME]   (a name runs that test alone)
// Exits 77 (skipped) when Chromium, the npm packages or the page are missing,
// unless CI is set, where that is a failure.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, test } from "node:test";

const [renderer, pagePath, only] = process.argv.slice(2);

function missing(what) {
  console.log(`web tests: ${what}`);
  process.exit(process.env.CI ? 1 : 77);
}
if (!renderer || !pagePath) missing("usage: node page.test.mjs RENDERER PAGE");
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
if (!findChromium()) missing("chromium is not installed");

// The page's farewell names the web site its build was configured with.
const homepage = readFileSync(join(dirname(pagePath), "CMakeCache.txt"), "utf8").match(/^XYSCOPE_HOMEPAGE:[^=]*=(.*)$/m);
if (!homepage) missing(`no XYSCOPE_HOMEPAGE in the CMake cache beside ${pagePath}: build it with bash scripts/web.sh`);
const FAREWELL = [
  "Эту и множество других программ с исходниками, а также курсовые и лабораторные",
  `работы Вы найдёте на сайте ${homepage[1]}`,
];

// Declares one test; with a name on the command line, only that one runs.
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

// Page key names (with "Mod+" prefixes) and what xyscope-render calls them.
const RENDER_NAME = {
  Home: "Home", End: "End", ArrowLeft: "Left", ArrowRight: "Right", ArrowUp: "Up", ArrowDown: "Down",
  PageUp: "PgUp", PageDown: "PgDn", Insert: "Ins", Delete: "Del", F1: "F1", Enter: "Enter",
  // Chromium's keypad with NumLock off names the key ("ArrowUp"); Shift
  // gives the digit, as NumLock on does.
  Numpad7: "Home", Numpad8: "Up", Numpad4: "Left", Numpad1: "End", "Shift+Numpad8": "8",
};
const renderName = (key) => RENDER_NAME[key] ?? (key.length === 1 ? key : assert.fail(`no render name for ${key}`));

// xyscope-render's frame for the keys (then Esc) as RGBA bytes.
let pngCount = 0;
function expectedFrame(keys) {
  const names = [];
  for (const key of keys) {
    const name = renderName(key);
    const last = names[names.length - 1];
    if (last && last.name === name) last.count++;
    else names.push({ name, count: 1 });
  }
  const out = join(tmp, `expected-${pngCount++}.png`);
  execFileSync(renderer, [...names.map((n) => (n.count > 1 ? `${n.name}*${n.count}` : n.name)), "--out", out]);
  const png = PNG.sync.read(readFileSync(out));
  assert.equal(png.width, 640);
  assert.equal(png.height, 480);
  return png.data;
}

// Sends the keys as real key events, all at once without waiting between
// them, and waits for the frame after the last one.
async function sendKeys(page, keys) {
  const presses = [];
  for (const key of keys) {
    const parts = key.split("+");
    const mods = parts.slice(0, -1);
    if (mods.length === 0) {
      presses.push(page.keyboard.press(key));
      continue;
    }
    await Promise.all(presses.splice(0));
    for (const m of mods) await page.keyboard.down(m);
    await page.keyboard.press(parts[parts.length - 1]);
    for (const m of mods.reverse()) await page.keyboard.up(m);
  }
  await Promise.all(presses);
  if (keys.length) await waitForFrame(page);
}

function assertSameFrame(actual, expected, what) {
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

async function bodyState(page) {
  return page.evaluate(() => ({
    state: document.body.dataset.state,
    code: document.body.dataset.exitCode,
    lines: document.getElementById("console").textContent.split("\n").slice(0, -1),
    status: document.getElementById("status").hidden ? "" : document.getElementById("status-text").textContent,
    canvasShown: !document.getElementById("screen").hidden,
  }));
}

const waitForEnd = (page) => page.waitForFunction(() => document.body.dataset.state === "ended", { timeout: 20000 });

// A fixed mix of the six controls, the same on every run.
function mixedKeys(n) {
  const six = ["Home", "End", "ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown"];
  let seed = 12345;
  return Array.from({ length: n }, () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return six[seed % 6];
  });
}

const FRAME_CASES = [
  ["the default frame, a ring", []],
  ["Left then Up three times, a figure eight", ["ArrowLeft", "ArrowUp", "ArrowUp", "ArrowUp"]],
  ["Down from phase 0, which wraps to 11", ["ArrowDown"]],
  ["End eleven times and Right twice, a negative amplitude and multiplier", [...Array(11).fill("End"), "ArrowRight", "ArrowRight"]],
  ["Home ten times, dots over the labels", Array(10).fill("Home")],
  ["Home 3277 times, the amplitude wrapped past 32767", Array(3277).fill("Home")],
  ["letters, a keypad digit and F1, which change nothing", ["G", "P", "H", "Shift+Numpad8", "F1", "PageUp", "Delete"]],
  ["the keypad with NumLock off, as the grey keys", ["Numpad8", "Numpad4", "Numpad7", "Numpad1"]],
];

check("canvas frames equal the renderer's for each key sequence", async (t) => {
  const page = await openPage(session.browser, pagePath);
  const sent = [];
  // One page for the whole table: each case goes on from the one before.
  for (const [name, keys] of FRAME_CASES) {
    await t.test(name, async () => {
      await sendKeys(page, keys);
      sent.push(...keys);
      assertSameFrame(await canvasPixels(page), expectedFrame(sent), name);
    });
  }
  await page.close();
});

check("a burst of 2,000 keys sent without delay ends on the exact final frame", async () => {
  const page = await openPage(session.browser, pagePath);
  const keys = mixedKeys(2000);
  await sendKeys(page, keys);
  assertSameFrame(await canvasPixels(page), expectedFrame(keys), "after the burst");
  await page.close();
});

check("keys that arrive together are all handled, and only the last frame is presented", async () => {
  const page = await openPage(session.browser, pagePath);
  const keys = [...Array(30).fill("Home"), ...Array(7).fill("ArrowLeft"), ...Array(5).fill("ArrowDown")];
  const before = await page.evaluate(() => window.__probe.presents.length);
  // Dispatched in one task, so that all of them wait in the queue before
  // the program reads the first.
  await page.evaluate((codes) => {
    const canvas = document.getElementById("screen");
    for (const code of codes) canvas.dispatchEvent(new KeyboardEvent("keydown", { code, key: code, bubbles: true }));
  }, keys);
  await waitForFrame(page);
  await new Promise((r) => setTimeout(r, 200));
  assert.equal(await page.evaluate(() => window.__probe.presents.length), before + 1, "one frame for the whole queue");
  assertSameFrame(await canvasPixels(page), expectedFrame(keys), "after the queue");
  await page.close();
});

check("Esc shows both farewell lines and code 0, and restart gives the default frame", async () => {
  const page = await openPage(session.browser, pagePath);
  await sendKeys(page, ["Home", "ArrowLeft"]);
  await page.keyboard.press("Escape");
  await waitForEnd(page);
  const ended = await bodyState(page);
  assert.deepEqual(ended.lines, FAREWELL);
  assert.equal(ended.code, "0");
  assert.match(ended.status, /\(код 0\)/);
  assert.equal(ended.canvasShown, false, "the screen is closed");
  // Keys after the end go nowhere; the restart button has the focus.
  assert.equal(await page.evaluate(() => document.activeElement.id), "restart");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.body.dataset.state === "running" && window.__probe.presents.length >= 4);
  const again = await bodyState(page);
  assert.deepEqual(again.lines, []);
  assert.equal(again.code, undefined);
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
  assertSameFrame(await canvasPixels(page), expectedFrame([]), "after restart");
  // The restarted program takes keys from its defaults.
  await sendKeys(page, ["ArrowUp"]);
  assertSameFrame(await canvasPixels(page), expectedFrame(["ArrowUp"]), "a key after restart");
  await page.close();
});

check("Ctrl+Pause writes ^C and ends with code 255, leaving the last frame greyed", async () => {
  const page = await openPage(session.browser, pagePath);
  await sendKeys(page, ["Home"]);
  await page.keyboard.down("Control");
  await page.keyboard.press("Pause");
  await page.keyboard.up("Control");
  await waitForEnd(page);
  const ended = await bodyState(page);
  assert.deepEqual(ended.lines, ["^C"]);
  assert.equal(ended.code, "255");
  assert.match(ended.status, /\(код 255\)/);
  // The screen is not closed first: it keeps the last frame, greyed.
  assert.equal(ended.canvasShown, true);
  assertSameFrame(await canvasPixels(page), expectedFrame(["Home"]), "the last frame");
  await page.close();
});

check("the idle page schedules no animation frames and no timers over 5 seconds", async () => {
  const page = await openPage(session.browser, pagePath);
  await sendKeys(page, ["ArrowLeft", "ArrowUp"]);
  await new Promise((r) => setTimeout(r, 200));
  const count = () => page.evaluate(() => ({ ...window.__probe, presents: window.__probe.presents.length }));
  const start = await count();
  await new Promise((r) => setTimeout(r, 5000));
  const end = await count();
  assert.deepEqual(end, start);
  // And it still answers at once.
  await sendKeys(page, ["Home"]);
  assertSameFrame(await canvasPixels(page), expectedFrame(["ArrowLeft", "ArrowUp", "Home"]), "after idling");
  await page.close();
});

check("arrow keys, Page Down, End and Space do not scroll the page", async () => {
  const page = await openPage(session.browser, pagePath, { width: 800, height: 600 });
  // A page taller and wider than the window, so that it could scroll.
  await page.evaluate(() => {
    document.body.style.minHeight = "4000px";
    document.body.style.minWidth = "4000px";
  });
  const keys = ["ArrowDown", "ArrowDown", "PageDown", "End", " ", "ArrowRight", "ArrowDown"];
  await sendKeys(page, keys);
  assert.deepEqual(await page.evaluate(() => [window.scrollX, window.scrollY]), [0, 0]);
  assertSameFrame(await canvasPixels(page), expectedFrame(keys), "the keys reached the program");
  await page.close();
});

check("the canvas has the keys on load, and only while it has the focus", async () => {
  const page = await openPage(session.browser, pagePath);
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
  await page.evaluate(() => document.activeElement.blur());
  assert.equal(await page.evaluate(() => document.getElementById("hint").hidden), false, "the hint shows");
  const presents = await page.evaluate(() => window.__probe.presents.length);
  await page.keyboard.press("Home");
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(await page.evaluate(() => window.__probe.presents.length), presents, "no frame for a key elsewhere");
  await page.click("#screen");
  await sendKeys(page, ["ArrowUp"]);
  assertSameFrame(await canvasPixels(page), expectedFrame(["ArrowUp"]), "only the key after the click");
  await page.close();
});

// Window sizes (CSS pixels) and device pixel ratios.
const SIZES = [
  [800, 600, 1],
  [1400, 1100, 1],
  [900, 700, 2],
  [1000, 800, 1.5],
];

check("the frame is scaled by a whole factor where that nearly fills the room, else to fit, with crisp pixels", async (t) => {
  const expected = expectedFrame(["ArrowLeft", "ArrowUp"]);
  for (const [width, height, scale] of SIZES) {
    await t.test(`${width}x${height} at ${scale} device pixels per CSS pixel`, async () => {
      const page = await openPage(session.browser, pagePath, { width, height, scale });
      await sendKeys(page, ["ArrowLeft", "ArrowUp"]);
      const box = await page.evaluate(() => {
        const r = document.getElementById("screen").getBoundingClientRect();
        const room = document.getElementById("picture").getBoundingClientRect();
        const panel = document.getElementById("panel").getBoundingClientRect();
        return { x: r.x, y: r.y, w: r.width, h: r.height, roomW: room.width, roomH: room.height, panelRight: panel.right, panelBottom: panel.bottom };
      });
      assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.w <= width && box.y + box.h <= height, "the frame fits the window");
      assert.ok(box.panelRight <= width + 0.5 && box.panelBottom <= height + 0.5, "the buttons fit the window");
      // The room less the focus outline's margin, and the size that fits it.
      const fit = Math.min((box.roomW - 8) / 640, (box.roomH - 8) / 480);
      const k = (box.w * scale) / 640;
      const whole = Math.abs(k - Math.round(k)) < 0.01;
      const best = Math.floor(fit * scale + 1e-9);
      if (best >= 1 && best / scale >= 0.9 * fit) {
        assert.ok(whole && Math.round(k) === best, `the whole factor ${best}, got ${k}`);
      } else {
        assert.ok(Math.abs(box.w - 640 * fit) <= 1 && Math.abs(box.h - 480 * fit) <= 1, `fits the room, got ${box.w}x${box.h}`);
      }
      // Each device pixel shows the screen pixel it samples, or a neighbour
      // where a fractional scale rounds: never a blend of two colours. At a
      // whole factor every screen pixel is a k x k block of one colour.
      const shot = PNG.sync.read(Buffer.from(await page.screenshot({ type: "png" })));
      const x0 = Math.round(box.x * scale);
      const y0 = Math.round(box.y * scale);
      const pw = Math.round(box.w * scale);
      const ph = Math.round(box.h * scale);
      const same = (s, sx, sy) => {
        if (sx < 0 || sy < 0 || sx >= 640 || sy >= 480) return false;
        const e = (sy * 640 + sx) * 4;
        return shot.data[s] === expected[e] && shot.data[s + 1] === expected[e + 1] && shot.data[s + 2] === expected[e + 2];
      };
      let bad = 0;
      for (let y = 0; y < ph; y++) {
        for (let x = 0; x < pw; x++) {
          const s = ((y0 + y) * shot.width + (x0 + x)) * 4;
          const sx = Math.floor(((x + 0.5) * 640) / pw);
          const sy = Math.floor(((y + 0.5) * 480) / ph);
          if (same(s, sx, sy)) continue;
          let near = false;
          for (let dy = -1; dy <= 1 && !whole && !near; dy++) for (let dx = -1; dx <= 1; dx++) near ||= same(s, sx + dx, sy + dy);
          if (!near) bad++;
        }
      }
      assert.equal(bad, 0, `${bad} device pixels differ from the frame scaled by ${k}`);
      await page.close();
    });
  }
});

check("a page whose canvas has no 2D context meets the guard and ends with code 1", async () => {
  const page = await openPage(session.browser, pagePath, {
    wait: false,
    beforeLoad: (p) => p.evaluateOnNewDocument(() => { HTMLCanvasElement.prototype.getContext = () => null; }),
  });
  await waitForEnd(page);
  const ended = await bodyState(page);
  assert.deepEqual(ended.lines, ["BGI Error: Graphics not initialized (use InitGraph)", "xyscope: the page has no canvas to draw on"]);
  assert.equal(ended.code, "1");
  assert.equal(ended.canvasShown, false);
  await page.close();
});

check("without WebAssembly the page says so in Russian and English", async () => {
  const page = await openPage(session.browser, pagePath, {
    wait: false,
    beforeLoad: (p) => p.evaluateOnNewDocument(() => { delete window.WebAssembly; }),
  });
  const shown = await page.evaluate(() => ({
    state: document.body.dataset.state,
    canvas: document.getElementById("screen").hidden,
    text: document.body.innerText,
  }));
  assert.equal(shown.state, "nowasm");
  assert.equal(shown.canvas, true);
  assert.match(shown.text, /Этот браузер не может выполнить WebAssembly/);
  assert.match(shown.text, /This browser cannot run WebAssembly/);
  await page.close();
});

check("without JavaScript the page says so in Russian and English", async () => {
  const page = await openPage(session.browser, pagePath, { wait: false, beforeLoad: (p) => p.setJavaScriptEnabled(false) });
  const text = await page.evaluate(() => document.body.innerText);
  assert.match(text, /нужен JavaScript/);
  assert.match(text, /xyscope needs JavaScript/);
  assert.doesNotMatch(text, /Home\/End/, "no key line for a program that cannot run");
  await page.close();
});

if (only !== undefined && !names.includes(only)) {
  test(`a test named "${only}" exists`, () => assert.fail(`no such test; the tests are:\n${names.join("\n")}`));
}
