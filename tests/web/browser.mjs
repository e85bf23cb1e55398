// Starts Debian's Chromium headless for the page's tests and benchmarks, and
// opens xyscope.html from disk with the probes the tests read.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

// /usr/bin/chromium, or a chromium found on PATH; null when there is none.
export function findChromium() {
  if (existsSync("/usr/bin/chromium")) return "/usr/bin/chromium";
  try {
    return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim() || null;
  } catch {
    return null;
  }
}

// A headless Chromium with a fresh profile in its own temporary folder.
// close() ends the browser and removes the folder.
export async function launch() {
  const executablePath = findChromium();
  if (!executablePath) throw new Error("chromium is not installed");
  const dir = mkdtempSync(join(tmpdir(), "xyscope-web-"));
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    `--user-data-dir=${join(dir, "profile")}`,
    // Timers and frames of a page run as a person sees them, not throttled.
    "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding",
  ];
  if (process.geteuid && process.geteuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath, args, headless: true, userDataDir: join(dir, "profile") });
  return {
    browser,
    dir,
    async close() {
      await browser.close().catch(() => {});
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// Counts what the page schedules and when it presents a frame: wraps the
// timer and animation-frame calls and putImageData before any script runs.
const PROBES = () => {
  const probe = { timers: 0, frames: 0, presents: [], lastKey: 0 };
  window.__probe = probe;
  for (const name of ["setTimeout", "setInterval", "requestAnimationFrame", "requestIdleCallback"]) {
    const original = window[name];
    if (!original) continue;
    window[name] = function (...args) {
      if (name === "requestAnimationFrame") probe.frames++;
      else probe.timers++;
      return original.apply(this, args);
    };
  }
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const result = put.apply(this, args);
    probe.presents.push(performance.now());
    return result;
  };
  window.addEventListener("keydown", () => { probe.lastKey = performance.now(); }, true);
};

// Opens the page from file:// in a new tab of the given size and waits for
// the first frame. Options: width, height, scale (devicePixelRatio),
// beforeLoad(page) to change the page before its scripts run, wait (false
// to return without waiting for the first frame).
export async function openPage(browser, htmlPath, options = {}) {
  const { width = 1000, height = 700, scale = 1, beforeLoad, wait = true } = options;
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: scale });
  await page.evaluateOnNewDocument(PROBES);
  if (beforeLoad) await beforeLoad(page);
  await page.goto(pathToFileURL(htmlPath).href);
  if (wait) await waitForFrame(page, 0);
  return page;
}

// Waits until a frame was presented after the last keydown, and at least
// `after` frames in all.
export async function waitForFrame(page, after = 1) {
  await page.waitForFunction(
    (n) => {
      const p = window.__probe;
      return p.presents.length >= n && p.presents.length > 0 && p.presents[p.presents.length - 1] >= p.lastKey;
    },
    { timeout: 20000 },
    after,
  );
}

// The canvas's 640x480 RGBA pixels, read back with getImageData.
export async function canvasPixels(page) {
  const data = await page.evaluate(() => {
    const c = document.getElementById("screen");
    const bytes = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let s = "";
    for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return btoa(s);
  });
  return Buffer.from(data, "base64");
}
