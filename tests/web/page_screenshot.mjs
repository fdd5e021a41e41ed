// The page after one calculation with the default sizes, as the README shows it.
//   node page_screenshot.mjs BRV_HTML OUTPUT_PNG [engine]
// Chromium by default; in WebKit the whole display is taken (its driver has no element screenshot).
import { writeFileSync } from "node:fs";
import { resolve } from "node:path";
import { launch } from "./driver.mjs";

const [html, out] = process.argv.slice(2, 4).map((p) => resolve(p));
const browser = await launch(process.argv[4] || "chromium");
try {
  const page = await browser.open(html);
  await page.$eval("#Edit26", (e) => { e.focus(); e.select(); });
  await page.type("Партія 1");
  await page.click("#BitBtn1");
  writeFileSync(out, await page.screenshot("#Form1"));
  await page.close();
} finally {
  await browser.close();
}
