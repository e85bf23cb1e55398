// The page's CPU with its sound on, in headless Chromium: the processor
// time of the whole browser (its page, its audio service and the rest) over
// ten seconds, as a share of one core, with the sound off (the floor, in
// the same run), on with the ring, on with the figure eight, and off again.
//   node bench/web/sound_cpu.mjs build-web/xyscope.html
// The shares are of a machine that others may share; the floor says how
// much of a reading is the browser's own idling.
import { readdirSync, readFileSync } from "node:fs";
import { launch } from "../../tests/web/browser.mjs";

const [pagePath] = process.argv.slice(2);
if (!pagePath) {
  console.error("usage: node sound_cpu.mjs build-web/xyscope.html");
  process.exit(2);
}
const TICKS = 100; // USER_HZ on Linux
const SECONDS = 10;

// utime + stime, in ticks, of pid and everything it started.
function treeTicks(root) {
  const all = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      all.set(Number(name), { parent: Number(f[1]), ticks: Number(f[11]) + Number(f[12]) });
    } catch {
      // gone meanwhile
    }
  }
  let sum = 0;
  const walk = (pid) => {
    sum += all.get(pid)?.ticks ?? 0;
    for (const [child, p] of all) if (p.parent === pid) walk(child);
  };
  walk(root);
  return sum;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function share(root) {
  const t0 = Date.now();
  const before = treeTicks(root);
  await sleep(SECONDS * 1000);
  return (100 * (treeTicks(root) - before)) / TICKS / ((Date.now() - t0) / 1000);
}

const session = await launch("chromium");
try {
  const root = session.browser.process().pid;
  const page = await session.open(pagePath, { width: 1000, height: 700 });
  await sleep(2000);
  const rows = [["sound off (floor)", await share(root)]];
  await page.click("#sound");
  await sleep(1000);
  const state = await page.evaluate(() => document.getElementById("sound").getAttribute("aria-pressed"));
  if (state !== "true") throw new Error("the sound button did not turn the sound on");
  rows.push(["sound on, the ring", await share(root)]);
  await page.press(["ArrowLeft", "ArrowUp", "ArrowUp", "ArrowUp"]);
  await sleep(500);
  rows.push(["sound on, the figure eight", await share(root)]);
  await page.click("#sound");
  await sleep(1000);
  rows.push(["sound off again", await share(root)]);
  console.log(`${session.version}, ${SECONDS} s each, the whole browser's CPU as % of one core:`);
  for (const [what, value] of rows) console.log(`  ${what.padEnd(28)} ${value.toFixed(1)}%`);
} finally {
  await session.close();
}
