// WebKitGTK through Debian's WebKitWebDriver (webkit2gtk-driver), spoken to
// over the classic W3C WebDriver protocol with node's own fetch: a private
// Xvfb display (WebKitGTK has no headless mode), a driver on a free local
// port, one session, a page at a time (WebDriver drives one window).
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function startXvfb() {
  for (let n = 200; n < 260; ++n) {
    if (existsSync(`/tmp/.X11-unix/X${n}`) || existsSync(`/tmp/.X${n}-lock`)) continue;
    const xvfb = spawn("Xvfb", [`:${n}`, "-screen", "0", "1400x900x24", "-nolisten", "tcp"], { stdio: "ignore" });
    for (let i = 0; i < 100 && !existsSync(`/tmp/.X11-unix/X${n}`); ++i) await sleep(50);
    if (existsSync(`/tmp/.X11-unix/X${n}`)) return { display: `:${n}`, process: xvfb };
    xvfb.kill();
  }
  throw new Error("no free display for Xvfb");
}

// WebDriver's key values for the keys the tests press (puppeteer's names).
const keyValues = {
  Control: "\uE009", Shift: "\uE008", Alt: "\uE00A", Enter: "\uE007", Tab: "\uE004", Escape: "\uE00C",
  PageUp: "\uE00E", PageDown: "\uE00F", End: "\uE010", Home: "\uE011", ArrowLeft: "\uE012", ArrowUp: "\uE013", ArrowRight: "\uE014", ArrowDown: "\uE015",
};
const keyValue = (key) => keyValues[key] ?? (/^Key[A-Z]$/.test(key) ? key.slice(3).toLowerCase() : key);

export async function launchWebKit(Page) {
  const profile = mkdtempSync(join(tmpdir(), "brv-webkit-"));
  const downloads = join(profile, "downloads");
  mkdirSync(downloads);
  // GLib's download folder, where the browser saves without asking.
  mkdirSync(join(profile, "config"));
  writeFileSync(join(profile, "config", "user-dirs.dirs"), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
  const xvfb = await startXvfb();
  const port = await freePort();
  // The session's browser inherits the driver's environment: its display, a
  // home of its own (downloads land in its download folder), and a proxy
  // that is not there, so that nothing can reach the network (but for the
  // loopback, where the driver speaks to the browser).
  const env = {
    ...process.env, DISPLAY: xvfb.display, HOME: profile, XDG_CONFIG_HOME: join(profile, "config"),
    XDG_DATA_HOME: join(profile, "data"), XDG_CACHE_HOME: join(profile, "cache"),
    http_proxy: "http://127.0.0.1:9", https_proxy: "http://127.0.0.1:9", no_proxy: "127.0.0.1,localhost",
  };
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], { stdio: ["ignore", "ignore", "pipe"], env });
  let driverLog = "";
  driver.stderr.on("data", (d) => { driverLog = (driverLog + d).slice(-4000); });
  const base = `http://127.0.0.1:${port}`;
  async function send(method, path, body) {
    if (process.env.BRV_WEBDRIVER_TRACE) console.error("webdriver", method, path);
    const response = await fetch(base + path, {
      method, headers: { "content-type": "application/json; charset=utf-8" }, body: body === undefined ? undefined : JSON.stringify(body),
    });
    const reply = await response.json();
    if (reply.value && reply.value.error) throw new Error(`WebDriver ${method} ${path}: ${reply.value.error}: ${reply.value.message}`);
    return reply.value;
  }
  for (let i = 0; ; ++i) {
    try {
      await send("GET", "/status");
      break;
    } catch (e) {
      if (i > 2400) throw new Error(`WebKitWebDriver did not start: ${e.message}\n${driverLog}`);
      await sleep(50);
    }
  }
  const session = await send("POST", "/session", {
    capabilities: { alwaysMatch: { browserName: "MiniBrowser", "webkitgtk:browserOptions": { args: ["--automation"] } } },
  });
  const at = `/session/${session.sessionId}`;
  await send("POST", `${at}/timeouts`, { script: 300000, pageLoad: 300000 });
  await send("POST", `${at}/window/rect`, { width: 1400, height: 760 }).catch(() => {});
  const version = session.capabilities.browserVersion;

  class WebKitPage extends Page {
    async run(expression) {
      const reply = await send("POST", `${at}/execute/async`, {
        script: `const done = arguments[arguments.length - 1];
                 Promise.resolve().then(() => (${expression})).then((value) => done({ value }), (e) => done({ error: String((e && e.stack) || e) }));`,
        args: [],
      });
      if (reply.error) throw new Error(reply.error);
      return reply.value;
    }
    async find(selector) {
      return Object.values(await send("POST", `${at}/element`, { using: "css selector", value: selector }))[0];
    }
    async click(selector) {
      await send("POST", `${at}/element/${await this.find(selector)}/click`, {});
    }
    async focus(selector) {
      await this.$eval(selector, (e) => e.focus());
    }
    async press(chord) {
      const keys = chord.split("+").map(keyValue);
      const actions = [...keys.map((value) => ({ type: "keyDown", value })), ...keys.reverse().map((value) => ({ type: "keyUp", value }))];
      await send("POST", `${at}/actions`, { actions: [{ type: "key", id: "keyboard", actions }] });
      await send("DELETE", `${at}/actions`);
    }
    async type(text) {
      const actions = [...text].flatMap((value) => [{ type: "keyDown", value }, { type: "keyUp", value }]);
      await send("POST", `${at}/actions`, { actions: [{ type: "key", id: "keyboard", actions }] });
    }
    async screenshot(selector) {
      return Buffer.from(await send("GET", `${at}/element/${await this.find(selector)}/screenshot`), "base64");
    }
    async upload(selector, path) {
      await send("POST", `${at}/element/${await this.find(selector)}/value`, { text: path });
    }
    async named(selector, role, name) {
      const id = await this.find(selector);
      const got = { role: await send("GET", `${at}/element/${id}/computedrole`), name: await send("GET", `${at}/element/${id}/computedlabel`) };
      return got.role === role && got.name === name ? "" : `${selector} is a ${got.role} named "${got.name}", not a ${role} named "${name}"`;
    }
    async pdf() {
      return null;  // WebKitWebDriver has no Print Page command
    }
    async close() {
      await this.collect();
      browser.errors.push(...this.errors);
      await send("POST", `${at}/url`, { url: "about:blank" });
    }
  }

  const browser = {
    name: "webkit",
    version,
    downloads,
    errors: [],
    // The window's size only: a screen of one device pixel a CSS pixel, without touch.
    screens: { touch: false, scaled: false },
    async open(file, requests = [], screen = null) {
      const page = new WebKitPage();
      // The window sized so that its page has the screen's width and height.
      const [width, height] = screen ? [screen.width, screen.height] : [1400, 760];
      await send("POST", `${at}/window/rect`, { width, height }).catch(() => {});
      await send("POST", `${at}/url`, { url: "about:blank" });
      const [innerWidth, innerHeight] = await page.run("[innerWidth, innerHeight]");
      if (screen && (innerWidth !== width || innerHeight !== height))
        await send("POST", `${at}/window/rect`, { width: 2 * width - innerWidth, height: 2 * height - innerHeight });
      await send("POST", `${at}/url`, { url: "file://" + file });
      for (let i = 0; !(await page.run(`document.documentElement.dataset.ready === "true"`)); ++i) {
        if (i > 2400) throw new Error("the page did not get ready in WebKit");
        await sleep(50);
      }
      await page.ready(requests);
      return page;
    },
    async close() {
      await send("DELETE", at).catch(() => {});
      driver.kill();
      xvfb.process.kill();
      rmSync(profile, { recursive: true, force: true });
    },
  };
  return browser;
}
