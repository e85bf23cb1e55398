// The frames the page's tests expect, computed here from the formulas of the
// figure, and the keys that reach a setting: none of it asks the program.
import assert from "node:assert/strict";

export const W = 640;
export const H = 480;
export const GREEN = [0x55, 0xff, 0x55];
const PHASE_UNIT = 0.5235987756;
const SWEEP_END = 6.2831853072;
const LABEL_TOP = 300;
const LABEL_BOTTOM = 318; // one past the second line's last row

const int16 = (v) => ((v << 16) >> 16);

// The 629 dots of the figure for the Y settings, each with the other place
// it may take when its exact offset is a whole number (the last bit of the
// sine decides it then; either is right).
export function dots({ amplitude = 100, multiplier = 1, phase = 0 } = {}) {
  const out = [];
  for (let sweep = 0; sweep <= SWEEP_END; sweep += 0.01) {
    const xv = 100 * Math.sin(sweep);
    const yv = amplitude * Math.cos(multiplier * sweep + phase * PHASE_UNIT);
    const place = (centre, v) => {
      const n = Math.round(v);
      const whole = Math.abs(v - n) < 1e-7 ? [n, n - Math.sign(n)] : [Math.trunc(v)];
      return [...new Set(whole.map((o) => int16(centre + o)))];
    };
    out.push({ xs: place(300, xv), ys: place(150, yv) });
  }
  return out;
}

// Fails unless the RGBA frame is the figure for the settings: black with
// green dots exactly where the formulas put them, outside the label rows;
// inside them, equal to `labels` (a frame whose label rows a person checked,
// or the frame of tests/golden.py) where given.
export function assertFigure(rgba, settings, what, labels = null) {
  const pixels = Buffer.from(rgba);
  const allowed = new Uint8Array(W * H); // 1: may be green, 2: must be green
  for (const d of dots(settings)) {
    const firm = d.xs.length === 1 && d.ys.length === 1;
    for (const x of d.xs) {
      for (const y of d.ys) {
        if (x < 0 || x >= W || y < 0 || y >= H) continue;
        allowed[y * W + x] = Math.max(allowed[y * W + x], firm ? 2 : 1);
      }
    }
  }
  let bad = 0;
  let first = "";
  for (let y = 0; y < H; y++) {
    for (let x = 0; x < W; x++) {
      const i = (y * W + x) * 4;
      const rgb = [pixels[i], pixels[i + 1], pixels[i + 2]];
      const green = rgb[0] === GREEN[0] && rgb[1] === GREEN[1] && rgb[2] === GREEN[2];
      const black = rgb[0] === 0 && rgb[1] === 0 && rgb[2] === 0;
      let ok;
      if (allowed[y * W + x] === 2) ok = green;
      else if (allowed[y * W + x] === 1) ok = green || (y >= LABEL_TOP && y < LABEL_BOTTOM) || black;
      else if (y >= LABEL_TOP && y < LABEL_BOTTOM) ok = !labels || Buffer.from(labels).readUInt32LE(i) === pixels.readUInt32LE(i);
      else ok = black;
      if (!ok) {
        if (!bad) first = `(${x}, ${y}) is ${rgb.join(",")}`;
        bad++;
      }
    }
  }
  assert.equal(bad, 0, `${what}: ${bad} pixels are not the figure for ${JSON.stringify(settings)}; first ${first}`);
}

// The two label lines as the program writes them, in Unicode.
export function labelLines({ amplitude = 100, multiplier = 1, phase = 0 } = {}) {
  return [
    '"Эталонный" сигнал на входе X: 100 SIN(1f+0*PI/12)',
    `Исследуемый сигнал на входе Y: ${amplitude} SIN(${multiplier}f+${phase}*PI/12)`,
  ];
}

// The settings after the keys (DOM key names), from the key table.
export function settingsAfter(keys) {
  let amplitude = 100;
  let multiplier = 1;
  let phase = 0;
  for (const k of keys) {
    if (k === "Home") amplitude = int16(amplitude + 10);
    else if (k === "End") amplitude = int16(amplitude - 10);
    else if (k === "ArrowLeft") multiplier = int16(multiplier + 1);
    else if (k === "ArrowRight") multiplier = int16(multiplier - 1);
    else if (k === "ArrowUp") phase = phase === 11 ? 0 : phase + 1;
    else if (k === "ArrowDown") phase = phase === 0 ? 11 : phase - 1;
  }
  return { amplitude, multiplier, phase };
}
