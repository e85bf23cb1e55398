// Tests of the page's sound in one browser engine: the page's own sound
// graph (sound.js) rendered offline against the two signals' formulas,
// computed here, and the «Звук» button on the running page. steps.mjs has
// the command line.
import assert from "node:assert/strict";
import { cannot, check, checkedAll, openPage, sendKeys, sleep } from "./steps.mjs";
import { settingsAfter } from "./frames.mjs";

// The page's graph runs at 96 kHz (sound.js says why); checked below.
const RATE = 96000;
const F = 220;
const PI6 = Math.PI / 6;
// Half a second after the fades (15 ms) are over: f and every |m| f fall
// on whole bins, 2 Hz apart.
const SKIP = 0.05;
const SECONDS = 0.5;

// Settings (amplitude, multiplier, phase), each reached from the one
// before it, as a key would; `silent` is a word of the page's note, or null.
const CASES = [
  ["the default ring", [100, 1, 0], null],
  ["a figure eight, an octave", [100, 2, 3], null],
  ["a fifth, smaller", [70, 3, 5], null],
  ["m = 0, a constant", [100, 0, 2], "постоянен"],
  ["a negative m", [100, -2, 2], null],
  ["a negative A", [-50, 3, 11], null],
  ["A = 0, a flat line", [0, 1, 0], "амплитуде 0"],
  ["an amplitude past the clip", [150, 2, 0], null],
  ["an amplitude wrapped to -32666, clipped and inverted", [-32666, 1, 4], null],
  ["m = 90, 19800 Hz, still heard", [100, 90, 1], null],
  ["m = 91, 20020 Hz, above the audible range", [100, 91, 0], "20 кГц"],
  ["m = -110, 24200 Hz, above the audible range too", [100, -110, 0], "20 кГц"],
].map(([name, [amplitude, multiplier, phase], silent]) => ({ name, settings: { amplitude, multiplier, phase }, silent }));

// In the page: renders the page's graph offline for each case, after the
// case before it, and hands back both channels as base64 floats.
async function renderInPage(cases, skip, seconds, rate) {
  const base64 = (floats) => {
    const bytes = new Uint8Array(floats.buffer, floats.byteOffset, floats.byteLength);
    let s = "";
    for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return btoa(s);
  };
  const from = Math.round(skip * rate);
  const n = Math.round(seconds * rate);
  const out = [];
  let before = null;
  for (const settings of cases) {
    const context = new OfflineAudioContext(2, from + n, rate);
    const graph = xyscopeSound(context);
    graph.output.connect(context.destination);
    if (before) graph.set(before);
    const why = graph.set(settings);
    const buffer = await context.startRendering();
    out.push({ why, left: base64(buffer.getChannelData(0).slice(from, from + n)),
      right: base64(buffer.getChannelData(1).slice(from, from + n)) });
    before = settings;
  }
  return { out, volume: xyscopeSound.VOLUME, rate: xyscopeSound.RATE,
    // Where a device runs at 48 kHz, past 24 kHz a tone would alias.
    aliasing: xyscopeSound.whySilent({ amplitude: 100, multiplier: 110 }, 48000) };
}

const floats = (text) => {
  const bytes = Buffer.from(text, "base64");
  return new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
};

// The complex amplitude of x's component at hz, [re, im]: for
// a cos(2 pi hz t + phi) that is a e^(i phi), when hz falls on a bin.
function dft(x, hz) {
  let re = 0;
  let im = 0;
  const w = (-2 * Math.PI * hz) / RATE;
  for (let k = 0; k < x.length; k++) {
    re += x[k] * Math.cos(w * k);
    im += x[k] * Math.sin(w * k);
  }
  return { abs: (2 * Math.hypot(re, im)) / x.length, phase: Math.atan2(im, re) };
}
const power = (x) => x.reduce((sum, v) => sum + v * v, 0) / x.length;
const wrapped = (a) => ((((a + Math.PI) % (2 * Math.PI)) + 2 * Math.PI) % (2 * Math.PI)) - Math.PI;
const maxAbs = (x) => x.reduce((m, v) => Math.max(m, Math.abs(v)), 0);

check("the page's sound graph, rendered offline, sounds each setting as its formulas", async (t) => {
  const page = await openPage();
  const { out, volume, rate, aliasing } = await page.evaluate(renderInPage, CASES.map((c) => c.settings), SKIP, SECONDS, RATE);
  assert.equal(rate, RATE);
  assert.match(aliasing, /выше половины частоты дискретизации \(24000 Гц\)/);
  assert.ok(volume > 0.05 && volume <= 0.5, `full scale is a comfortable share of the device's, not all of it (${volume})`);
  for (const [i, { name, settings: { amplitude: a, multiplier: m, phase: p }, silent }] of CASES.entries()) {
    await t.test(name, () => {
      const left = floats(out[i].left);
      const right = floats(out[i].right);
      const from = Math.round(SKIP * RATE);
      // X: all its power at f, a sine (a cosine's phase -pi/2) at full scale.
      const x = dft(left, F);
      assert.ok((x.abs ** 2 / 2) / power(left) > 0.9999, "X is the one tone f");
      assert.ok(Math.abs(x.abs / volume - 1) < 2e-3, `X at full scale (${x.abs / volume})`);
      assert.ok(Math.abs(wrapped(x.phase + Math.PI / 2 - 2 * Math.PI * F * from / RATE)) < 0.01, "X is a sine");
      if (silent) {
        assert.ok(maxAbs(right) < 1e-6, "Y is silent");
        assert.match(out[i].why, new RegExp(silent));
        return;
      }
      assert.equal(out[i].why, "");
      const hz = Math.abs(m) * F;
      const y = dft(right, hz);
      const clipped = Math.abs(a) > 100;
      // Y's power at |m| f: all of it, or clipped the most (a square wave
      // keeps 81% in its first harmonic; an engine's wave table may add
      // a little of its own near 20 kHz, under -25 dB). Within two bins: an engine may
      // step its oscillators' phase a few parts in a million slow or fast,
      // X's and Y's alike, which leaves the figure as it is.
      const near = [-2, -1, 0, 1, 2].reduce((sum, d) => sum + dft(right, hz + d / SECONDS).abs ** 2 / 2, 0);
      assert.ok(near / power(right) > (clipped ? 0.8 : 0.995), `Y is the tone ${hz} Hz (${near / power(right)})`);
      for (const other of [hz / 2, 2 * hz, hz + F]) {
        if (other < RATE / 2) assert.ok(dft(right, other).abs / volume < 0.01, `and nothing at ${other} Hz`);
      }
      // Y's phase against X's sine, |m| times X's own taken away: p pi/6,
      // backwards for a negative m, turned by pi for a negative A. (So a
      // step of the engine's phase that is a little off, the same for X
      // and Y, leaves it as it is, as it leaves the figure.)
      const expected = Math.sign(m) * p * PI6 + (a < 0 ? Math.PI : 0);
      const against = wrapped(y.phase - Math.abs(m) * (x.phase + Math.PI / 2));
      assert.ok(Math.abs(wrapped(against - expected)) < 0.01, `Y's phase ${against} against ${expected}`);
      // The channels' ratio: A/100 up to the clip, full scale past it.
      if (clipped) assert.ok(Math.abs(maxAbs(right) / volume - 1) < 1e-3, "Y clipped at full scale");
      else {
        // To half a percent: Firefox's wave table gives 19.8 kHz 0.2% soft.
        const ratio = Math.sqrt(near * 2) / x.abs;
        assert.ok(Math.abs(ratio - Math.abs(a) / 100) < 5e-3, `the ratio ${ratio} is A/100`);
      }
      // Each sample pair, 100 pixels to full scale about the centre, within
      // a pixel of the figure's curve (clipped at the screen's 100
      // pixels), sought near the pair's own moment.
      const curve = (angle) => [100 * Math.sin(angle), Math.max(-100, Math.min(100, a * Math.cos(m * angle + p * PI6)))];
      let worst = 0;
      for (let k = 0; k < left.length; k++) {
        const px = (100 * left[k]) / volume;
        const py = (100 * right[k]) / volume;
        const off = (angle) => { const [cx, cy] = curve(angle); return Math.hypot(px - cx, py - cy); };
        let best = (2 * Math.PI * F * (from + k)) / RATE;
        for (const step of [5e-4, 2.5e-5]) {
          const centre = best;
          for (let j = -20; j <= 20; j++) if (off(centre + j * step) < off(best)) best = centre + j * step;
        }
        worst = Math.max(worst, off(best));
      }
      // Past 16 kHz, which few in a class hear, Firefox's wave table is
      // coarser than a pixel: 1.2 px at 19.8 kHz.
      const within = hz <= 16000 ? 1 : 1.5;
      assert.ok(worst < within, `every sample pair lies on the curve (the farthest ${worst.toFixed(3)} px)`);
    });
  }
  await page.close();
});

// The page's audio contexts (the probes count them) and the button.
const soundState = (page) => page.evaluate(() => ({
  pressed: document.getElementById("sound").getAttribute("aria-pressed"),
  hidden: document.getElementById("sound").hidden,
  contexts: window.__probe.audio.map((c) => c.state),
  timers: window.__probe.timers,
  frames: window.__probe.frames,
}));

// Waits until every context the page made is in `state`.
async function contextsAre(page, state) {
  for (const end = Date.now() + 10000; ;) {
    const { contexts } = await soundState(page);
    if (contexts.every((s) => s === state)) return;
    if (Date.now() > end) assert.fail(`the page's audio contexts are ${contexts.join(", ")}, not ${state}`);
    await sleep(50);
  }
}

// In the page: dispatches the keys on the canvas in one task, as the page's
// buttons do.
function pressInPage(codes) {
  const canvas = document.getElementById("screen");
  for (const code of codes) canvas.dispatchEvent(new KeyboardEvent("keydown", { code, key: code, bubbles: true }));
}

// Presses the keys and waits for their frame, asking the page for no
// animation frame (as an engine's own waiting may).
async function press(page, keys) {
  const before = await page.evaluate(() => window.__probe.presents.length);
  await page.evaluate(pressInPage, keys);
  for (const end = Date.now() + 10000; (await page.evaluate(() => window.__probe.presents.length)) === before;) {
    if (Date.now() > end) assert.fail(`no frame after ${keys.join(" ")}`);
    await sleep(20);
  }
}

// Whether this engine's automation runs a real-time audio context at all:
// a headless browser with no sound device may hold it suspended for good.
async function audioRuns(t, page) {
  const state = await page.evaluate(async () => {
    const context = window.__probe.audio.at(-1);
    for (let i = 0; i < 100 && context.state !== "running"; i++) await new Promise((r) => setTimeout(r, 20));
    return context.state;
  });
  if (state === "running") return true;
  cannot(t, "a running audio context", `its automation leaves the page's audio context ${state} (no sound device)`);
  return false;
}

check("the sound button toggles, off by default, and nothing sounds before a gesture", async (t) => {
  const page = await openPage();
  // Keys from the keyboard are gestures too, but no sound was asked for.
  await sendKeys(page, ["ArrowLeft", "ArrowUp"]);
  assert.deepEqual((({ pressed, hidden, contexts }) => ({ pressed, hidden, contexts }))(await soundState(page)),
    { pressed: "false", hidden: false, contexts: [] }, "off, and no audio context made");
  assert.equal(await page.$eval("#sound", (b) => b.textContent.trim()), "Звук");
  await page.click("#sound");
  let state = await soundState(page);
  assert.equal(state.pressed, "true");
  assert.equal(state.contexts.length, 1, "one audio context, made in the click");
  if (!(await audioRuns(t, page))) return;
  // The canvas keeps the keys.
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
  await page.click("#sound");
  state = await soundState(page);
  assert.equal(state.pressed, "false");
  await contextsAre(page, "closed");
  await page.close();
});

check("with the sound off again the page is idle, and while on it asks for no timers or frames", async (t) => {
  const page = await openPage();
  await page.click("#sound");
  if (!(await audioRuns(t, page))) return;
  const on = await soundState(page);
  await press(page, ["ArrowLeft"]);
  await sleep(2000);
  const later = await soundState(page);
  assert.deepEqual([later.timers, later.frames], [on.timers, on.frames], "the sound runs on the audio thread alone");
  await page.click("#sound");
  await contextsAre(page, "closed");
  const off = await soundState(page);
  await sleep(3000);
  const idle = await soundState(page);
  assert.deepEqual(idle, off, "no timers, no animation frames, every audio context closed");
  assert.deepEqual(idle.contexts, ["closed"]);
  // On again: a new context, and the sound of the frame on the screen.
  await page.click("#sound");
  assert.equal((await soundState(page)).contexts.length, 2);
  assert.deepEqual(await page.evaluate(() => {
    const { amplitude, multiplier, phase } = window.__probe.sounds.at(-1).state();
    return { amplitude, multiplier, phase };
  }), settingsAfter(["ArrowLeft"]));
  // Esc ends the program, and the sound with it.
  await page.evaluate(() => document.getElementById("screen").dispatchEvent(
    new KeyboardEvent("keydown", { code: "Escape", key: "Escape", bubbles: true })));
  await page.waitFor(() => document.body.dataset.state === "ended");
  await contextsAre(page, "closed");
  assert.deepEqual(await page.$eval("#sound", (b) => [b.getAttribute("aria-pressed"), b.disabled]), ["false", true]);
  await page.close();
});

check("a key sets the new wave before the next animation frame, and the note says why Y is silent", async (t) => {
  const page = await openPage();
  await page.click("#sound");
  if (!(await audioRuns(t, page))) return;
  await page.addScriptTag({ content: `window.__pressInPage = ${pressInPage};` });
  const sent = [];
  const cases = [
    ["a faster Y", ["ArrowLeft"]],
    ["a phase step", ["ArrowUp"]],
    ["a smaller amplitude", ["End", "End"]],
    ["m = 0", ["ArrowRight", "ArrowRight"]],
    ["a negative m", ["ArrowRight"]],
  ];
  for (const [name, keys] of cases) {
    await t.test(name, async () => {
      sent.push(...keys);
      const expected = settingsAfter(sent);
      // The keys in one task, and the graph read at the next frame.
      const seen = await page.evaluate((codes) => new Promise((resolve) => {
        const reported = window.__probe.settings;
        window.__pressInPage(codes);
        requestAnimationFrame(() => resolve({ state: window.__probe.sounds.at(-1).state(),
          note: document.getElementById("note").textContent, reported: window.__probe.settings - reported }));
      }), keys);
      assert.equal(seen.reported, 1, "the program reported the settings of one frame for the keys");
      const { amplitude, multiplier, phase, harmonic, real, imag, silent } = seen.state;
      assert.deepEqual({ amplitude, multiplier, phase }, expected);
      if (expected.multiplier === 0) {
        assert.match(silent, /постоянен/);
        assert.match(seen.note, /канал Y молчит/);
        assert.deepEqual([real, imag], [0, 0]);
        return;
      }
      assert.equal(seen.note, "");
      assert.equal(harmonic, Math.abs(expected.multiplier));
      // The wave's harmonic: (A/100) cos(phase) and -(A/100) sin(phase).
      const turn = Math.sign(expected.multiplier) * expected.phase * PI6;
      assert.ok(Math.abs(real - (expected.amplitude / 100) * Math.cos(turn)) < 1e-6, `real ${real}`);
      assert.ok(Math.abs(imag + (expected.amplitude / 100) * Math.sin(turn)) < 1e-6, `imag ${imag}`);
    });
  }
  await page.close();
});

checkedAll();
