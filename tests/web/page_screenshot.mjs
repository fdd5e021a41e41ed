// The page after one calculation with the default sizes, as the README shows it.
//   node page_screenshot.mjs BRV_HTML OUTPUT_PNG [engine]
// Chromium by default; in WebKit the whole display is taken (its driver has no element screenshot).
//   node page_screenshot.mjs BRV_HTML OUTPUT_PNG phone
// The compact arrangement on a 390 × 844 phone (touch, two device pixels a CSS pixel), in Chromium's
// device emulation: OUTPUT_PNG is the screen after the identification is typed, its name with
// "-results" before ".png" the screen scrolled to the results and the chart after the calculation.
import { writeFileSync } from "node:fs";
import { resolve } from "node:path";
import { launch } from "./driver.mjs";

const [html, out] = process.argv.slice(2, 4).map((p) => resolve(p));
const phone = process.argv[4] === "phone";
const browser = await launch(phone ? "chromium" : process.argv[4] || "chromium");
try {
  if (phone) {
    const page = await browser.open(html, [], { width: 390, height: 844, scale: 2, touch: true });
    await page.tap("#Edit26");
    await page.type("Партія 1");
    await page.$eval("#Edit26", (e) => e.blur());
    await page.evaluate(() => window.scrollTo(0, 0));
    writeFileSync(out, await page.screenshot(null));
    await page.tap("#BitBtn1");
    await page.evaluate(() => document.getElementById("GroupBox2").scrollIntoView({ block: "start" }));
    writeFileSync(out.replace(/\.png$/, "-results.png"), await page.screenshot(null));
    await page.close();
  } else {
    const page = await browser.open(html);
    await page.$eval("#Edit26", (e) => { e.focus(); e.select(); });
    await page.type("Партія 1");
    await page.click("#BitBtn1");
    writeFileSync(out, await page.screenshot("#Form1"));
    await page.close();
  }
} finally {
  await browser.close();
}
