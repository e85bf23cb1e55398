// Starts a browser engine for the page's tests and benchmarks and drives its
// pages through one interface, the same in every engine:
//   chromium  Debian's Chromium, headless, through puppeteer-core (DevTools)
//   firefox   Debian's Firefox ESR, headless, through puppeteer-core (WebDriver BiDi)
//   webkit    WebKitGTK's MiniBrowser under its own Xvfb, through
//             WebKitWebDriver and the small W3C WebDriver client below
// A page's `viewport` is the size in CSS pixels that the engine gave it.
// What differs between the engines lives in this file only; the tests ask
// `session.can` before a step that an engine's automation cannot take:
//   deviceScale    any device pixel ratio per page (scaleAtLaunch: a whole
//                  one, for a browser of its own: launch(engine, { scale }))
//   touch          a touch screen and touch input
//   fullscreen     the page's Fullscreen API
//   keyboardLock   Keyboard Lock, which lends the page Esc in full screen
//   downloads      files a page saves land in session.downloads
//   consoleErrors  page.errors() lists console errors and uncaught ones
//   print          page.raw.pdf() prints the page to a PDF
//   trace          a DevTools trace (benchmarks)
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

export const ENGINES = ["chromium", "firefox", "webkit"];

const MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

// The program each engine needs, found on PATH or in its Debian place; null
// when it is not installed.
function which(command) {
  try {
    return execFileSync("sh", ["-c", `command -v ${command}`], { encoding: "utf8" }).trim() || null;
  } catch {
    return null;
  }
}
export function findEngine(engine) {
  switch (engine) {
    case "chromium":
      return existsSync("/usr/bin/chromium") ? "/usr/bin/chromium" : which("chromium");
    case "firefox":
      return existsSync("/usr/bin/firefox-esr") ? "/usr/bin/firefox-esr" : which("firefox-esr");
    case "webkit":
      return which("WebKitWebDriver") && existsSync(MINIBROWSER) && which("Xvfb") ? MINIBROWSER : null;
    default:
      throw new Error(`unknown engine "${engine}" (choose from ${ENGINES.join(", ")})`);
  }
}
// The commands each engine needs; scripts/packages.txt names their packages.
export const ENGINE_COMMANDS = { chromium: ["chromium"], firefox: ["firefox-esr"], webkit: ["WebKitWebDriver", "Xvfb"] };

// Keys by the names the tests use (KeyboardEvent.code-like, "Mod+" before a
// chord). "NumLock+Numpad8" is the keypad's 8 with NumLock on, which types
// the digit; "Numpad8" alone is the same key with NumLock off.
// As W3C WebDriver key values, for Firefox (BiDi) and WebKit.
const WEBDRIVER_KEYS = {
  Escape: "\uE00C", Enter: "\uE007", Pause: "\uE00B", " ": " ", Tab: "\uE004",
  Shift: "\uE008", Control: "\uE009", Alt: "\uE00A",
  PageUp: "\uE00E", PageDown: "\uE00F", End: "\uE010", Home: "\uE011",
  ArrowLeft: "\uE012", ArrowUp: "\uE013", ArrowRight: "\uE014", ArrowDown: "\uE015",
  Insert: "\uE016", Delete: "\uE017", F1: "\uE031",
  Numpad7: "\uE057", Numpad4: "\uE058", Numpad8: "\uE059", Numpad1: "\uE056",
  "NumLock+Numpad8": "\uE022",
};
const webdriverKey = (name) => WEBDRIVER_KEYS[name] ?? (name.length === 1 ? name : fail(`no WebDriver key for ${name}`));
// For puppeteer's DevTools keyboard, whose keypad keys have NumLock off and
// give the digit with Shift.
const DEVTOOLS_KEYS = { "NumLock+Numpad8": ["Shift", "Numpad8"] };
function fail(message) {
  throw new Error(message);
}

// A URL as it is, a file's path as its file: URL.
const address = (where) => (/^[a-z][a-z0-9+.-]*:/i.test(where) ? where : pathToFileURL(where).href);

// A chord "Control+Pause" as its keys, modifiers first.
const chord = (name) => (name.length > 1 && name.includes("+") && !(name in WEBDRIVER_KEYS) ? name.split("+") : [name]);

// Starts the engine with a fresh profile in its own temporary folder.
// Options: javascript (false: the engine runs no script on any page);
// scale, for WebKit, the device pixels per CSS pixel of all its pages, a
// whole number (the other engines set it per page).
// close() ends the browser and everything started with it, and removes the
// folder.
export async function launch(engine = "chromium", options = {}) {
  const executablePath = findEngine(engine);
  if (!executablePath) throw new Error(`${engine} is not installed (apt-get install ${ENGINE_PACKAGE[engine]})`);
  const dir = mkdtempSync(join(tmpdir(), `xyscope-${engine}-`));
  try {
    if (engine === "webkit") return await launchWebKit(executablePath, dir, options);
    return await launchPuppeteer(engine, executablePath, dir, options);
  } catch (err) {
    rmSync(dir, { recursive: true, force: true });
    throw err;
  }
}

async function launchPuppeteer(engine, executablePath, dir, { javascript = true }) {
  const profile = join(dir, "profile");
  // What a page saves lands here, without asking.
  const downloads = join(dir, "downloads");
  mkdirSync(downloads);
  let launchOptions;
  if (engine === "chromium") {
    const args = [
      "--headless",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      `--user-data-dir=${profile}`,
      // Timers and frames of a page run as a person sees them, not throttled.
      "--disable-background-timer-throttling",
      "--disable-renderer-backgrounding",
    ];
    if (!javascript) args.push("--blink-settings=scriptEnabled=false");
    if (process.geteuid && process.geteuid() === 0) args.push("--no-sandbox");
    launchOptions = { executablePath, args, headless: true, userDataDir: profile,
      downloadBehavior: { policy: "allow", downloadPath: downloads } };
  } else {
    launchOptions = {
      browser: "firefox",
      executablePath,
      headless: true,
      userDataDir: profile,
      extraPrefsFirefox: {
        "javascript.enabled": javascript,
        // Full screen at once, without the animation and the notice.
        "full-screen-api.transition-duration.enter": "0 0",
        "full-screen-api.transition-duration.leave": "0 0",
        "full-screen-api.warning.timeout": 0,
        // Times to the microsecond. Without the second setting Firefox
        // still rounds every time to 20 µs, a step of 0.04 in a ratio of
        // two keys of 0.5 ms.
        "privacy.reduceTimerPrecision": false,
        "privacy.reduceTimerPrecision.unconditional": false,
        "browser.download.folderList": 2,
        "browser.download.dir": downloads,
        "browser.download.useDownloadDir": true,
        "browser.download.always_ask_before_handling_new_types": false,
        "browser.download.start_downloads_in_tmp_dir": false,
      },
    };
  }
  const browser = await puppeteer.launch(launchOptions);
  const version = (await browser.version()).replace(/^(Headless)?Chrome\//, "Chromium ").replace(/^firefox\//i, "Firefox ");
  return {
    engine,
    version,
    browser,
    dir,
    // What this engine's automation can do.
    can: { deviceScale: true, scaleAtLaunch: false, touch: true, fullscreen: true, trace: engine === "chromium",
      consoleErrors: true, downloads: true, keyboardLock: engine === "chromium", print: true },
    downloads,
    async open(htmlPath, options = {}) {
      return openPuppeteerPage(engine, browser, htmlPath, options);
    },
    async close() {
      await browser.close().catch(() => {});
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

async function openPuppeteerPage(engine, browser, htmlPath, options) {
  const { width = 1000, height = 700, scale = 1, query = "", touch = false } = options;
  const page = await browser.newPage();
  // With touch, a phone's: a touch screen and a mobile viewport.
  await page.setViewport({ width, height, deviceScaleFactor: scale, hasTouch: touch, isMobile: touch });
  const errors = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("requestfailed", (r) => errors.push(`failed: ${r.url()}`));
  await page.goto(address(htmlPath) + query);
  const keyValue = engine === "firefox" ? webdriverKey : (name) => name;
  const keyNames = (name) => (engine === "chromium" && DEVTOOLS_KEYS[name]) || chord(name);
  // The calls below, and beside them those of puppeteer's page that the
  // WebKit page has as well (keyboard, mouse, touchscreen, $eval, $$eval,
  // waitForFunction, addScriptTag).
  const ours = {
    raw: page,
    viewport: { width, height },
    // What the page wrote to the console as errors, threw uncaught, or
    // failed to load, since it opened.
    errors: () => errors,
    evaluate: (fn, ...args) => page.evaluate(fn, ...args),
    async waitFor(fn, arg, timeout = 20000) {
      await page.waitForFunction(fn, { timeout, polling: engine === "firefox" ? 10 : "raf" }, arg);
    },
    // Presses each key (a chord: its keys down in order, then up in reverse)
    // without waiting for the page in between.
    async press(names) {
      const pending = [];
      for (const name of names) {
        const keys = keyNames(name).map(keyValue);
        if (keys.length === 1) {
          pending.push(page.keyboard.press(keys[0]));
          continue;
        }
        await Promise.all(pending.splice(0));
        for (const k of keys) await page.keyboard.down(k);
        for (const k of keys.reverse()) await page.keyboard.up(k);
      }
      await Promise.all(pending);
    },
    // The text the page shows, as a person reads it.
    text: () => page.evaluate(() => document.body.innerText),
    click: (selector) => page.click(selector),
    tap: (selector) => page.tap(selector),
    // Opens another address in this tab: a file (with query and fragment
    // given apart) or a URL.
    async goto(where, { query = "", fragment = "" } = {}) {
      await page.goto(address(where) + query + fragment);
    },
    async screenshot() {
      return Buffer.from(await page.screenshot({ type: "png" }));
    },
    close: () => page.close(),
  };
  return new Proxy(ours, {
    get(target, name) {
      if (name in target) return target[name];
      const value = page[name];
      return typeof value === "function" ? value.bind(page) : value;
    },
  });
}

// ---- WebKit: MiniBrowser under Xvfb, through WebKitWebDriver ----

// Process groups still running, ended too when this process ends early
// (a failed assertion that skips close(), ^C, a timeout's SIGTERM).
const running = new Set();
function endAll() {
  for (const pid of running) {
    try {
      process.kill(-pid, "SIGKILL");
    } catch {}
  }
  running.clear();
}
process.once("exit", endAll);
for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"]) {
  process.once(signal, () => {
    endAll();
    process.exit(128 + (signal === "SIGINT" ? 2 : signal === "SIGTERM" ? 15 : 1));
  });
}

// A child process that is ended with its whole process group on stop().
function start(command, args, options) {
  const child = spawn(command, args, { detached: true, ...options });
  running.add(child.pid);
  const done = new Promise((resolve) => child.once("exit", resolve));
  done.then(() => running.delete(child.pid));
  return {
    child,
    done,
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      try {
        process.kill(-child.pid, "SIGTERM");
      } catch {
        return;
      }
      const timer = setTimeout(() => {
        try {
          process.kill(-child.pid, "SIGKILL");
        } catch {}
      }, 3000);
      await done;
      clearTimeout(timer);
    },
  };
}

// Xvfb on a free display that it picks itself (-displayfd).
async function startXvfb(scale) {
  const xvfb = start("Xvfb", ["-displayfd", "3", "-screen", "0", `${1600 * scale}x${1200 * scale}x24`, "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  const display = await new Promise((resolve, reject) => {
    let text = "";
    xvfb.child.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(`:${text.trim()}`);
    });
    xvfb.child.once("exit", (code) => reject(new Error(`Xvfb ended (${code}) before it chose a display`)));
    xvfb.child.once("error", reject);
  });
  return { ...xvfb, display };
}

// The TCP port a process listens on: WebKitWebDriver is started on port 0,
// and the kernel's socket table tells which port it got.
async function listeningPort(pid, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const inodes = new Set();
    try {
      for (const fd of readdirSync(`/proc/${pid}/fd`)) {
        const m = /^socket:\[(\d+)\]$/.exec(readlinkSync(`/proc/${pid}/fd/${fd}`, { encoding: "utf8" }) ?? "");
        if (m) inodes.add(m[1]);
      }
    } catch {}
    for (const table of ["/proc/net/tcp", "/proc/net/tcp6"]) {
      let rows = [];
      try {
        rows = readFileSync(table, "utf8").trim().split("\n").slice(1);
      } catch {}
      for (const row of rows) {
        const f = row.trim().split(/\s+/);
        // Column 3 is the state (0A: listening), column 9 the inode.
        if (f[3] === "0A" && inodes.has(f[9])) return parseInt(f[1].split(":")[1], 16);
      }
    }
    await new Promise((r) => setTimeout(r, 25));
  }
  throw new Error("WebKitWebDriver did not start listening");
}

// A small client for the W3C WebDriver commands the tests use.
function webdriver(base) {
  async function send(method, path, body) {
    const response = await fetch(base + path, {
      method,
      headers: { "content-type": "application/json; charset=utf-8" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const reply = await response.json();
    if (!response.ok) {
      const v = reply.value ?? {};
      throw new Error(`WebDriver ${method} ${path.replace(/^\/session\/[^/]+/, "")}: ${v.error} ${v.message ?? ""}`.trim());
    }
    return reply.value;
  }
  return send;
}

async function launchWebKit(binary, dir, { javascript = true, scale = 1 }) {
  if (!Number.isInteger(scale) || scale < 1) throw new Error("WebKitGTK scales only by whole factors");
  const xvfb = await startXvfb(scale);
  const env = { ...process.env, DISPLAY: xvfb.display, HOME: dir, XDG_CACHE_HOME: join(dir, "cache"),
    XDG_DATA_HOME: join(dir, "data"), XDG_CONFIG_HOME: join(dir, "config"), XDG_RUNTIME_DIR: dir };
  delete env.WAYLAND_DISPLAY;
  // GTK's own scale: a screen of `scale` device pixels per CSS pixel.
  env.GDK_SCALE = String(scale);
  // Drawing on the CPU: under Xvfb the GPU paths run on Mesa's software
  // rasteriser, where WebKit's web process now and then crashes (an invalid
  // opcode in libwebkit2gtk, a fault in swrast_dri.so) when the machine is
  // busy, most in its threaded compositor; so no compositing either. The
  // engine's layout, canvas and events are the same.
  env.WEBKIT_SKIA_ENABLE_CPU_RENDERING = "1";
  env.WEBKIT_DISABLE_COMPOSITING_MODE = "1";
  const driver = start("WebKitWebDriver", ["--port=0"], { stdio: ["ignore", "ignore", "pipe"], env });
  let driverLog = "";
  driver.child.stderr.on("data", (chunk) => {
    driverLog = (driverLog + chunk).slice(-4000);
  });
  const stopAll = async () => {
    await driver.stop();
    await xvfb.stop();
  };
  let send;
  let id;
  let version;
  try {
    const port = await listeningPort(driver.child.pid);
    send = webdriver(`http://127.0.0.1:${port}`);
    // The 2D canvas on the CPU too: its GPU path compiles Skia's shader
    // modules, which WebKitGTK 2.54's web process now and then fails to
    // load, busy machine or not, and dies of ("Unable to load module
    // sksl_frag").
    const args = ["--automation", "--enable-2d-canvas-acceleration=false"];
    if (!javascript) args.push("--enable-javascript=false");
    const created = await send("POST", "/session", {
      capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary, args } } },
    });
    id = created.sessionId;
    version = `WebKitGTK ${created.capabilities.browserVersion}`;
  } catch (err) {
    await stopAll();
    throw new Error(`${err.message}${driverLog ? `\n${driverLog}` : ""}`);
  }
  // A failed command names what the driver and the browser last said.
  const session = (method, path, body) =>
    send(method, `/session/${id}${path}`, body).catch((err) => {
      const said = driverLog.trim().split("\n").slice(-5).join("\n");
      throw new Error(said ? `${err.message}\n${said}` : err.message);
    });
  // No script timeout: with one, the automation starts a timer in the page
  // for every script it runs, which the probes would count as the page's.
  await session("POST", "/timeouts", { script: null });
  let opened = false;
  return {
    engine: "webkit",
    version,
    dir,
    // No touch emulation in WebKitGTK's WebDriver, and the device scale is
    // the screen's, set at launch; full screen through the page's own API
    // works in MiniBrowser.
    can: { deviceScale: false, scaleAtLaunch: true, touch: false, fullscreen: true, trace: false,
      consoleErrors: false, downloads: false, keyboardLock: false, print: false },
    downloads: null,
    scale,
    async open(htmlPath, options = {}) {
      if ((options.scale ?? 1) !== scale) {
        throw new Error(`this WebKit was started at scale ${scale}; launch("webkit", { scale: ${options.scale} }) for another`);
      }
      // One window: a page opened after another replaces it.
      if (opened) await session("POST", "/url", { url: "about:blank" });
      opened = true;
      return openWebDriverPage(session, htmlPath, options);
    },
    async close() {
      await session("DELETE", "").catch(() => {});
      await stopAll();
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// Runs fn(...args) in the page and returns its (awaited) result.
function evaluator(session) {
  return async (fn, ...args) => {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn}).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
        .then((value) => done({ value: value === undefined ? null : value }), (e) => done({ error: String(e && e.stack || e) }));`;
    const result = await session("POST", "/execute/async", { script, args });
    if (result && "error" in result) throw new Error(`in the page: ${result.error}`);
    return result.value === null ? undefined : result.value;
  };
}

async function openWebDriverPage(session, htmlPath, options) {
  const { width = 1000, height = 700, query = "" } = options;
  const evaluate = evaluator(session);
  // The window's size so that its viewport is width x height.
  let rect = await session("POST", "/window/rect", { x: 0, y: 0, width, height });
  let inner = await evaluate(() => [window.innerWidth, window.innerHeight]);
  if (inner[0] !== width || inner[1] !== height) {
    rect = await session("POST", "/window/rect", { x: 0, y: 0, width: rect.width + width - inner[0], height: rect.height + height - inner[1] });
    inner = await evaluate(() => [window.innerWidth, window.innerHeight]);
  }
  // What it got; MiniBrowser's window is never narrower than some 447 CSS
  // pixels.
  const viewport = { width: inner[0], height: inner[1] };
  await session("POST", "/url", { url: address(htmlPath) + query });
  const actions = (list) => session("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions: list }] });
  // One mouse, whose button state lasts from one call to the next.
  const pointer = (list) => session("POST", "/actions", {
    actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: list }],
  });
  let mouseAt = [0, 0];
  const moveTo = (x, y) => {
    mouseAt = [Math.round(x), Math.round(y)];
    return [{ type: "pointerMove", x: mouseAt[0], y: mouseAt[1], origin: "viewport", duration: 0 }];
  };
  const noTouch = async () => {
    throw new Error("WebKitGTK's WebDriver has no touch input");
  };
  return {
    raw: session,
    viewport,
    evaluate,
    async waitFor(fn, arg, timeout = 20000) {
      const end = Date.now() + timeout;
      for (;;) {
        // A page between two documents (a reload) cannot answer yet.
        const ready = await evaluate(fn, arg).catch((err) => (Date.now() > end ? Promise.reject(err) : false));
        if (ready) return;
        if (Date.now() > end) throw new Error(`waiting for ${fn} timed out after ${timeout} ms`);
        await new Promise((r) => setTimeout(r, 10));
      }
    },
    async press(names) {
      // In batches, so that no request grows large; the page does not wait.
      const list = [];
      for (const name of names) {
        const keys = chord(name).map(webdriverKey);
        for (const k of keys) list.push({ type: "keyDown", value: k });
        for (const k of [...keys].reverse()) list.push({ type: "keyUp", value: k });
      }
      for (let i = 0; i < list.length; i += 1000) await actions(list.slice(i, i + 1000));
      await session("DELETE", "/actions");
    },
    // As puppeteer's page has them.
    keyboard: {
      press: (name) => actions([{ type: "keyDown", value: webdriverKey(name) }, { type: "keyUp", value: webdriverKey(name) }]),
      down: (name) => actions([{ type: "keyDown", value: webdriverKey(name) }]),
      up: (name) => actions([{ type: "keyUp", value: webdriverKey(name) }]),
    },
    mouse: {
      move: (x, y) => pointer(moveTo(x, y)),
      down: () => pointer([{ type: "pointerDown", button: 0 }]),
      up: () => pointer([{ type: "pointerUp", button: 0 }]),
      click: (x, y) => pointer([...moveTo(x, y), { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }]),
      async wheel({ deltaX = 0, deltaY = 0 } = {}) {
        await session("POST", "/actions", {
          actions: [{ type: "wheel", id: "wheel", actions: [{ type: "scroll", x: mouseAt[0], y: mouseAt[1], deltaX, deltaY, origin: "viewport" }] }],
        });
      },
    },
    touchscreen: { tap: noTouch, touchStart: noTouch, touchEnd: noTouch },
    // (evaluate writes a function's source into the script it sends.)
    $eval: (selector, fn, ...args) =>
      evaluate(`(selector, ...args) => (${fn})(document.querySelector(selector), ...args)`, selector, ...args),
    $$eval: (selector, fn, ...args) =>
      evaluate(`(selector, ...args) => (${fn})([...document.querySelectorAll(selector)], ...args)`, selector, ...args),
    waitForFunction(fn, { timeout = 20000 } = {}, arg) {
      return this.waitFor(fn, arg, timeout);
    },
    addScriptTag: ({ content }) => evaluate((text) => {
      const script = document.createElement("script");
      script.textContent = text;
      document.head.append(script);
    }, content),
    async goto(where, { query = "", fragment = "" } = {}) {
      await session("POST", "/url", { url: address(where) + query + fragment });
    },
    // WebKitGTK's WebDriver hands on no console messages.
    errors: () => null,
    async text() {
      const body = await session("POST", "/element", { using: "css selector", value: "body" });
      return session("GET", `/element/${Object.values(body)[0]}/text`);
    },
    async click(selector) {
      const element = await session("POST", "/element", { using: "css selector", value: selector });
      await session("POST", `/element/${Object.values(element)[0]}/click`, {});
    },
    tap: noTouch,
    // Without compositing, WebKit takes a screenshot at the next paint, and
    // an idle page paints nothing; so a transparent 1x1 pixel is put on the
    // page and taken away until the picture comes, which it does not change.
    async screenshot() {
      let shot = null;
      const taken = session("GET", "/screenshot").then((s) => (shot = s));
      const nudge = () => evaluate(() => {
        const id = "__screenshot_nudge";
        const old = document.getElementById(id);
        if (old) return old.remove();
        const dot = document.createElement("div");
        dot.id = id;
        dot.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;background:transparent;pointer-events:none";
        document.documentElement.append(dot);
      });
      for (let i = 0; shot === null && i < 100; i++) {
        await nudge();
        await Promise.race([taken, new Promise((r) => setTimeout(r, 50))]);
      }
      await taken;
      // Gone again, however many times it was put.
      await evaluate(() => document.getElementById("__screenshot_nudge")?.remove());
      return Buffer.from(shot, "base64");
    },
    async close() {},
  };
}

// ---- Tests that drive puppeteer's pages themselves (Chromium only) ----
// They open the page that ships with the probes put in by puppeteer, and
// use these; steps.mjs is the way for tests that run in every engine.
export const findChromium = () => findEngine("chromium");
const PROBES = readFileSync(new URL("./probes.js", import.meta.url), "utf8");

// A new tab of the given size with the probes, opened on htmlPath; waits
// for the first frame. Options: width, height, scale, beforeLoad(page),
// wait (false to return at once).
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

// In the page: a frame was presented after the last keydown, and at least
// n frames in all.
export const framedAfterLastKey = (n) => {
  const p = window.__probe;
  return p.presents.length >= n && p.presents.length > 0 && p.presents[p.presents.length - 1] >= p.lastKey;
};

export async function waitForFrame(page, after = 1) {
  await page.waitForFunction(framedAfterLastKey, { timeout: 20000 }, after);
}

// The canvas's 640x480 RGBA pixels, read back with getImageData, from a
// page of puppeteer's or of launch()'s sessions.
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
