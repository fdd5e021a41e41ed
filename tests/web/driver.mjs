// One small interface to a browser engine, so that the page's tests and
// timings run unchanged in each: Debian's Chromium (the DevTools protocol) and
// Firefox ESR (WebDriver BiDi), both through puppeteer-core, and WebKitGTK
// (classic W3C WebDriver through WebKitWebDriver, webdriver.mjs). Every engine
// runs headless (WebKit on a private Xvfb display: it has no headless mode),
// with a fresh profile and the network off.
//
//   const browser = await launch("firefox");   // "chromium" | "firefox" | "webkit"
//   const page = await browser.open(file, requests);
//   await page.evaluate("expression")           // or a function and its arguments
//   await page.click("#BitBtn1"); await page.press("Control+Shift+KeyR");
//
// A page's methods: evaluate(fn | source, ...args), click(selector),
// focus(selector), press(chord) (keys joined by "+", as puppeteer names them;
// sent to the focused element as trusted input), type(text) (likewise),
// upload(selector, path), screenshot(selector) (PNG; null: the screen), named(selector, role,
// name) ("" when the engine's accessibility tree gives the element that role
// and name, else what it gives), pdf() (the printed page as PDF, or null
// where the engine's driver cannot print), tap(selector) (a finger's tap, on
// a page opened with a touch screen), errors (the script errors seen), close().
// A browser's: name, downloads (the folder its downloads land in),
// open(file, requests, screen), close(), and screens: whether open() can
// give the page a screen of its own, { width, height, scale, touch } (CSS
// pixels, device pixels a CSS pixel, a touch screen), as Chromium's device
// emulation does: { touch, scaled } (whether it can be a touch screen, and
// one of more than one device pixel a CSS pixel), or null where it cannot.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import puppeteer from "puppeteer-core";
import { launchWebKit } from "./webdriver.mjs";

export const engines = ["chromium", "firefox", "webkit"];

// What every page gets after it is ready, in every engine: a record of
// script errors and of policy refusals from then on. (Chromium and Firefox
// report errors from the first line on through their drivers as well.)
const watch = `(() => {
  if (window.brvWatch) return;
  window.brvWatch = [];
  addEventListener("error", (e) => brvWatch.push("error: " + e.message));
  addEventListener("unhandledrejection", (e) => brvWatch.push("unhandled rejection: " + String(e.reason)));
  document.addEventListener("securitypolicyviolation", (e) => brvWatch.push("policy refused " + e.blockedURI + " (" + e.effectiveDirective + ")"));
})()`;

// Everything the page fetched, as the browser's own resource timing lists it
// (a refused connection never gets there; the watch above records those).
const fetched = `performance.getEntriesByType("resource").map((e) => e.name).filter((u) => !u.startsWith("data:") && !u.startsWith("blob:"))`;

const source = (fn, args) => (typeof fn === "function" ? `(${fn})(...${JSON.stringify(args)})` : fn);

// The shared half of a page: what the tests do, on the few calls an engine gives.
class Page {
  errors = [];
  async $eval(selector, fn, ...args) {
    return this.evaluate(`(${fn})(document.querySelector(${JSON.stringify(selector)}), ...${JSON.stringify(args)})`);
  }
  async ready(requests) {
    await this.run(watch);
    this.requests = requests;
  }
  // Errors and requests seen by the page itself, collected when it closes.
  async collect() {
    const [seen, urls] = await this.run(`[window.brvWatch || [], ${fetched}]`);
    this.errors.push(...seen);
    this.requests.push(...urls);
  }
  evaluate(fn, ...args) {
    return this.run(source(fn, args));
  }
}

class PuppeteerPage extends Page {
  constructor(browser, page) {
    super();
    this.browser = browser;
    this.page = page;
  }
  run(expression) {
    return this.page.evaluate(expression);
  }
  async click(selector) {
    await this.page.click(selector);
  }
  async focus(selector) {
    await this.page.focus(selector);
  }
  async press(chord) {
    const keys = chord.split("+");
    for (const key of keys.slice(0, -1)) await this.page.keyboard.down(key);
    await this.page.keyboard.press(keys.at(-1));
    for (const key of keys.slice(0, -1).reverse()) await this.page.keyboard.up(key);
  }
  async type(text) {
    await this.page.keyboard.type(text);
  }
  async upload(selector, path) {
    await (await this.page.$(selector)).uploadFile(path);
  }
  async screenshot(selector) {
    if (selector === null) return Buffer.from(await this.page.screenshot());  // the screen as it shows
    await this.page.mouse.move(0, 0);
    return Buffer.from(await (await this.page.$(selector)).screenshot());
  }
  // Through the engine's own query of its accessibility tree by role and name (the DevTools
  // protocol's in Chromium, WebDriver BiDi's locateNodes in Firefox).
  async named(selector, role, name) {
    for (const handle of await this.page.$$(`aria/${name}[role="${role}"]`))
      if (await handle.evaluate((e, s) => e === document.querySelector(s), selector)) return "";
    return `no ${role} named "${name}" at ${selector} in the accessibility tree`;
  }
  async pdf() {
    return Buffer.from(await this.page.pdf({ preferCSSPageSize: true, printBackground: true }));
  }
  async tap(selector) {
    await this.page.tap(selector);
  }
  async close() {
    await this.collect();
    this.browser.errors.push(...this.errors);
    await this.page.close();
  }
}

async function launchPuppeteer(name) {
  const profile = mkdtempSync(join(tmpdir(), `brv-${name}-`));
  const downloads = join(profile, "downloads");
  const chromium = name === "chromium";
  const browser = await puppeteer.launch(chromium
    ? {
        executablePath: "/usr/bin/chromium",
        headless: true,
        timeout: 300000,
        args: ["--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--font-render-hinting=none", `--user-data-dir=${profile}`],
      }
    : {
        browser: "firefox",
        executablePath: "/usr/bin/firefox-esr",
        headless: true,
        timeout: 300000,
        userDataDir: profile,
        extraPrefsFirefox: {
          // Downloads straight into the profile's folder, without asking.
          "browser.download.dir": downloads,
          "browser.download.folderList": 2,
          "browser.download.useDownloadDir": true,
          "browser.download.always_ask_before_handling_new_types": false,
          "browser.download.start_downloads_in_tmp_dir": false,
          // Offline: every connection goes to a proxy that is not there.
          "network.proxy.type": 1,
          "network.proxy.http": "127.0.0.1",
          "network.proxy.http_port": 9,
          "network.proxy.ssl": "127.0.0.1",
          "network.proxy.ssl_port": 9,
          "network.proxy.allow_hijacking_localhost": true,
        },
      });
  if (chromium) {
    const session = await browser.target().createCDPSession();
    await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  }
  return {
    name,
    downloads,
    errors: [],
    // Firefox's driver sizes the page and its device pixels, but has no touch screen to give it.
    screens: { touch: chromium, scaled: true },
    async open(file, requests = [], screen = null) {
      const page = new PuppeteerPage(this, await browser.newPage());
      await page.page.setViewport(screen
        ? { width: screen.width, height: screen.height, deviceScaleFactor: screen.scale, isMobile: screen.touch, hasTouch: screen.touch }
        : { width: 1400, height: 760 });
      await page.page.setRequestInterception(true);
      // Inlined data (data:) and the page's own downloads (blob:) are not requests to anywhere.
      page.page.on("request", (r) => {
        const url = r.url();
        if (url === "file://" + file || url.startsWith("data:") || url.startsWith("blob:")) return r.continue();
        requests.push(url);
        r.abort();
      });
      page.page.on("pageerror", (e) => page.errors.push(String(e)));
      page.page.on("console", (m) => { if (m.type() === "error") page.errors.push(m.text()); });
      if (chromium) await page.page.emulateNetworkConditions({ offline: true, download: 0, upload: 0, latency: 0 });
      // Time limits guard against a hang only: a loaded two-core machine may take minutes.
      await page.page.goto("file://" + file, { timeout: 300000 });
      await page.page.waitForSelector("html[data-ready=true]", { timeout: 300000 })
        .catch((e) => { throw new Error(`${e.message}; page errors: ${page.errors.join("; ")}`); });
      await page.ready(requests);
      return page;
    },
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

export async function launch(name) {
  switch (name) {
    case "chromium":
    case "firefox":
      return launchPuppeteer(name);
    case "webkit":
      return launchWebKit(Page);
    default:
      throw new Error(`no engine called ${name}; engines: ${engines.join(", ")}`);
  }
}
