// Tests of xyscope.html as a class meets it: a program that stops is said
// in words, the page served by a plain web server, under a strict content
// policy, and at the window sizes of projectors, laptops and phones.
// Expected frames come from the formulas (frames.mjs); the whole frame of
// tests/golden.py is compared as well, for the label rows. steps.mjs has the command line;
// every test runs in each engine.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { createServer } from "node:http";
import { assertFigure, labelLines, settingsAfter } from "./frames.mjs";
import {
  HOMEPAGE, PNG, assertSameFrame, cannot, canvasPixels, check, checkedAll, engine, expectedFrame, launch, openPage, openPageIn,
  pagePath, run, sendKeys, shippedPath, sleep, waitForFrame,
} from "./steps.mjs";

// The canvas is the figure for the keys, with the label rows of golden.py's frame.
async function assertFrameAfter(page, keys, what) {
  assertFigure(await canvasPixels(page), settingsAfter(keys), what, expectedFrame(keys));
}

const state = (page) => page.evaluate(() => document.body.dataset.state);
const waitForState = (page, s) => page.waitFor((x) => document.body.dataset.state === x, s);
const visibleText = (page) => page.text();

check("an error that stops the running program is said in words, with a way to reload", async () => {
  // The second frame's drawing throws inside the running program.
  const page = await openPage({ fault: "present" });
  assert.equal(await state(page), "running");
  await page.press(["Home"]);
  await waitForState(page, "stopped");
  const text = await visibleText(page);
  assert.match(text, /Осциллограф остановился.*Перезагрузите страницу/s);
  assert.match(text, /xyscope has stopped.*Reload the page/s);
  assert.match(text, /the canvas went away/);
  assert.equal(await page.evaluate(() => document.getElementById("screen").checkVisibility()), false, "no live-looking canvas");
  // The button reloads, and the reloaded page starts afresh.
  await page.evaluate(() => { window.__beforeReload = true; });
  await page.click("#reload");
  await page.waitFor(() => !window.__beforeReload && document.body.dataset.state === "running");
  await page.close();
});

check("a runtime that ends before the farewell is said in words", async () => {
  // The runtime reports its end through onExit, as a runtime does whose
  // main has unwound with nothing keeping it alive.
  const page = await openPage({ fault: "exit" });
  assert.equal(await state(page), "running");
  await page.evaluate(() => window.__endRuntime());
  assert.equal(await state(page), "stopped");
  assert.match(await visibleText(page), /Осциллограф остановился/);
  await page.close();
});

check("the farewell is no failure: after Esc the page shows the end, not a stop", async () => {
  const page = await openPage();
  await page.press(["ArrowUp"]);
  await waitForFrame(page);
  await assertFrameAfter(page, ["ArrowUp"], "after Up");
  await page.press(["Escape"]);
  await waitForState(page, "ended");
  await sleep(300);
  assert.equal(await state(page), "ended");
  assert.doesNotMatch(await visibleText(page), /остановился/);
  await page.close();
});

// ---- Helpers for the page's controls.

const int16 = (v) => ((v << 16) >> 16);

// The fewest keys from the default settings to these, found by walking the
// keys one at a time; null when no walk reaches them.
function fewestKeys({ amplitude, multiplier, phase }) {
  const walk = (start, step, target) => {
    for (let n = 0, v = start; n <= 65536; n++, v = int16(v + step)) if (v === target) return n;
    return null;
  };
  const homes = walk(100, 10, amplitude);
  const ends = walk(100, -10, amplitude);
  const lefts = walk(1, 1, multiplier);
  const rights = walk(1, -1, multiplier);
  if (homes === null || lefts === null || !(phase >= 0 && phase <= 11)) return null;
  const keys = [];
  const add = (n, key) => { for (let i = 0; i < n; i++) keys.push(key); };
  add(Math.min(homes, ends), homes <= ends ? "Home" : "End");
  add(Math.min(lefts, rights), lefts <= rights ? "ArrowLeft" : "ArrowRight");
  add(Math.min(phase, 12 - phase), phase <= 12 - phase ? "ArrowUp" : "ArrowDown");
  return keys;
}

async function center(page, selector) {
  return page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
}

const BUTTON = {
  Home: '[data-code="Home"]', End: '[data-code="End"]', ArrowLeft: '[data-code="ArrowLeft"]',
  ArrowRight: '[data-code="ArrowRight"]', ArrowUp: '[data-code="ArrowUp"]', ArrowDown: '[data-code="ArrowDown"]',
  Escape: '[data-code="Escape"]',
};

// Taps (touch) or clicks (mouse) the buttons of the keys, one after another,
// and waits for the frame after the last.
async function useButtons(page, keys, how) {
  for (const key of keys) {
    const { x, y } = await center(page, BUTTON[key]);
    if (how === "touch") await page.touchscreen.tap(x, y);
    else await page.mouse.click(x, y);
  }
  if (keys.length) await waitForFrame(page);
}

// The keydown events the page has seen, from any source.
const keydowns = (page) => page.evaluate(() => window.__probe.keys.length);

// A session whose pages have this device pixel ratio, or null (with the
// test skipped) where the engine cannot give it; closed after the test.
async function sessionFor(t, scale, touch) {
  if (touch && !run.session.can.touch) {
    cannot(t, "touch", "its automation has no touch screen");
    return null;
  }
  if (scale === 1 || run.session.can.deviceScale) return run.session;
  if (!run.session.can.scaleAtLaunch || !Number.isInteger(scale)) {
    cannot(t, "this size", "its automation sets no device pixel ratio but a whole screen scale at launch");
    return null;
  }
  const own = await launch(engine, { scale });
  t.after(() => own.close());
  return own;
}

// Opens the page at a size the engine may not give (WebKit's MiniBrowser
// keeps its window some 447 CSS px wide at least): null, with the test
// skipped, when it cannot.
const openSized = (t, options) => openPageIn(t, options);

// ---- The room: nothing scrolls, the hint stays in view, the picture is large.

const ROOMS = [
  [1366, 657, 1], [1000, 700, 1], [641, 520, 1], [1000, 540, 1], [1920, 955, 1], [390, 844, 3], [844, 390, 3],
  [320, 480, 2], [1280, 320, 1], [500, 1400, 1],
];

check("nothing scrolls and the hint stays in view at every window size", async (t) => {
  for (const [w, h, scale] of ROOMS) {
    await t.test(`${w}x${h} at ${scale}`, async (t) => {
      let [width, height] = [w, h];
      const session = await sessionFor(t, scale, false);
      if (!session) return;
      const page = await openSized(t, { width, height, scale, session });
      if (!page) return;
      // The window the engine gave (a window manager may keep a window
      // wider than asked); nothing may stand out of it.
      const size = await page.evaluate(() => ({
        w: document.documentElement.scrollWidth, h: document.documentElement.scrollHeight,
        bodyW: document.body.scrollWidth, bodyH: document.body.scrollHeight, inner: [innerWidth, innerHeight],
      }));
      if (size.inner[0] !== width || size.inner[1] !== height) t.diagnostic(`${engine} gave ${size.inner.join("x")}`);
      [width, height] = size.inner;
      assert.ok(size.w <= width && size.h <= height && size.bodyW <= width && size.bodyH <= height,
        `the page is ${size.w}x${size.h} (body ${size.bodyW}x${size.bodyH}) in ${width}x${height}`);
      await page.mouse.move(width / 2, height / 2);
      await page.mouse.wheel({ deltaY: 400 });
      await page.mouse.wheel({ deltaX: 400 });
      await sleep(100);
      assert.deepEqual(await page.evaluate(() => [scrollX, scrollY, document.documentElement.scrollTop]), [0, 0, 0]);
      // Away from the canvas, the hint says how to get the keys back, whole
      // and on top. A browser sends focus events only while its window has
      // the system's focus, which WebKit's window does not always get under
      // Xvfb with no window manager once it has been resized.
      if (!(await page.evaluate(() => document.hasFocus()))) {
        cannot(t, "the hint once the canvas loses the focus", "its window does not have the system's focus");
        await page.close();
        return;
      }
      await page.evaluate(() => document.activeElement.blur());
      const hint = await page.$eval("#hint", (e) => {
        const r = e.getBoundingClientRect();
        const top = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
        return { r: [r.left, r.top, r.right, r.bottom], text: e.textContent, visible: getComputedStyle(e).visibility, onTop: e.contains(top) };
      });
      assert.equal(hint.text, "Щёлкните по изображению или нажмите Tab, чтобы снова управлять осциллографом с клавиатуры");
      assert.equal(hint.visible, "visible");
      assert.ok(hint.r[0] >= 0 && hint.r[1] >= 0 && hint.r[2] <= width && hint.r[3] <= height, `the hint at ${hint.r}`);
      assert.ok(hint.onTop, "nothing covers the hint");
      // Tab gives the canvas the keys again.
      await page.press(["Tab"]);
      assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
      await page.close();
    });
  }
});

// Viewports of the class: the side the picture must nearly fill, the share
// of it, and the least size of a button. On a phone on its side the buttons
// go compact beside the picture, and the label lines take a row under it.
const VIEWPORTS = [
  ["a maximised browser on a 1080p projector, 1920x955", 1920, 955, 1, "height", 0.9, 44],
  ["1080p at 125%, 1536x730", 1536, 730, 1.25, "height", 0.9, 44],
  ["a laptop, 1366x657", 1366, 657, 1, "height", 0.9, 44],
  ["a laptop window, 1000x700", 1000, 700, 1, "height", 0.8, 44],
  ["a phone in portrait, 390x844 at 3", 390, 844, 3, "width", 0.9, 44, true],
  ["a phone on its side, 844x390 at 3", 844, 390, 3, "height", 0.8, 44, true],
  ["a phone on its side, 740x360 at 3", 740, 360, 3, "height", 0.8, 24, true],
  ["a phone on its side, 667x375 at 2", 667, 375, 2, "height", 0.8, 24, true],
  ["a phone on its side, 640x360 at 3", 640, 360, 3, "height", 0.8, 24, true],
  ["a phone on its side, 568x320 at 2", 568, 320, 2, "height", 0.8, 24, true],
];

// Where the picture has fewer than 1.5 CSS px per frame pixel, its label
// lines are text under it, in view, at a readable size.
async function assertReadableLines(page, r, lines, what) {
  const shown = await page.$eval("#labels", (e) => {
    const q = e.getBoundingClientRect();
    return { visible: e.checkVisibility() && q.width > 100, r: [q.left, q.top, q.right, q.bottom],
      size: parseFloat(getComputedStyle(e).fontSize), lang: e.lang, lines: [...e.children].map((p) => p.textContent) };
  });
  if (r.width / 640 >= 1.5) return assert.equal(shown.visible, false, `${what}: the picture's own lines are readable`);
  assert.ok(shown.visible, `${what}: the label lines show as text`);
  assert.deepEqual(shown.lines, lines);
  assert.equal(shown.lang, "ru");
  assert.ok(shown.size >= 11, `${what}: the lines are ${shown.size} px`);
  assert.ok(shown.r[1] >= r.bottom - 1 && shown.r[1] <= r.bottom + 12, `${what}: the lines are under the picture, at ${shown.r}`);
  assert.ok(shown.r[0] >= 0 && shown.r[3] <= page.viewport.height, `${what}: the lines are in view, at ${shown.r}`);
}

check("on each classroom screen the picture covers most of the limiting side, its lines are readable, and the buttons change it", async (t) => {
  for (const [name, width, height, scale, side, share, target, touch] of VIEWPORTS) {
    await t.test(name, async (t) => {
      const session = await sessionFor(t, scale, touch);
      if (!session) return;
      const page = await openSized(t, { width, height, scale, touch, session });
      if (!page) return;
      const r = await page.$eval("#screen", (e) => e.getBoundingClientRect().toJSON());
      const coverage = side === "width" ? r.width / width : r.height / height;
      t.diagnostic(`${name}: the picture is ${r.width.toFixed(1)}x${r.height.toFixed(1)}, ${(coverage * 100).toFixed(1)}% of the ${side}`);
      assert.ok(coverage >= share, `covers ${(coverage * 100).toFixed(1)}% of the ${side}`);
      assert.ok(r.x >= 0 && r.y >= 0 && r.right <= width && r.bottom <= height, "the picture is whole");
      await assertReadableLines(page, r, labelLines(), name);
      // Every button is in view, at least `target` CSS px each way, and not covered.
      const buttons = await page.$$eval("#panel button:not([hidden])", (all) => all.map((b) => {
        const q = b.getBoundingClientRect();
        const top = document.elementFromPoint(q.x + q.width / 2, q.y + q.height / 2);
        return { text: b.textContent, w: q.width, h: q.height, r: [q.left, q.top, q.right, q.bottom], onTop: b.contains(top) };
      }));
      for (const b of buttons) {
        assert.ok(b.w >= target && b.h >= target, `${b.text} is ${b.w}x${b.h}`);
        assert.ok(b.r[0] >= 0 && b.r[1] >= 0 && b.r[2] <= width && b.r[3] <= height && b.onTop, `${b.text} is in view`);
      }
      // Upright, the picture, its lines and the buttons keep together.
      const gaps = await page.evaluate(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect();
        const above = box("panel").top - Math.max(box("screen").bottom, box("labels").bottom);
        return { under: box("panel").top >= box("screen").bottom, above };
      });
      if (gaps.under) assert.ok(gaps.above <= 16, `${gaps.above} px of black between the picture and the buttons`);
      const keys = ["ArrowLeft", "ArrowUp", "ArrowUp", "ArrowUp"];
      await useButtons(page, keys, touch ? "touch" : "mouse");
      await assertFrameAfter(page, keys, "after the buttons");
      await assertReadableLines(page, r, labelLines(settingsAfter(keys)), `${name}, after the buttons`);
      await page.close();
    });
  }
});

// ---- The buttons.

check("buttons tapped with touch and clicked with the mouse give the keys' frames, and leave the canvas the keys", async (t) => {
  const touch = run.session.can.touch;
  if (!touch) t.diagnostic(`${engine}: its automation has no touch screen; the mouse takes the taps' place`);
  const page = await openSized(t, { width: 390, height: 844, touch });
  if (!page) return;
  const sent = [];
  const CASES = [
    ["Frequency + and Phase + three times, tapped", ["ArrowLeft", "ArrowUp", "ArrowUp", "ArrowUp"], "touch"],
    ["Phase − past 0, tapped", ["ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown"], "touch"],
    ["Amplitude − eleven times and Frequency − twice, clicked", [...Array(11).fill("End"), "ArrowRight", "ArrowRight"], "mouse"],
    ["Amplitude + ten times, clicked", Array(10).fill("Home"), "mouse"],
  ];
  for (const [name, keys, how] of CASES) {
    await t.test(name, async () => {
      await useButtons(page, keys, touch ? how : "mouse");
      sent.push(...keys);
      await assertFrameAfter(page, sent, name);
    });
  }
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen", "the canvas keeps the focus");
  // The keyboard goes on from the buttons' settings.
  await sendKeys(page, ["Home"]);
  await assertFrameAfter(page, [...sent, "Home"], "a key after the buttons");
  await page.close();
});

// Holds the button for `code` as hold() does, then checks that it reported
// between min and max presses and that the frame is for that many.
async function holdButton(page, code, [min, max], hold) {
  await hold();
  await waitForFrame(page);
  const presses = Number(await page.$eval(BUTTON[code], (b) => b.dataset.presses));
  assert.ok(presses >= min && presses <= max, `${presses} presses`);
  await sleep(300);
  await assertFrameAfter(page, Array(presses).fill(code), `${code} held for ${presses} presses`);
}

check("a held button repeats its key, and the frame after release is for the presses it reports", async () => {
  const page = await openPage();
  const { x, y } = await center(page, BUTTON.Home);
  // 0.5 s, then about 20 a second: about 14 presses in 1.2 s.
  // A timer late on a busy machine gives fewer, never more.
  await holdButton(page, "Home", [3, 20], async () => {
    await page.mouse.move(x, y);
    await page.mouse.down();
    await sleep(1200);
    await page.mouse.up();
  });
  // Released, nothing repeats: no timer runs and no frame comes.
  const before = await page.evaluate(() => ({ timers: window.__probe.timers, frames: window.__probe.frames, presents: window.__probe.presents.length }));
  await sleep(1500);
  const later = await page.evaluate(() => ({ timers: window.__probe.timers, frames: window.__probe.frames, presents: window.__probe.presents.length }));
  assert.deepEqual(later, before);
  await page.close();
});

// Ways a page goes out of a person's sight while a button is held.
const LET_GO = [
  ["the tab is hidden", () => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
    document.dispatchEvent(new Event("visibilitychange"));
  }],
  ["the window loses the focus", () => window.dispatchEvent(new Event("blur"))],
];

check("a held button stops repeating when the tab is hidden or the window loses the focus", async (t) => {
  for (const [name, away] of LET_GO) {
    await t.test(name, async () => {
      const page = await openPage();
      const { x, y } = await center(page, BUTTON.Home);
      await page.mouse.move(x, y);
      await page.mouse.down();
      await sleep(800);
      await page.evaluate(away);
      const then = Number(await page.$eval(BUTTON.Home, (b) => b.dataset.presses));
      await sleep(1000);
      const later = Number(await page.$eval(BUTTON.Home, (b) => b.dataset.presses));
      await page.mouse.up();
      assert.ok(later <= then + 1, `${then} presses when ${name}, ${later} a second later`);
      await waitForFrame(page);
      await sleep(200);
      await assertFrameAfter(page, Array(later).fill("Home"), `${name}, after ${later} presses`);
      await page.close();
    });
  }
});

check("a held touch on a button repeats and stops when the finger lifts", async (t) => {
  if (!run.session.can.touch) return cannot(t, "touch", "its automation has no touch screen");
  const page = await openPage({ width: 844, height: 390, touch: true });
  const { x, y } = await center(page, BUTTON.ArrowDown);
  await holdButton(page, "ArrowDown", [2, 15], async () => {
    await page.touchscreen.touchStart(x, y);
    await sleep(900);
    await page.touchscreen.touchEnd();
  });
  await page.close();
});

check("the Exit button ends the program with its farewell", async () => {
  const page = await openPage();
  await useButtons(page, ["Home"], "mouse");
  await page.click(BUTTON.Escape);
  await waitForState(page, "ended");
  const lines = await page.$eval("#console", (e) => e.textContent.split("\n").slice(0, -1));
  assert.equal(lines.length, 2);
  assert.ok(lines[1].endsWith(HOMEPAGE), lines[1]);
  assert.equal(await page.evaluate(() => document.body.dataset.exitCode), "0");
  await page.close();
});

// ---- Full screen.

check("the button and Alt+Enter enter and leave full screen, and there Esc ends the program", async (t) => {
  const page = await openPage({ width: 1920, height: 1080 });
  const fullscreen = () => page.evaluate(() => document.fullscreenElement?.id ?? null);
  await page.click("#fullscreen");
  await page.waitFor(() => document.fullscreenElement !== null);
  assert.equal(await fullscreen(), "room", "the picture and the buttons go full screen together");
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen", "the canvas keeps the keys");
  await sleep(100);
  // The picture nearly fills the screen, on its limiting side (the
  // screen the engine gives full screen: 1920x1080 in Chromium here).
  const { r, screen } = await page.evaluate(() => ({
    r: document.getElementById("screen").getBoundingClientRect().toJSON(),
    screen: [document.fullscreenElement.clientWidth, document.fullscreenElement.clientHeight],
  }));
  const coverage = screen[0] > screen[1] ? r.height / screen[1] : r.width / screen[0];
  t.diagnostic(`full screen at ${screen.join("x")}: the picture is ${r.width}x${r.height}, ${(coverage * 100).toFixed(1)}%`);
  assert.ok(coverage >= 0.9, `full screen at ${screen.join("x")}: the picture is ${r.width}x${r.height}`);
  await page.click("#fullscreen");
  await page.waitFor(() => document.fullscreenElement === null);
  const altEnter = () => page.press(["Alt+Enter"]);
  await altEnter();
  await page.waitFor(() => document.fullscreenElement !== null);
  await altEnter();
  await page.waitFor(() => document.fullscreenElement === null);
  // Alt+Enter is no key for the program: the frame is still the default one.
  await assertFrameAfter(page, [], "after Alt+Enter");
  // Left by the browser's own means, full screen takes the program with it
  // no further: it goes on.
  await altEnter();
  await page.waitFor(() => document.fullscreenElement !== null);
  await page.evaluate(() => document.exitFullscreen());
  await page.waitFor(() => document.fullscreenElement === null);
  await sendKeys(page, ["ArrowUp"]);
  await assertFrameAfter(page, ["ArrowUp"], "after leaving full screen");
  // In full screen, Esc reaches the program where the keyboard can be
  // locked, and the program says its farewell.
  if (engine !== "chromium") return cannot(t, "Esc in full screen", "only Chromium lends a page the Esc key there");
  await altEnter();
  await page.waitFor(() => document.fullscreenElement !== null);
  await page.press(["Escape"]);
  await waitForState(page, "ended");
  assert.equal(await page.evaluate(() => document.body.dataset.exitCode), "0");
  assert.equal((await page.$eval("#console", (e) => e.textContent)).split("\n").length, 3);
  await page.close();
});

check("Alt+Enter held down toggles full screen once", async () => {
  const page = await openPage({ width: 1920, height: 1080 });
  await page.press(["Alt+Enter"]);
  await page.waitFor(() => document.fullscreenElement !== null);
  // The key repeats of Alt+Enter held down, as the browser sends them.
  await page.evaluate(() => {
    for (let i = 0; i < 5; i++) {
      document.activeElement.dispatchEvent(new KeyboardEvent("keydown",
        { key: "Enter", code: "Enter", altKey: true, repeat: true, bubbles: true, cancelable: true }));
    }
  });
  await sleep(500);
  assert.equal(await page.evaluate(() => document.fullscreenElement?.id ?? null), "room", "still in full screen");
  await assertFrameAfter(page, [], "after Alt+Enter held");
  await page.evaluate(() => document.exitFullscreen());
  await page.close();
});

check("a change of device pixel ratio alone lays the picture out again", async (t) => {
  // Chromium's DevTools set a page's ratio without telling the page: no
  // media query changes, as it does when a window moves to another screen.
  if (!run.session.can.deviceScale || engine === "chromium") {
    return cannot(t, "a new device pixel ratio", "its automation sets none on an open page that the page is told of");
  }
  const page = await openPage({ width: 1000, height: 700, scale: 1 });
  const before = await page.evaluate(() => document.body.dataset.scale);
  await page.raw.setViewport({ width: 1000, height: 700, deviceScaleFactor: 2 });
  await page.waitFor(() => window.devicePixelRatio === 2);
  await sleep(300);
  const after = await page.evaluate(() => {
    const r = document.getElementById("screen").getBoundingClientRect();
    return { scale: document.body.dataset.scale, w: r.width, x: r.x * 2, y: r.y * 2 };
  });
  // At 2 device pixels per CSS pixel, the picture's device pixels per frame
  // pixel are twice its CSS pixels per frame pixel, on whole device pixels.
  assert.notEqual(after.scale, before);
  assert.ok(Math.abs(Number(after.scale) - (after.w * 2) / 640) < 1e-9, `data-scale ${after.scale} for a picture ${after.w} wide`);
  assert.ok(Number.isInteger(after.x) && Number.isInteger(after.y), `the corner at ${after.x},${after.y} device pixels`);
  await page.close();
});

check("where the browser cannot put the page in full screen, there is no button for it and the page fills the window", async () => {
  const page = await openPage({ without: "fullscreen", width: 844, height: 390 });
  assert.equal(await page.evaluate(() => document.getElementById("fullscreen").checkVisibility()), false);
  // Alt+Enter does nothing then, and is still no key for the program.
  await page.press(["Alt+Enter", "ArrowUp"]);
  await waitForFrame(page);
  await assertFrameAfter(page, ["ArrowUp"], "after Alt+Enter and Up");
  const r = await page.$eval("#screen", (e) => e.getBoundingClientRect().toJSON());
  // A phone on its side: the picture takes 80% of the height, its lines a row under it.
  assert.ok(r.height / 390 >= 0.8, `the picture is ${r.width}x${r.height}`);
  await page.close();
});

// ---- Text for a screen reader, and the checks of axe-core.

check("the live region holds the two label lines after keys", async () => {
  const page = await openPage();
  const region = () => page.$eval("#labels", (e) => ({ live: e.getAttribute("aria-live"), lines: [...e.children].map((p) => p.textContent) }));
  assert.deepEqual(await region(), { live: "polite", lines: labelLines() });
  for (const keys of [["ArrowLeft", "ArrowUp"], Array(11).fill("End"), ["ArrowRight", "ArrowRight", "ArrowRight", "ArrowDown"]]) {
    await sendKeys(page, keys);
  }
  const all = ["ArrowLeft", "ArrowUp", ...Array(11).fill("End"), "ArrowRight", "ArrowRight", "ArrowRight", "ArrowDown"];
  assert.deepEqual((await region()).lines, labelLines(settingsAfter(all)));
  assert.deepEqual(labelLines(settingsAfter(all))[1], "Исследуемый сигнал на входе Y: -10 SIN(-1f+0*PI/12)");
  await page.close();
});

const AXE = readFileSync(new URL("./node_modules/axe-core/axe.min.js", import.meta.url), "utf8");
async function axeViolations(page) {
  await page.addScriptTag({ content: AXE });
  return page.evaluate(async () => {
    const result = await window.axe.run(document, {
      runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa", "best-practice"] },
    });
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
  });
}

// The sizes of the tests' rooms and classroom screens, once each.
const EVERY_SIZE = [...new Map([...ROOMS.map(([w, h]) => [w, h]), ...VIEWPORTS.map(([, w, h]) => [w, h])]
  .map(([w, h]) => [`${w}x${h}`, [w, h]])).values()];

check("axe-core finds nothing on the page, running, unfocused, with the keys dialog open and ended", async (t) => {
  for (const [width, height] of EVERY_SIZE) {
    await t.test(`${width}x${height}`, async (t) => {
      const page = await openSized(t, { width, height });
      if (!page) return;
      assert.deepEqual(await axeViolations(page), [], `running at ${width}x${height}`);
      await page.evaluate(() => document.activeElement.blur());
      assert.deepEqual(await axeViolations(page), [], `with the hint at ${width}x${height}`);
      await page.click("#keys");
      await page.waitFor(() => document.getElementById("help").open);
      assert.deepEqual(await axeViolations(page), [], `with the keys dialog at ${width}x${height}`);
      await page.click("#help-close");
      await page.waitFor(() => document.activeElement.id === "screen");
      await page.press(["Escape"]);
      await waitForState(page, "ended");
      assert.deepEqual(await axeViolations(page), [], `ended at ${width}x${height}`);
      await page.close();
    });
  }
});

// Every control the Tab key reaches, in order, from the picture: each at
// least 24 CSS px each way, with a focus mark of 2 px at least, and all of
// it (mark included) in view and on top.
async function tabThrough(page) {
  const seen = [];
  for (let i = 0; i < 30; i++) {
    const at = await page.evaluate(() => {
      const e = document.activeElement;
      if (!e || e === document.body) return null;
      const r = e.getBoundingClientRect();
      const style = getComputedStyle(e);
      const mark = style.outlineStyle !== "none" ? parseFloat(style.outlineWidth) : 0;
      const out = mark + Math.max(0, parseFloat(style.outlineOffset) || 0);
      const top = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
      // Nothing around it that hides what overflows cuts its mark off.
      let clear = true;
      for (let a = e.parentElement; a; a = a.parentElement) {
        if (getComputedStyle(a).overflow === "visible") continue;
        const q = a.getBoundingClientRect();
        clear &&= r.left - out >= q.left && r.top - out >= q.top && r.right + out <= q.right && r.bottom + out <= q.bottom;
      }
      return { name: e.id || e.textContent.trim(), w: r.width, h: r.height, mark, clear,
        inView: r.left - out >= 0 && r.top - out >= 0 && r.right + out <= innerWidth && r.bottom + out <= innerHeight,
        onTop: e.contains(top) };
    });
    if (!at || seen.some((s) => s.name === at.name)) break;
    seen.push(at);
    await page.press(["Tab"]);
  }
  return seen;
}

check("every target is 24 CSS px at least, and each control the Tab key reaches shows its focus, in view and uncovered", async (t) => {
  for (const [width, height] of EVERY_SIZE) {
    await t.test(`${width}x${height}`, async (t) => {
      const page = await openSized(t, { width, height });
      if (!page) return;
      const targets = await page.$$eval("button, [tabindex]", (all) => all.filter((e) => e.checkVisibility()).map((e) => {
        const r = e.getBoundingClientRect();
        return { name: e.id || e.textContent.trim(), w: r.width, h: r.height };
      }));
      for (const b of targets) assert.ok(b.w >= 24 && b.h >= 24, `${b.name} is ${b.w}x${b.h}`);
      if (!(await page.evaluate(() => document.hasFocus()))) {
        cannot(t, "the focus marks", "its window does not have the system's focus");
        return page.close();
      }
      const reached = await tabThrough(page);
      assert.equal(reached[0]?.name, "screen", "the picture has the focus first");
      assert.ok(reached.length >= (engine === "webkit" ? 1 : 8), `the Tab key reaches ${reached.map((r) => r.name).join(", ")}`);
      for (const r of reached) {
        assert.ok(r.mark >= 2, `${r.name} shows its focus`);
        assert.ok(r.inView && r.onTop && r.clear, `${r.name} with its focus mark is in view and uncovered: ${JSON.stringify(r)}`);
      }
      await page.close();
    });
  }
});

// Ways to close the keys dialog from the keyboard or the mouse.
const CLOSE_HELP = [
  ["Esc", (page) => page.press(["Escape"])],
  ["Enter", (page) => page.press(["Enter"])],
  ["its button", (page) => page.click("#help-close")],
];

check("the keys dialog says every key in Russian, closes with Esc, Enter or its button, and gives the picture its keys back", async (t) => {
  for (const [name, close] of CLOSE_HELP) {
    await t.test(name, async () => {
      const page = await openPage();
      await page.click("#keys");
      await page.waitFor(() => document.getElementById("help").open);
      const text = await page.$eval("#help", (e) => e.innerText);
      for (const key of ["Home", "End", "←", "→", "↑", "↓", "Esc", "Alt+Enter", "Ctrl+Break"]) assert.ok(text.includes(key), `${key} in ${text}`);
      assert.match(text, /амплитуда/);
      assert.match(text, /частота/);
      assert.match(text, /фаза/);
      assert.match(text, /выход/);
      await close(page);
      await page.waitFor(() => !document.getElementById("help").open);
      await sleep(200);
      assert.equal(await state(page), "running", `${name} closed the dialog and went no further`);
      await assertFrameAfter(page, [], `the frame after ${name} closed the dialog`);
      assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
      await sendKeys(page, ["Home"]);
      await assertFrameAfter(page, ["Home"], `a key after the dialog closed with ${name}`);
      await page.close();
    });
  }
});

// ---- Saving the picture, and links to a figure.

check("the saved picture is the frame, pixel for pixel, named by its settings", async () => {
  const page = await openPage();
  // The download's name and bytes, as the browser would save them.
  await page.evaluate(() => {
    HTMLAnchorElement.prototype.click = function () {
      const name = this.download;
      fetch(this.href).then((r) => r.arrayBuffer()).then((b) => {
        let s = "";
        const bytes = new Uint8Array(b);
        for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
        window.__saved = { name, data: btoa(s) };
      });
    };
  });
  const keys = ["ArrowLeft", "ArrowUp", "ArrowUp", "ArrowUp", "Home", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown"];
  await sendKeys(page, keys);
  await page.click("#save");
  await page.waitFor(() => window.__saved !== undefined);
  const saved = await page.evaluate(() => window.__saved);
  assert.equal(saved.name, "xyscope-110-2-11.png");
  const png = PNG.sync.read(Buffer.from(saved.data, "base64"));
  assert.deepEqual([png.width, png.height], [640, 480]);
  assert.ok(Buffer.compare(png.data, await canvasPixels(page)) === 0, "the saved picture is the canvas");
  assertFigure(png.data, settingsAfter(keys), "the saved picture", expectedFrame(keys));
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen", "the canvas keeps the keys");
  await page.close();
});

// Opens the page at the address with this fragment; resolves once the
// frame of its keys is on the canvas.
async function openAt(fragment, keys) {
  const page = await openPage({ wait: false });
  await page.goto(pagePath, { fragment });
  await waitForFrame(page, keys && keys.length ? 2 : 1);
  return page;
}

const LINKS = [
  ["a figure eight", { amplitude: 100, multiplier: 2, phase: 3 }],
  ["a negative amplitude and multiplier", { amplitude: -10, multiplier: -1, phase: 0 }],
  ["an amplitude wrapped past 32767", { amplitude: -32666, multiplier: 1, phase: 0 }],
  ["the largest even amplitude, reached by wrapping", { amplitude: 32766, multiplier: 1, phase: 0 }],
  ["the lowest multiplier", { amplitude: 100, multiplier: -32768, phase: 1 }],
  ...Array.from({ length: 12 }, (_, p) => [`phase ${p}`, { amplitude: 100 - 10 * p, multiplier: 1 + (p % 3), phase: p }]),
];

check("an address with #y=amplitude,multiplier,phase shows that figure, reached by the fewest keys", async (t) => {
  for (const [name, settings] of LINKS) {
    await t.test(name, async () => {
      const keys = fewestKeys(settings);
      const fragment = `#y=${settings.amplitude},${settings.multiplier},${settings.phase}`;
      const page = await openAt(fragment, keys);
      assertFigure(await canvasPixels(page), settings, fragment, expectedFrame(keys));
      assert.deepEqual((await page.$$eval("#labels p", (ps) => ps.map((p) => p.textContent))), labelLines(settings));
      assert.equal(await keydowns(page), keys.length, "the fewest keys");
      assert.equal(await page.$eval("#note", (e) => e.textContent), "");
      await page.close();
    });
  }
});

const BAD_LINKS = ["#y=100,1,12", "#y=101,1,0", "#y=100,1", "#y=abc", "#y=40000,1,0", "#y=100,40000,0", "#y=100,1,-1", "#y=1e2,1,0", "#y=100,1,0,5",
  // Not percent-encoding at all: a stray %, one at the end, a cut-off character.
  "#%", "#y=100,2,3%", "#%E0%A4%A"];

check("an address whose figure cannot be read or reached shows the default frame and says so", async (t) => {
  for (const fragment of BAD_LINKS) {
    await t.test(fragment, async () => {
      const page = await openAt(fragment, []);
      await sleep(200);
      assertFigure(await canvasPixels(page), {}, fragment, expectedFrame([]));
      assert.equal(await keydowns(page), 0);
      const note = await page.$eval("#note", (e) => ({ text: e.textContent, visible: getComputedStyle(e).visibility }));
      assert.match(note.text, /не удалось прочитать/);
      assert.equal(note.visible, "visible");
      assert.equal(await state(page), "running");
      await page.close();
    });
  }
  await t.test("#y=10% set while the page runs", async () => {
    const page = await openPage();
    await page.evaluate(() => { location.hash = "#y=10%"; });
    await page.waitFor(() => document.getElementById("note").textContent !== "" || document.body.dataset.state !== "running");
    assert.equal(await state(page), "running");
    assert.match(await page.$eval("#note", (e) => e.textContent), /«#y=10%» не удалось прочитать/);
    assertFigure(await canvasPixels(page), {}, "#y=10%", expectedFrame([]));
    // The page goes on: a good link after it is followed.
    await page.evaluate(() => { location.hash = "#y=100,2,0"; });
    await waitForFrame(page);
    await assertFrameAfter(page, ["ArrowLeft"], "#y=100,2,0 after it");
    await page.close();
  });
});

check("the restart button starts from the defaults, with the link's fragment cleared", async () => {
  const page = await openAt("#y=100,2,3", fewestKeys({ amplitude: 100, multiplier: 2, phase: 3 }));
  await page.press(["Escape"]);
  await waitForState(page, "ended");
  await page.click("#restart");
  await waitForState(page, "running");
  await sleep(200);
  assert.equal(await page.evaluate(() => location.hash), "");
  assertFigure(await canvasPixels(page), {}, "after «Запустить снова»", expectedFrame([]));
  assert.deepEqual(await page.$$eval("#labels p", (ps) => ps.map((p) => p.textContent)), labelLines());
  await page.close();
});

// Every line of the note is in view, inside the panel and uncovered.
async function assertNoteWhole(page, what) {
  const lines = await page.$eval("#note", (note) => {
    const panel = note.closest("#panel").getBoundingClientRect();
    const range = document.createRange();
    range.selectNodeContents(note);
    return [...range.getClientRects()].filter((q) => q.width > 0).map((q) => {
      const top = document.elementFromPoint(q.x + q.width / 2, q.y + q.height / 2);
      return { r: [q.left, q.top, q.right, q.bottom], inside: q.left >= panel.left - 0.5 && q.right <= panel.right + 0.5 &&
        q.top >= panel.top - 0.5 && q.bottom <= panel.bottom + 0.5 && q.bottom <= innerHeight, onTop: note.contains(top) };
    });
  });
  assert.ok(lines.length > 0, `${what}: the note shows`);
  for (const line of lines) assert.ok(line.inside && line.onTop, `${what}: a line of the note at ${line.r} is cut or covered`);
}

check("long notes wrap, and every line of them is seen", async (t) => {
  for (const [width, height] of [[1000, 700], [568, 320], [390, 844]]) {
    await t.test(`#y=abc at ${width}x${height}`, async (t) => {
      const page = await openSized(t, { width, height });
      if (!page) return;
      await page.goto(pagePath, { fragment: "#y=abc" });
      await page.waitFor(() => document.getElementById("note").textContent !== "");
      await assertNoteWhole(page, `#y=abc at ${width}x${height}`);
      await page.close();
    });
  }
  const page = await openPage({ width: 1000, height: 700 });
  await sendKeys(page, [...Array(20).fill("End"), "ArrowRight", "ArrowRight"]);
  await page.click("#link");
  await page.waitFor(() => document.getElementById("note").textContent !== "");
  assert.match(await page.$eval("#note", (e) => e.textContent), /#y=-100,-1,0\b/);
  await assertNoteWhole(page, "the link's note");
  await page.close();
});

check("the link button puts the figure in the address, and the address opens to the same frame", async () => {
  const page = await openPage();
  const keys = [...Array(13).fill("End"), "ArrowLeft", "ArrowLeft", "ArrowDown"];
  await sendKeys(page, keys);
  await page.click("#link");
  await page.waitFor(() => document.getElementById("note").textContent !== "");
  const address = await page.evaluate(() => location.href);
  assert.ok(address.endsWith("#y=-30,3,11"), address);
  assert.match(await page.$eval("#note", (e) => e.textContent), /#y=-30,3,11/);
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
  const frame = await canvasPixels(page);
  await page.close();
  assertFigure(frame, settingsAfter(keys), "the frame the link was made from", expectedFrame(keys));
  const again = await openAt("#y=-30,3,11", fewestKeys(settingsAfter(keys)));
  const reopened = await canvasPixels(again);
  const seen = await again.evaluate(() => ({ frames: window.__probe.presents.length, keys: window.__probe.keys.length, hash: location.hash }));
  await again.close();
  // Each against the formulas first, so that a failure says which page is off.
  assertFigure(reopened, settingsAfter(keys), `the frame the address opens to (${JSON.stringify(seen)})`, expectedFrame(keys));
  assertSameFrame(reopened, frame, "the address opens to the same frame");
});

// ---- A link from a file: the page saved with its figure.

// The elements a page's text holds of a kind (script, style), as they are written.
const elementsOf = (html, tag) => [...html.matchAll(new RegExp(`<${tag}\\b[^>]*>([\\s\\S]*?)</${tag}>`, "g"))].map((m) => m[0]);

const roomTag = (html) => html.match(/<main id="room"[^>]*>/)?.[0] ?? "no room";

check("from a file, the link's note says so, and the page saved with its figure opens on that frame anywhere", async (t) => {
  const page = await openPage();
  // The download's name and text, as the browser would save them.
  await page.evaluate(() => {
    HTMLAnchorElement.prototype.click = function () {
      const name = this.download;
      fetch(this.href).then((r) => r.text()).then((text) => { window.__saved = { name, text }; });
    };
  });
  const keys = [...Array(3).fill("End"), "ArrowLeft", "ArrowUp", "ArrowUp", "ArrowUp"];
  await sendKeys(page, keys);
  const settings = settingsAfter(keys);
  assert.equal(await page.evaluate(() => document.getElementById("save-page").checkVisibility()), false, "offered with the link");
  await page.click("#link");
  await page.waitFor(() => document.getElementById("note").textContent !== "");
  assert.match(await page.$eval("#note", (e) => e.textContent), /#y=70,2,3.*из файла.*только на этом компьютере.*«Сохранить страницу с этим рисунком»/s);
  await page.click("#save-page");
  await page.waitFor(() => window.__saved !== undefined);
  const saved = await page.evaluate(() => window.__saved);
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen", "the canvas keeps the keys");
  await page.close();
  assert.equal(saved.name, "xyscope-70-2-3.html");
  // The page's own scripts, module and style, as they were written, and
  // the figure in its markup.
  const own = readFileSync(pagePath, "utf8");
  for (const tag of ["script", "style"]) {
    const [mine, theirs] = [elementsOf(saved.text, tag), elementsOf(own, tag)];
    assert.equal(mine.length, theirs.length, `as many ${tag} elements`);
    mine.forEach((e, i) => assert.ok(e === theirs[i], `${tag} ${i} is the page's own`));
  }
  assert.match(roomTag(saved.text), /^<main id="room" data-figure="y=70,2,3" hidden(="")?>$/);
  assert.doesNotMatch(saved.text, /<body[^>]*data-state/, "saved as it came, before the script ran");
  // Opened from another folder, with no fragment: the figure's exact frame.
  const elsewhere = join(run.tmp, "elsewhere");
  mkdirSync(elsewhere, { recursive: true });
  const copy = join(elsewhere, saved.name);
  writeFileSync(copy, saved.text);
  const opened = await run.session.open(copy, {});
  await waitForFrame(opened, 2);
  assertFigure(await canvasPixels(opened), settings, "the saved page", expectedFrame(fewestKeys(settings)));
  assert.equal(await opened.$eval("#note", (e) => e.textContent), "");
  // Its own link and saved page are of the figure shown, not of its start.
  await sendKeys(opened, ["Home"]);
  await opened.evaluate(() => {
    HTMLAnchorElement.prototype.click = function () {
      const name = this.download;
      fetch(this.href).then((r) => r.text()).then((text) => { window.__saved = { name, text }; });
    };
  });
  await opened.click("#link");
  await opened.waitFor(() => !document.getElementById("save-page").hidden);
  await opened.click("#save-page");
  await opened.waitFor(() => window.__saved !== undefined);
  const again = await opened.evaluate(() => window.__saved);
  assert.equal(again.name, "xyscope-80-2-3.html");
  assert.match(roomTag(again.text), /^<main id="room" data-figure="y=80,2,3" hidden(="")?>$/, "one figure in its markup");
  await opened.close();
});

// ---- Printing.

// The page printed to a PDF by the browser, in the test's folder.
let printed = 0;
async function printToPdf(page) {
  const path = join(run.tmp, `printed-${printed++}.pdf`);
  writeFileSync(path, await page.raw.pdf({ format: "A4" }));
  return path;
}
const poppler = (command, ...args) => execFileSync(command, args, { encoding: "utf8" });

check("printing gives one A4 page with the frame pixel for pixel, its lines, settings and link as text, and no buttons or focus mark", async (t) => {
  if (!run.session.can.print) return cannot(t, "printing", "its automation cannot print to PDF");
  const page = await openPage({ width: 1000, height: 700 });
  const keys = ["ArrowLeft", "ArrowUp", "ArrowUp", "ArrowUp", "End", "End"];
  await sendKeys(page, keys);
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen", "printed with the focus on the picture");
  const pdf = await printToPdf(page);
  await page.close();
  const info = poppler("pdfinfo", pdf);
  assert.match(info, /^Pages:\s+1$/m);
  assert.match(info, /^Page size:\s+59[56](\.\d+)? x 84[12](\.\d+)? pts/m, "A4");
  // The picture is in it as an image of the frame, whole.
  poppler("pdfimages", "-png", pdf, join(run.tmp, "printed"));
  const images = readdirSync(run.tmp).filter((f) => /^printed-\d+\.png$/.test(f)).map((f) => PNG.sync.read(readFileSync(join(run.tmp, f))));
  const frame = images.find((png) => png.width === 640 && png.height === 480);
  assert.ok(frame, `an image of 640x480 among ${images.map((png) => `${png.width}x${png.height}`).join(", ")}`);
  assertFigure(frame.data, settingsAfter(keys), "the printed picture", expectedFrame(keys));
  const text = poppler("pdftotext", "-layout", pdf, "-").normalize("NFKC");
  for (const line of labelLines(settingsAfter(keys))) assert.ok(text.includes(line), `${line} in ${text}`);
  assert.match(text, /амплитуда 80, множитель частоты 2, фаза 3/);
  // Printed from a file, the page that opens on the figure is named.
  assert.match(text, /xyscope-80-2-3\.html/);
  for (const button of ["Выход", "Клавиши", "Сохранить рисунок", "Во весь экран", "Амплитуда +"]) assert.ok(!text.includes(button), `no ${button}`);
  // No focus mark: nothing of its yellow on the page.
  poppler("pdftoppm", "-png", "-r", "72", "-singlefile", pdf, join(run.tmp, "printed-page"));
  const shot = PNG.sync.read(readFileSync(join(run.tmp, "printed-page.png")));
  let yellow = 0;
  for (let i = 0; i < shot.data.length; i += 4) if (shot.data[i] > 200 && shot.data[i + 1] > 200 && shot.data[i + 2] < 140) yellow++;
  assert.equal(yellow, 0, "yellow pixels of a focus mark on the printed page");
});

// ---- Served over http.

// Serves the page at / with the headers given, and nothing else; counts
// every request.
async function serve(headers = {}) {
  const html = readFileSync(shippedPath);
  const requests = [];
  const server = createServer((req, res) => {
    requests.push(req.url);
    if (req.url === "/" || req.url.startsWith("/#")) {
      res.writeHead(200, { "Content-Type": "text/html; charset=utf-8", ...headers });
      res.end(html);
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const close = () => {
    const closed = new Promise((r) => server.close(r));
    server.closeAllConnections();
    return closed;
  };
  return { url: `http://127.0.0.1:${server.address().port}/`, requests, close };
}

// Opens the served page; where the engine's automation reports them, the
// errors its console shows are gathered.
async function openServed(server) {
  const page = await openPage({ wait: false });
  const errors = [];
  const raw = page.raw;
  if (raw && typeof raw.on === "function") {
    raw.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
    raw.on("pageerror", (e) => errors.push(String(e)));
    raw.on("requestfailed", (r) => errors.push(`failed: ${r.url()}`));
  }
  await page.goto(server.url);
  return { page, errors, console: Boolean(raw && typeof raw.on === "function") };
}

// The policy docs/web.md gives for serving the page.
const PAGE_POLICY = readFileSync(new URL("../../docs/web.md", import.meta.url), "utf8").match(/Content-Security-Policy: ([^\n`]+)/)[1];

check("served over http, the page asks for nothing more and logs no error", async () => {
  for (const headers of [{}, { "Content-Security-Policy": PAGE_POLICY }]) {
    const server = await serve(headers);
    const { page, errors } = await openServed(server);
    await page.waitFor(() => document.body.dataset.state === "running");
    await page.press(["ArrowLeft"]);
    await page.waitFor(() => document.getElementById("labels").textContent.includes("2f+"));
    await sleep(500);
    assert.deepEqual(server.requests, ["/"], `with ${JSON.stringify(headers)}`);
    assert.deepEqual(errors, [], `with ${JSON.stringify(headers)}`);
    // Served, the link is the address as it is, with nothing to save.
    await page.click("#link");
    await page.waitFor(() => document.getElementById("note").textContent !== "");
    assert.match(await page.$eval("#note", (e) => e.textContent), new RegExp(`${server.url}#y=100,2,0$`));
    assert.equal(await page.evaluate(() => document.getElementById("save-page").checkVisibility()), false);
    const icon = await page.$eval('link[rel="icon"]', (l) => l.href);
    assert.match(icon, /^data:image\/png;base64,/);
    await page.close();
    await server.close();
  }
});

const STRICT = [
  ["default-src 'self'", "nothing inline runs, not even the style"],
  ["default-src 'self'; script-src 'unsafe-inline'; style-src 'unsafe-inline'", "the script runs, but not WebAssembly"],
  ["default-src 'self'; style-src 'unsafe-inline'", "the style applies, but no script runs"],
];

check("under a content policy that forbids what it needs, the page says it cannot start", async (t) => {
  for (const [policy, what] of STRICT) {
    await t.test(`${policy}: ${what}`, async () => {
      const server = await serve({ "Content-Security-Policy": policy });
      const { page } = await openServed(server);
      await page.waitFor(() => document.body.innerText.includes("Этот браузер не может выполнить WebAssembly"), undefined, 5000);
      const text = await page.text();
      assert.match(text, /This browser cannot run WebAssembly/);
      assert.match(text, /Content-Security-Policy/);
      assert.doesNotMatch(text, /Амплитуда/, "no buttons for a program that cannot run");
      await page.close();
      await server.close();
    });
  }
});

checkedAll();
