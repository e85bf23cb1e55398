// Tests of xyscope.html in one browser engine, opened from disk as a user
// would, with real key events; steps.mjs has the command line.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import {
  assertSameFrame, bodyState, canvasPixels, check, checkedAll, engine, expectedFrame, goldenFrame, HOMEPAGE, launch, openPage, openPageIn,
  pagePath, PNG, presentCount, run, sendKeys, shippedPath, sleep, waitForEnd, waitForFrame,
} from "./steps.mjs";

const FAREWELL = [
  "Эту и множество других программ с исходниками, а также курсовые и лабораторные",
  `работы Вы найдёте на сайте ${HOMEPAGE}`,
];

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
  ["letters, a keypad digit and F1, which change nothing", ["G", "P", "H", "NumLock+Numpad8", "F1", "PageUp", "Delete"]],
  ["the keypad with NumLock off, as the grey keys", ["Numpad8", "Numpad4", "Numpad7", "Numpad1"]],
];

// The golden frames in turn, on one page; the keys between them lead back
// to the defaults.
const GOLDEN_CASES = [
  ["no-keys", []],
  ["Left", ["ArrowLeft"]],
  ["Left_Up_Up_Up", ["ArrowUp", "ArrowUp", "ArrowUp"]],
  ["no-keys", ["ArrowDown", "ArrowDown", "ArrowDown", "ArrowRight"]],
  ["Home-x10", Array(10).fill("Home")],
  ["Home-x3277", [...Array(10).fill("End"), ...Array(3277).fill("Home")]],
];

check("canvas frames equal the golden frames, one after another", async (t) => {
  const page = await openPage();
  for (const [name, keys] of GOLDEN_CASES) {
    await t.test(name, async () => {
      await sendKeys(page, keys);
      assertSameFrame(await canvasPixels(page), goldenFrame(name), `the golden frame ${name}`);
    });
  }
  await page.close();
});

check("canvas frames equal the formulas' for each key sequence", async (t) => {
  const page = await openPage();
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
  const page = await openPage();
  const keys = mixedKeys(2000);
  await sendKeys(page, keys);
  assertSameFrame(await canvasPixels(page), expectedFrame(keys), "after the burst");
  await page.close();
});

check("keys that arrive together are all handled, and only the last frame is presented", async () => {
  const page = await openPage();
  const keys = [...Array(30).fill("Home"), ...Array(7).fill("ArrowLeft"), ...Array(5).fill("ArrowDown")];
  const before = await presentCount(page);
  // Dispatched in one task, so that all of them wait in the queue before
  // the program reads the first.
  await page.evaluate((codes) => {
    const canvas = document.getElementById("screen");
    for (const code of codes) canvas.dispatchEvent(new KeyboardEvent("keydown", { code, key: code, bubbles: true }));
  }, keys);
  await waitForFrame(page);
  await sleep(200);
  assert.equal(await presentCount(page), before + 1, "one frame for the whole queue");
  assertSameFrame(await canvasPixels(page), expectedFrame(keys), "after the queue");
  await page.close();
});

check("Esc shows both farewell lines and code 0, and restart gives the default frame", async () => {
  const page = await openPage();
  await sendKeys(page, ["Home", "ArrowLeft"]);
  await page.press(["Escape"]);
  await waitForEnd(page);
  const ended = await bodyState(page);
  assert.deepEqual(ended.lines, FAREWELL);
  assert.equal(ended.code, "0");
  assert.match(ended.status, /\(код 0\)/);
  assert.equal(ended.canvasShown, false, "the screen is closed");
  // Keys after the end go nowhere; the restart button has the focus.
  assert.equal(await page.evaluate(() => document.activeElement.id), "restart");
  await page.press(["Enter"]);
  await page.waitFor(() => document.body.dataset.state === "running" && window.__probe.presents.length >= 4);
  const again = await bodyState(page);
  assert.deepEqual(again.lines, []);
  assert.equal(again.code, null);
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
  assertSameFrame(await canvasPixels(page), expectedFrame([]), "after restart");
  // The restarted program takes keys from its defaults.
  await sendKeys(page, ["ArrowUp"]);
  assertSameFrame(await canvasPixels(page), expectedFrame(["ArrowUp"]), "a key after restart");
  await page.close();
});

check("Ctrl+Pause writes ^C and ends with code 255, leaving the last frame greyed", async () => {
  const page = await openPage();
  await sendKeys(page, ["Home"]);
  await page.press(["Control+Pause"]);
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

check("from its first frame on, the page asks for no animation frame and no timer, idle or after keys", async () => {
  const page = await openPage({ wait: false });
  // Polled from here, not by the engine's own waitFor, which may poll by
  // animation frames that the probes would count as the page's.
  const since = () => page.evaluate(() => {
    const p = window.__probe;
    const framed = p.presents.length > 0 && p.presents[p.presents.length - 1] >= p.lastKey;
    return { scheduled: p.timers + p.frames - p.scheduledBeforeFrame, presents: p.presents.length, framed };
  });
  const until = async (what, ok) => {
    for (const end = Date.now() + 20000; !ok(await since());) {
      if (Date.now() > end) assert.fail(`no ${what} after 20 s`);
      await sleep(50);
    }
  };
  await until("first frame", (s) => s.presents > 0);
  await sleep(3000);
  assert.deepEqual(await since(), { scheduled: 0, presents: 1, framed: true }, "from the first frame until the first key");
  const keys = ["ArrowLeft", "ArrowUp"];
  await page.press(keys);
  await until("frame after the keys", (s) => s.framed && s.presents > 1);
  await sleep(3000);
  assert.equal((await since()).scheduled, 0, "after the keys");
  // And it still answers at once.
  await sendKeys(page, ["Home"]);
  assertSameFrame(await canvasPixels(page), expectedFrame([...keys, "Home"]), "after idling");
  await page.close();
});

check("a key whose name is not ASCII, or longer than its field, reaches the program by its code", async () => {
  const page = await openPage();
  // Dispatched by the page's script, as its buttons do; a Cyrillic name in
  // 2-byte characters is cut at the field's end, a long ASCII one too.
  await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    for (const [code, key] of [["Home", "Ё".repeat(100)], ["ArrowLeft", "x".repeat(100)], ["KeyZ", "я"]]) {
      canvas.dispatchEvent(new KeyboardEvent("keydown", { code, key, bubbles: true, cancelable: true }));
    }
  });
  await waitForFrame(page);
  // Then a key from the keyboard, after them.
  await sendKeys(page, ["ArrowUp"]);
  assertSameFrame(await canvasPixels(page), expectedFrame(["Home", "ArrowLeft", "ArrowUp"]), "after the keys");
  await page.close();
});

check("arrow keys, Page Down, End and Space do not scroll the page", async () => {
  const page = await openPage({ width: 800, height: 600 });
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

check("with Shift held, the arrows, Home and End do what they do alone, and scroll nothing", async () => {
  const page = await openPage({ width: 800, height: 600 });
  await page.evaluate(() => {
    document.body.style.minHeight = "4000px";
    document.body.style.minWidth = "4000px";
  });
  // Each of the six, ending away from the defaults: amplitude 110,
  // multiplier 3, phase 1.
  const keys = ["Home", "Home", "ArrowLeft", "ArrowUp", "ArrowUp", "End", "ArrowDown", "ArrowLeft", "ArrowRight", "ArrowLeft"];
  await sendKeys(page, keys.map((key) => `Shift+${key}`));
  assert.deepEqual(await page.evaluate(() => [window.scrollX, window.scrollY]), [0, 0]);
  assert.equal(await page.evaluate(() => String(window.getSelection())), "", "nothing is selected");
  assertSameFrame(await canvasPixels(page), expectedFrame(keys), "the shifted keys as the keys alone");
  await page.close();
});

check("the canvas has the keys on load, and only while it has the focus", async () => {
  const page = await openPage();
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
  await page.evaluate(() => document.activeElement.blur());
  assert.equal(await page.evaluate(() => document.getElementById("hint").hidden), false, "the hint shows");
  const presents = await presentCount(page);
  await page.press(["Home"]);
  await sleep(300);
  assert.equal(await presentCount(page), presents, "no frame for a key elsewhere");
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
    await t.test(`${width}x${height} at ${scale} device pixels per CSS pixel`, async (t) => {
      const page = await openPageIn(t, { width, height, scale });
      if (!page) return;
      await sendKeys(page, ["ArrowLeft", "ArrowUp"]);
      const box = await page.evaluate(() => {
        const r = document.getElementById("screen").getBoundingClientRect();
        const room = document.getElementById("picture").getBoundingClientRect();
        const panel = document.getElementById("panel").getBoundingClientRect();
        return { x: r.x, y: r.y, w: r.width, h: r.height, roomW: room.width, roomH: room.height,
          panelRight: panel.right, panelBottom: panel.bottom, ratio: window.devicePixelRatio, inner: [window.innerWidth, window.innerHeight] };
      });
      assert.deepEqual([box.ratio, ...box.inner], [scale, width, height], "the window asked for");
      assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.w <= width && box.y + box.h <= height, "the frame fits the window");
      assert.ok(box.panelRight <= width + 0.5 && box.panelBottom <= height + 0.5, "the buttons fit the window");
      // The room less the focus outline's margin, and the size that fits it:
      // a whole factor where that fills 90% of it, else the fitting size.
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
      const shot = PNG.sync.read(await page.screenshot());
      assert.equal(shot.width, Math.round(width * scale), "the screenshot has device pixels");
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
  const page = await openPage({ without: "2d", wait: false });
  await waitForEnd(page);
  const ended = await bodyState(page);
  assert.deepEqual(ended.lines, ["BGI Error: Graphics not initialized (use InitGraph)", "xyscope: the page has no canvas to draw on"]);
  assert.equal(ended.code, "1");
  assert.equal(ended.canvasShown, false);
  await page.close();
});

check("without WebAssembly the page says so in Russian and English", async () => {
  const page = await openPage({ without: "webassembly", wait: false });
  await page.waitFor(() => document.body.dataset.state !== "loading");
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
  // A browser of its own, started with scripts off for every page; the
  // automation reads the text, as no script of the page can run.
  const session = await launch(engine, { javascript: false });
  try {
    const page = await openPage({ session, wait: false });
    const text = await page.text();
    assert.match(text, /нужен JavaScript/);
    assert.match(text, /xyscope needs JavaScript/);
    assert.doesNotMatch(text, /Home\/End/, "no key line for a program that cannot run");
    await page.close();
  } finally {
    await session.close();
  }
});

check("the page that ships carries no probes, and is the test page without them", async () => {
  const shipped = readFileSync(shippedPath, "utf8");
  const probed = readFileSync(pagePath, "utf8");
  assert.doesNotMatch(shipped, /__probe|without=/);
  const probes = readFileSync(new URL("./probes.js", import.meta.url), "utf8");
  const probesElement = `${probes}\n</script>\n<script>\n`;
  assert.ok(probed.includes(probesElement), "the test page runs the probes first, in a script element of their own");
  assert.equal(probed.replace(probesElement, ""), shipped, "apart from the probes the two pages are the same");
  // Opened in the engine, it starts and leaves nothing of the probes behind.
  const page = await run.session.open(shippedPath);
  await page.waitFor(() => document.body.dataset.state === "running" && document.activeElement.id === "screen");
  assert.equal(await page.evaluate(() => typeof window.__probe), "undefined");
  await page.close();
});

checkedAll();
