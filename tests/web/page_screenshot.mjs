// The page after one calculation with the default sizes, as the README shows it.
//   node page_screenshot.mjs BRV_HTML OUTPUT_PNG
import { resolve } from "node:path";
import { launch, openPage } from "./browser.mjs";

const [html, out] = process.argv.slice(2).map((p) => resolve(p));
const browser = await launch();
try {
  const page = await openPage(browser, html);
  await page.type("#Edit26", "Партія 1");
  await page.click("#BitBtn1");
  await page.mouse.move(0, 0);
  const form = await page.$("#Form1");
  await form.screenshot({ path: out });
} finally {
  await browser.close();
}
