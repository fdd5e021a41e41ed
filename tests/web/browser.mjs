// Debian's Chromium, headless, driven by puppeteer-core: a fresh profile each
// time, nothing in the background that could reach the network.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import puppeteer from "puppeteer-core";

export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), "brv-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--font-render-hinting=none", `--user-data-dir=${profile}`],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => { await close(); rmSync(profile, { recursive: true, force: true }); };
  return browser;
}

// Script errors and console errors of every page opened, for a test to check there were none.
export const pageErrors = [];

// Opens the page from file:// with the network off; every request other than the file itself is recorded.
export async function openPage(browser, file, requests = []) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 760 });
  await page.setRequestInterception(true);
  // Inlined data (data:) and the page's own downloads (blob:) are not requests to anywhere.
  page.on("request", (r) => {
    const url = r.url();
    if (url === "file://" + file || url.startsWith("data:") || url.startsWith("blob:")) return r.continue();
    requests.push(url);
    r.abort();
  });
  const errors = [];
  page.on("pageerror", (e) => { errors.push(String(e)); pageErrors.push(String(e)); });
  page.on("console", (m) => { if (m.type() === "error") { errors.push(m.text()); pageErrors.push(m.text()); } });
  await page.emulateNetworkConditions({ offline: true, download: 0, upload: 0, latency: 0 });
  await page.goto("file://" + file);
  await page.waitForSelector("html[data-ready=true]", { timeout: 10000 }).catch((e) => { throw new Error(`${e.message}; page errors: ${errors.join("; ")}`); });
  page.brvErrors = errors;
  return page;
}
