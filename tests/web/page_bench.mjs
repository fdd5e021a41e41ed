// The page's timings in each engine, from file://: navigation to the first
// field focused (the page is ready); one whole calculation in the core (as
// the native benchmark times it: the chart drawn, nothing shown); and one
// press of the button as a user has it (the calculation, then the page showing
// its results and chart). Prints "ENGINE ready_ms", "ENGINE calculation_ns"
// and "ENGINE click_ns", each the median over the page loads.
//   node page_bench.mjs BRV_HTML [repetitions] [engine...]
import { resolve } from "node:path";
import { engines, launch } from "./driver.mjs";

const html = resolve(process.argv[2]);
const repetitions = Number(process.argv[3] || 10);
const chosen = process.argv.length > 4 ? process.argv.slice(4) : engines;
const median = (values) => values.sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

for (const name of chosen) {
  const browser = await launch(name);
  try {
    const ready = [], calculation = [], click = [];
    for (let i = 0; i < repetitions; ++i) {
      const page = await browser.open(html);
      ready.push(await page.evaluate(() => performance.getEntriesByName("brv-ready")[0].startTime));
      const [core, user] = await page.evaluate(() => {
        const field = document.getElementById("Edit26");
        field.value = "bench";
        field.dispatchEvent(new Event("input"));
        const button = document.getElementById("BitBtn1");
        button.click();  // the first run takes every path once
        const runs = 200;
        // Unmeasured runs first, for 3 s, so that the engine's optimizing compiler has taken the
        // core (WebKit's takes over only after a thousand runs or more), as the native benchmark
        // measures a warm core too.
        for (const until = performance.now() + 3000; performance.now() < until;) window.brvCore.ccall("brv_calculate_unshown", null, [], []);
        let start = performance.now();
        for (let k = 0; k < runs; ++k) window.brvCore.ccall("brv_calculate_unshown", null, [], []);
        const core = ((performance.now() - start) / runs) * 1e6;
        start = performance.now();
        for (let k = 0; k < runs; ++k) button.click();
        return [core, ((performance.now() - start) / runs) * 1e6];
      });
      calculation.push(core);
      click.push(user);
      await page.close();
    }
    console.log(`${name} ready_ms ${median(ready).toFixed(1)}`);
    console.log(`${name} calculation_ns ${median(calculation).toFixed(0)}`);
    console.log(`${name} click_ns ${median(click).toFixed(0)}`);
  } finally {
    await browser.close();
  }
}
