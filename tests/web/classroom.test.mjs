// Tests of xyscope.html as a class meets it: a program that stops is said
// in words, the page served by a plain web server, under a strict content
// policy, and at the window sizes of projectors, laptops and phones.
// Expected frames come from the formulas (frames.mjs); the whole frame of
// tests/golden.py is compared as well, for the label rows. steps.mjs has the command line;
// every test runs in each engine.
import assert from "node:assert/strict";
import { assertFigure, settingsAfter } from "./frames.mjs";
import { canvasPixels, check, checkedAll, expectedFrame, openPage, sleep, waitForFrame } from "./steps.mjs";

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
  assert.equal(await page.evaluate(() => document.getElementById("screen").hidden), true, "no live-looking canvas");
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

checkedAll();
