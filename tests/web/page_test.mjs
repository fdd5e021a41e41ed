// The browser page as users meet it: build/web/brv.html opened from file:// in
// each browser engine (driver.mjs: Chromium, Firefox, WebKit), headless, with
// the network off, driven by the same steps as the desktop window
// (brv-desktop-window), and held against it: field texts,
// states, colours and tips, check boxes, the error boxes, every result and
// chart caption's text and place, the copied results and the chart area,
// pixel for pixel outside the glyphs of its captions. Then the commands
// beyond the layout: a measurements file, a pasted column, Enter, the saved
// chart; and no request to anywhere.
// The same table of cases runs in every engine named (all three by default).
//   node page_test.mjs BRV_HTML DESKTOP_WINDOW_TOOL [chromium] [firefox] [webkit]
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { engines, launch } from "./driver.mjs";

const [html, desktopTool] = process.argv.slice(2, 4).map((p) => resolve(p));
const chosen = process.argv.length > 4 ? process.argv.slice(4) : engines;
// brv-report, built beside the desktop window's tool: the series' figures and charts the page must show.
const reportTool = resolve(dirname(desktopTool), "../brv-report");
const work = mkdtempSync(join(tmpdir(), "brv-page-test-"));

const type = (field, text) => ({ type: [field, text] });
const check = (number, checked) => ({ check: [number, checked] });
const calculate = { calculate: true };
const every = (text) => Array.from({ length: 28 }, (_, i) => i + 1).filter((f) => f !== 26).map((f) => type(f, text));

// Each batch: the steps a user takes, done alike in the page and the window.
const batches = [
  { name: "documented example, 25 sizes", steps: [type(26, "Партія 1"), calculate], shown: true },
  { name: "documented example, 15 sizes", steps: [check(16, false), type(26, "Партія 1"), calculate], shown: true },
  { name: "cascade at 20", steps: [check(21, false), type(26, "Іваненко І. І."), calculate], shown: true },
  { name: "cascade back to 25 leaves the new rows empty and red", steps: [check(21, false), check(25, true), type(26, "id"), calculate] },
  { name: "cascade re-entered: off at 16, on at 18", steps: [check(16, false), check(18, true), type(16, "20,3"), type(17, "20,4"), type(18, "20,5"), type(26, "id"), calculate], shown: true },
  { name: "gate: a letter in D3", steps: [type(26, "id"), type(3, "20,1a"), calculate] },
  { name: "gate: empty identification", steps: [calculate] },
  { name: "gate: bad Dmax and blank in D1", steps: [type(26, "id"), type(1, " "), type(28, "20.70 mm"), calculate] },
  { name: "E-notation and either decimal mark", steps: [type(26, "id"), type(1, "2.035E1"), type(2, "2035e-2"), type(3, "0,2041e+2"), type(27, "2e1"), calculate], shown: true },
  { name: "fault: division by zero", steps: [type(26, "Batch 7"), ...every("20,00"), calculate] },
  { name: "fault: overflow in the statistics", steps: [type(26, "id"), type(1, "1e308"), type(2, "1,7e308"), calculate] },
  { name: "fault: overflow while reading", steps: [type(26, "id"), type(3, "1e400"), calculate] },
  { name: "fault: invalid operation (Dmax far below the sizes)", steps: [type(26, "id"), type(28, "-1e18"), calculate] },
  { name: "an edit after a calculation resets the results", steps: [type(26, "id"), calculate, type(5, "20,31")] },
  { name: "a recalculation after an edit", steps: [type(26, "id"), calculate, type(5, "20,31"), calculate], shown: true },
];

// The window's answer to each list of steps (and the files they open as they are now), asked once for all engines.
const desktopAnswers = new Map();
function desktop(steps) {
  const key = JSON.stringify(steps.map((step) => (step.open ? { ...step, bytes: readFileSync(step.open).toString("base64") } : step)));
  if (!desktopAnswers.has(key)) desktopAnswers.set(key, askDesktop(steps));
  return desktopAnswers.get(key);
}
function askDesktop(steps) {
  const env = { ...process.env, LC_ALL: "uk_UA.UTF-8", QT_QPA_PLATFORM: "offscreen" };
  return JSON.parse(execFileSync(desktopTool, [], { input: JSON.stringify({ steps }), env, maxBuffer: 64 << 20, stdio: ["pipe", "pipe", "ignore"] }));
}

// Runs the steps in the page; the error boxes are read and closed with Enter,
// and so are the messages about a file.
async function run(page, steps, messages = []) {
  const errors = [];
  for (const step of steps) {
    if (step.open) {
      await page.evaluate(() => { window.brvOpened = false; document.addEventListener("brv-opened", () => { window.brvOpened = true; }, { once: true }); });
      await page.upload("#OpenFile", step.open);
      await waitFor(page, () => window.brvOpened);
      if (await page.$eval("#MessageBox", (d) => d.open)) {
        messages.push(await page.$eval("#MessageText", (e) => e.textContent));
        await page.press("Enter");
      }
    } else if (step.type) {
      await page.$eval(`#Edit${step.type[0]}`, (e, text) => { e.value = text; e.dispatchEvent(new Event("input", { bubbles: true })); }, step.type[1]);
    } else if (step.check) {
      if ((await page.$eval(`#CheckBox${step.check[0]}`, (e) => e.checked)) !== step.check[1]) await page.click(`#CheckBox${step.check[0]}`);
    } else {
      await page.click("#BitBtn1");
      if (await page.$eval("#MessageBox", (d) => d.open)) {
        errors.push(await page.$eval("#MessageText", (e) => e.textContent));
        assert.equal(await page.$eval("#MessageBox", (d) => d.getAttribute("role")), "alertdialog");
        await page.press("Enter");
        assert.equal(await page.$eval("#MessageBox", (d) => d.open), false, "Enter closes the error box");
      }
    }
  }
  return errors;
}

async function pageState(page) {
  return page.evaluate(() => {
    const argb = (css) => {
      const [r, g, b] = css.match(/\d+/g).map(Number);
      return (0xff000000 | (r << 16) | (g << 8) | b) >>> 0;
    };
    const fields = [];
    for (let f = 1; f <= 28; ++f) {
      const e = document.getElementById(`Edit${f}`);
      fields.push({ text: e.value, enabled: !e.disabled, argb: argb(getComputedStyle(e).backgroundColor), tip: e.title });
    }
    const checks = [];
    for (let n = 16; n <= 25; ++n) checks.push(document.getElementById(`CheckBox${n}`).checked);
    const controls = {};
    for (const e of document.querySelectorAll("#ClientArea [id]")) {
      controls[e.id] = { caption: e.classList.contains("label") ? e.textContent : "", left: e.offsetLeft, top: e.offsetTop,
                         width: e.offsetWidth, height: e.offsetHeight, visible: !e.classList.contains("hidden") };
    }
    return { fields, checks, controls };
  });
}

// The page's chart area: the canvas, each visible caption's box white, the symbol picture drawn.
async function chartArea(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById("Image3");
    const area = document.createElement("canvas");
    area.width = canvas.width;
    area.height = canvas.height;
    const g = area.getContext("2d");
    g.drawImage(canvas, 0, 0);
    for (const e of canvas.parentElement.children) {
      if (e === canvas || !e.id || e.classList.contains("hidden") || e.classList.contains("frame") || e.classList.contains("title")) continue;
      const x = e.offsetLeft - canvas.offsetLeft, y = e.offsetTop - canvas.offsetTop;
      if (e.tagName === "IMG") g.drawImage(e, x, y);
      else { g.fillStyle = "#fff"; g.fillRect(x, y, e.offsetWidth, e.offsetHeight); }
    }
    const bytes = g.getImageData(0, 0, area.width, area.height).data;
    let s = "";
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(s);
  });
  return Buffer.from(base64, "base64");
}

// Pixels that differ outside the glyphs: inside a visible caption box over the
// chart, a pixel the desktop painted non-white is a glyph pixel (with `wholeBoxes`, the whole box is left out).
function differences(pagePixels, window, wholeBoxes = false) {
  const desk = Buffer.from(window.pixels, "base64");
  const boxes = window.controls.filter((c) => c.chart && c.visible && c.name !== "Image4")
    .map((c) => [c.left - 16, c.top - 24, c.left - 16 + c.width, c.top - 24 + c.height]);
  const list = [];
  for (let y = 0; y < window.height; ++y) {
    for (let x = 0; x < window.width; ++x) {
      const i = 4 * (y * window.width + x);
      if (pagePixels[i] === desk[i] && pagePixels[i + 1] === desk[i + 1] && pagePixels[i + 2] === desk[i + 2]) continue;
      const inBox = boxes.some(([l, t, r, b]) => x >= l && x < r && y >= t && y < b);
      const white = desk[i] === 255 && desk[i + 1] === 255 && desk[i + 2] === 255;
      if (inBox && (wholeBoxes || !white)) continue;
      list.push(`${x},${y}`);
    }
  }
  return list;
}

// A real paste of `text` into a field: the text goes onto the clipboard through a copy the
// keyboard asks for (Ctrl+C, its data set by the test), then Ctrl+V in the field, its text selected.
async function pasteInto(page, field, text) {
  await page.evaluate((t) => {
    addEventListener("copy", (e) => {
      e.clipboardData.setData("text/plain", t);
      e.preventDefault();
      e.stopImmediatePropagation();
    }, { once: true, capture: true });
  }, text);
  await page.$eval(`#Edit${field}`, (e) => { e.focus(); e.select(); });
  await page.press("Control+KeyC");
  await page.press("Control+KeyV");
}

async function copiedResults(page) {
  await page.evaluate(() => {
    window.copied = null;
    window.addEventListener("copy", (e) => { window.copied = e.clipboardData.getData("text/plain"); }, { once: true });
  });
  await page.press("Control+Shift+KeyR");
  return page.evaluate(() => window.copied);
}

// Polls the page until the expression is true (a guard against a hang, not a timing).
async function waitFor(page, fn, what = String(fn)) {
  for (let i = 0; !(await page.evaluate(fn)); ++i) {
    if (i > 2400) throw new Error(`waited 2 min for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The files downloaded into the browser's folder since it was emptied, once `done` holds for them.
async function downloaded(browser, done) {
  let files = [];
  for (let i = 0; i < 2400 && !done(files = readdirSync(browser.downloads).filter((n) => !n.endsWith(".part"))); ++i)
    await new Promise((r) => setTimeout(r, 50));
  return files;
}
function emptyDownloads(browser) {
  rmSync(browser.downloads, { recursive: true, force: true });
  mkdirSync(browser.downloads, { recursive: true });
}

const results = [];
let engine = "";
// BRV_PAGE_TESTS=regex runs only the tests whose names match (the page opened for the others is not).
const only = process.env.BRV_PAGE_TESTS ? new RegExp(process.env.BRV_PAGE_TESTS) : null;
async function test(name, body) {
  if (only && !only.test(name)) return;
  const started = Date.now();
  try {
    await body();
    results.push({ name, ok: true });
    console.log(`ok   ${engine}: ${name} (${Date.now() - started} ms)`);
  } catch (error) {
    results.push({ name, ok: false });
    console.log(`FAIL ${engine}: ${name}\n     ${String(error.stack || error).split("\n").slice(0, 12).join("\n     ")}`);
  }
}

async function suite(browser) {
  const requests = [];
  await test("the layout: every control at the window's place and size, with its caption", async () => {
    const page = await browser.open(html, requests);
    const window = desktop([]);
    const state = await pageState(page);
    assert.ok(window.layout.length > 150);
    for (const c of window.layout) {
      const p = state.controls[c.name];
      assert.ok(p, `${c.name} is on the page`);
      // Group boxes and the button are drawn by the browser; their place and size are the window's.
      assert.deepEqual([p.left, p.top, p.width, p.height], [c.left, c.top, c.width, c.height], c.name);
    }
    assert.equal(await page.$eval("#Edit1", (e) => e.getAttribute("aria-label")), "D1");
    assert.equal(await page.$eval("#Edit26", (e) => e.getAttribute("aria-label")), "Ідентифікаційні дані користувача");
    assert.equal(await page.$eval("#Edit28", (e) => e.getAttribute("aria-label")), "Dmax");
    assert.equal(await page.$eval("#CheckBox20", (e) => e.getAttribute("aria-label")), "D20 у вибірці");
    assert.equal(await page.evaluate(() => document.activeElement.id), "Edit1", "the first field has the focus when ready");
    await page.close();
  });

  for (const batch of batches) {
    await test(`batch: ${batch.name}`, async () => {
      const page = await browser.open(html, requests);
      const errors = await run(page, batch.steps);
      const window = desktop(batch.steps);
      const state = await pageState(page);
      assert.deepEqual(errors, window.errors, "error boxes");
      assert.deepEqual(state.fields, window.fields, "fields: text, enabled, colour, tip");
      assert.deepEqual(state.checks, window.checks, "check boxes");
      for (const c of window.controls) {
        const p = state.controls[c.name];
        assert.equal(p.visible, c.visible, `${c.name} shown`);
        if (!c.visible) continue;
        assert.deepEqual({ caption: p.caption, left: p.left, top: p.top, width: p.width },
                         { caption: c.caption, left: c.left, top: c.top, width: c.width }, c.name);
      }
      const shown = window.resultsText !== "";
      assert.equal(shown, Boolean(batch.shown), "results shown");
      if (shown) assert.equal(await copiedResults(page), window.resultsText, "copied results");
      const diff = differences(await chartArea(page), window);
      assert.equal(diff.length, 0, `chart pixels differ at ${diff.slice(0, 10).join(" ")}`);
      await page.close();
    });
  }

  await test("the accessibility tree: every field, check box, button, group, result and picture named as in the window", async () => {
    const page = await browser.open(html, requests);
    const window = desktop([type(26, "Партія 1"), calculate]);
    await run(page, [type(26, "Партія 1"), calculate]);
    const count = (role) => window.accessible.filter((a) => a.role === role).length;
    assert.deepEqual(["textbox", "checkbox", "button", "status", "image"].map(count), [28, 10, 1, 4, 5], "the window's controls of each role");
    const wrong = [];
    for (const a of window.accessible) {
      const why = await page.named(`#${a.name}`, a.role, a.accessibleName);
      if (why) wrong.push(why);
    }
    assert.deepEqual(wrong, []);
    await page.close();
  });

  // The layout font's kern table is one subtable longer than its length field says; the
  // engines' font sanitizers drop such a table, and the captions with it their kerning.
  await test("captions keep the font's kerning", async () => {
    const page = await browser.open(html, requests);
    const [kerned, plain] = await page.$eval("#Label99", (e) => {
      const caption = e.textContent;
      e.textContent = "AVATWAYoТуГа";  // pairs the font kerns, by 4 px in all at 11 px
      const width = () => { const r = document.createRange(); r.selectNodeContents(e); return r.getBoundingClientRect().width; };
      const normal = width();
      e.style.fontKerning = "none";
      const none = width();
      e.style.fontKerning = "";
      e.textContent = caption;
      return [normal, none];
    });
    assert.ok(plain - kerned >= 2, `kerned ${kerned} px, without kerning ${plain} px`);
    await page.close();
  });

  await test("the red field's tip and its accessible state", async () => {
    const page = await browser.open(html, requests);
    await run(page, [type(26, "id"), type(3, "20,1a"), calculate]);
    assert.equal(await page.$eval("#Edit3", (e) => e.title), "Символ 5 («a») — не число");
    assert.equal(await page.$eval("#Edit3", (e) => e.getAttribute("aria-invalid")), "true");
    await run(page, [type(3, "20,1"), calculate]);
    assert.equal(await page.$eval("#Edit3", (e) => e.title), "");
    await page.close();
  });

  // Each file of one batch opened after a first good one: a refused file changes nothing and says why, as the
  // window says it. A file of several batches opens the series below the form (the series' tests).
  const sizes = ["20,1", "20,2", "20,2", "20,3", "20,3", "20,3", "20,35", "20,35", "20,35", "20,35", "20,4", "20,4", "20,4", "20,45", "20,45", "20,5"];
  const header = `Ідентифікація;Dmin;Dmax;${sizes.map((_, i) => `D${i + 1}`).join(";")}\n`;
  const files = [
    { name: "a batch with a header, 16 sizes", text: `${header}Партія 7;20,00;20,70;${sizes.join(";")}\n` },
    { name: "a letter in a size", text: `Партія 8;20,00;20,70;20,1a;${sizes.slice(1).join(";")}\n` },
    { name: "26 sizes", text: `П 1;20,00;20,70;${[...sizes, ...sizes.slice(0, 10)].join(";")}\n` },
    { name: "a column of sizes", text: sizes.join("\n") + "\n" },
    { name: "a byte that is not UTF-8", bytes: Buffer.concat([Buffer.from("Партія \xff;20,00;20,70;", "latin1"), Buffer.from(sizes.join(";") + "\n")]) },
    { name: "nothing but a header", text: header },
  ];
  for (const file of files) {
    await test(`open a measurements file: ${file.name}`, async () => {
      const first = join(work, "first.brv.csv"), path = join(work, "batch.csv");
      writeFileSync(first, files[0].text);
      writeFileSync(path, file.bytes ?? file.text);
      const steps = [{ open: first }, { open: path }];
      const page = await browser.open(html, requests);
      const messages = [];
      await run(page, steps, messages);
      const window = desktop(steps);
      const state = await pageState(page);
      assert.deepEqual(messages, window.messages, "messages");
      assert.deepEqual(state.fields, window.fields, "fields");
      assert.deepEqual(state.checks, window.checks, "check boxes");
      await page.close();
    });
  }

  // ---- A file of several batches: the series below the form ----
  // Two series (their limits differ), a stage line, a refused row and a batch far off its series' mean;
  // the figures and charts expected are brv-report's for the same file.
  const seriesFile = join(work, "зміни.csv");
  const shifted = (delta) => sizes.map((v) => (Number(v.replace(",", ".")) + delta).toFixed(3).replace(".", ","));
  const seriesLines = [header.trimEnd()];
  const deltas = [0, 0.01, -0.01, 0.02, 0, 0.15, -0.02, 0.01, 0, -0.01, 0.02, 0];
  deltas.forEach((delta, i) => {
    if (i === 7) seriesLines.push("#stage: після заміни різця");
    seriesLines.push(`Вал ${i + 1};20,00;20,70;${shifted(delta).join(";")}`);
    if (i === 3) seriesLines.push(`Вал зіпсований;20,00;20,70;20,1a;${sizes.slice(1).join(";")}`);
  });
  for (let i = 0; i < 3; ++i) seriesLines.push(`Втулка ${i + 1};19,90;20,80;${shifted(0.03 * i).join(";")}`);
  const seriesText = seriesLines.join("\n") + "\n";
  let reportAnswer = null;  // brv-report's JSON and PNG files for the file, asked once
  function report() {
    if (reportAnswer) return reportAnswer;
    writeFileSync(seriesFile, seriesText);
    const pngs = join(work, "series-png");
    const run = spawnSync(reportTool, ["--control-charts", "--format", "json", "--png", pngs, seriesFile],
                          { env: { ...process.env, LC_ALL: "uk_UA.UTF-8" }, maxBuffer: 64 << 20 });
    assert.ok(run.status === 0 || run.status === 1, `brv-report: ${run.status} ${run.stderr}`);
    const png = (k, kind) => readFileSync(join(pngs, `series-${k + 1}-${kind}.png`)).toString("base64");
    const json = JSON.parse(run.stdout.toString());
    reportAnswer = { json, png: json.map((_, k) => ["xbar", "s", "histogram"].map((kind) => png(k, kind))) };
    return reportAnswer;
  }
  // A double's bits in hexadecimal, as the page gives its figures beside their texts.
  const bits = (value) => { const b = Buffer.alloc(8); b.writeDoubleBE(value); return b.toString("hex"); };
  const fixed = (value, decimals) => value.toFixed(decimals).replace(".", ",");
  async function openSeries(page) {
    const first = join(work, "first.brv.csv");
    writeFileSync(first, files[0].text);
    writeFileSync(seriesFile, seriesText);
    const messages = [];
    await run(page, [{ open: first }, { open: seriesFile }], messages);
    return messages;
  }
  // The pixels of an image given as PNG, decoded by the browser; and of a canvas on the page.
  const decodePng = async (page, base64) => Buffer.from(await page.evaluate(async (data) => {
    const image = new Image();
    image.src = "data:image/png;base64," + data;
    await image.decode();
    const c = document.createElement("canvas");
    c.width = image.width;
    c.height = image.height;
    const g = c.getContext("2d");
    g.drawImage(image, 0, 0);
    const bytes = g.getImageData(0, 0, c.width, c.height).data;
    let s = `${c.width}x${c.height}:`;
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }, base64), "base64").toString("latin1");
  const canvasPixels = async (page, selector) => Buffer.from(await page.$eval(selector, (c) => {
    const bytes = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let s = `${c.width}x${c.height}:`;
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }), "base64").toString("latin1");
  // Two images ("WxH:" then RGBA) compared outside the chart's text boxes (each grown by a pixel: the
  // browser's glyphs are smoothed, the report's are not); the boxes as the core places them.
  async function chartDifferences(page, series, kind, a, b) {
    const [sizeA, pixelsA] = [a.slice(0, a.indexOf(":")), a.slice(a.indexOf(":") + 1)];
    const [sizeB, pixelsB] = [b.slice(0, b.indexOf(":")), b.slice(b.indexOf(":") + 1)];
    assert.equal(sizeA, sizeB, "chart size");
    const [width, height] = sizeA.split("x").map(Number);
    const drawn = JSON.parse(await page.evaluate((k, t, w, h) => window.brvCore.ccall("brv_series_chart", "string",
      ["number", "number", "number", "number"], [k, t, w, h]), series, kind, width, height));
    const boxes = drawn.texts.map((t) => [t.left - 1, t.top - 1, t.left + t.width + 1, t.top + t.height + 1]);
    const list = [];
    let compared = 0, inked = 0;
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        if (boxes.some(([l, t, r, bt]) => x >= l && x < r && y >= t && y < bt)) continue;
        const i = 4 * (y * width + x);
        ++compared;
        const same = [0, 1, 2].every((c) => pixelsA.charCodeAt(i + c) === pixelsB.charCodeAt(i + c));
        if (!same) list.push(`${x},${y}`);
        else if (pixelsA.charCodeAt(i) !== 255 || pixelsA.charCodeAt(i + 1) !== 255 || pixelsA.charCodeAt(i + 2) !== 255) ++inked;
      }
    }
    assert.ok(compared > width * height / 2 && inked > 1000, `compared ${compared} pixels, ${inked} of them drawn`);
    return list;
  }

  await test("series: a file of several batches shows its series below the form, with brv-report's figures", async () => {
    const page = await browser.open(html, requests);
    assert.equal(await page.$eval("#Series", (e) => e.hidden), true, "no series before a file of several batches");
    const messages = await openSeries(page);
    assert.deepEqual(messages, [], "no message");
    // The form keeps the batch it held.
    assert.deepEqual((await pageState(page)).fields, desktop([{ open: join(work, "first.brv.csv") }]).fields, "the form's fields");
    const { json } = report();
    assert.equal(json.length, 2);
    const shown = await page.evaluate(() => {
      const section = document.getElementById("Series");
      return {
        hidden: section.hidden,
        note: document.getElementById("SeriesNote").textContent,
        series: [...section.querySelectorAll("section.series")].map((s) => ({
          title: s.querySelector("h3").textContent,
          rows: [...s.querySelectorAll("table.batches tbody tr")].map((r) => ({
            line: r.dataset.line, mean: r.dataset.meanBits, s: r.dataset.sBits, cells: [...r.cells].map((c) => c.textContent) })),
          stages: [...s.querySelectorAll("table.figures")].map((t) => Object.fromEntries(
            [...t.querySelectorAll("td[data-figure]")].map((c) => [c.dataset.figure, { bits: c.dataset.bits, text: c.textContent }]))),
        })),
      };
    });
    assert.equal(shown.hidden, false);
    assert.match(shown.note, /«зміни\.csv».*рядки 6\b/, "the refused row named by its line");
    assert.equal(shown.series.length, json.length);
    json.forEach((expected, k) => {
      const got = shown.series[k];
      assert.equal(got.title, `Серія ${k + 1}: Dmin = ${fixed(expected.dmin, 3)} мм, Dmax = ${fixed(expected.dmax, 3)} мм, партій: ${expected.batches}`);
      assert.equal(got.rows.length, expected.points.length, `series ${k + 1}: one row a batch`);
      expected.points.forEach((p, i) => {
        const row = got.rows[i];
        assert.equal(Number(row.line), p.line, `series ${k + 1}, batch ${i + 1}: data-line`);
        assert.equal(row.mean, bits(p.mean), "mean");
        assert.equal(row.s, bits(p.S), "S");
        assert.deepEqual(row.cells.slice(0, 6), [String(i + 1), String(p.line), p.identification, String(p.n), fixed(p.mean, 4), fixed(p.S, 4)]);
        const rules = [...(p.rules || []).map((r) => `${r} — `), ...((p.sRules || []).length ? ["S — "] : [])];
        if (rules.length === 0) assert.equal(row.cells[6], "—", "no rule met");
        else assert.deepEqual(row.cells[6].split("; ").map((w) => w.slice(0, w.indexOf(" — ") + 3)), rules, "the rules met, in words");
      });
      assert.equal(got.stages.length, expected.stages.length, "a table of figures a stage");
      expected.stages.forEach((stage, g) => {
        for (const name of ["grandMean", "sigmaWithin", "sigmaOverall", "Cp", "Cpk", "Pp", "Ppk"]) {
          const cell = got.stages[g][name];
          assert.equal(cell.bits, stage[name] === null ? "null" : bits(stage[name]), `series ${k + 1}, stage ${g + 1}: ${name}`);
          const decimals = { grandMean: 4, sigmaWithin: 5, sigmaOverall: 5 }[name] ?? 2;
          if (stage[name] === null) assert.match(cell.text, /^не визначено/, name);
          else assert.equal(cell.text.replace(" мм", ""), fixed(stage[name], decimals), name);
        }
      });
    });
    // The series' flagged batch and its stages, as the file was made.
    assert.ok(json[0].points[5].rules.includes(1), "the batch far off is flagged by rule 1");
    assert.equal(json[0].stages.length, 2);
    await page.close();
  });

  await test("series: Enter or a double click on a row loads its batch into the form, Ctrl+Z takes it back", async () => {
    const page = await browser.open(html, requests);
    await openSeries(page);
    // The batch of the third row as a file of its own, opened in the window: what the form must hold.
    const third = join(work, "third.csv");
    writeFileSync(third, `${seriesLines[0]}\n${seriesLines[3]}\n`);
    const expected = desktop([{ open: join(work, "first.brv.csv") }, { open: third }]);
    const before = await pageState(page);
    await page.focus("#Series table.batches tbody tr");
    await page.press("ArrowDown");
    await page.press("ArrowDown");
    assert.equal(await page.evaluate(() => document.activeElement.dataset.line), "4", "the arrows move to the third row");
    await page.press("Enter");
    let state = await pageState(page);
    assert.deepEqual(state.fields, expected.fields, "the batch in the fields");
    assert.deepEqual(state.checks, expected.checks, "its sample size in the check boxes");
    await page.press("Control+KeyZ");
    state = await pageState(page);
    assert.deepEqual(state.fields, before.fields, "Ctrl+Z: the fields as before");
    assert.deepEqual(state.checks, before.checks, "Ctrl+Z: the check boxes as before");
    // A double click on the second series' last row, then a calculation of it.
    await page.evaluate(() => {
      const rows = document.querySelectorAll("#Series section.series:nth-of-type(2) table.batches tbody tr");
      rows[rows.length - 1].dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));
    });
    assert.equal(await page.$eval("#Edit26", (e) => e.value), "Втулка 3");
    assert.equal(await page.$eval("#Edit27", (e) => e.value), "19,90");
    await page.close();
  });

  await test("series: the charts are brv-report's PNG files, pixel for pixel outside their texts", async () => {
    const page = await browser.open(html, requests);
    await openSeries(page);
    const { json, png } = report();
    const wrong = [];
    for (let k = 0; k < json.length; ++k) {
      for (let kind = 0; kind < 3; ++kind) {
        const selector = `#Series canvas[data-series="${k}"][data-kind="${kind}"]`;
        const diff = await chartDifferences(page, k, kind, await canvasPixels(page, selector), await decodePng(page, png[k][kind]));
        if (diff.length) wrong.push(`series ${k + 1} chart ${kind}: ${diff.length} pixels differ, at ${diff.slice(0, 6).join(" ")}`);
      }
    }
    assert.deepEqual(wrong, []);
    await page.close();
  });

  await test("series: a chart saved and copied from the keyboard", async () => {
    const page = await browser.open(html, requests);
    await openSeries(page);
    emptyDownloads(browser);
    await page.focus(`#Series canvas[data-series="0"][data-kind="1"]`);
    await page.press("Control+Shift+KeyS");
    const files = await downloaded(browser, (names) => names.some((n) => n.endsWith(".png")));
    const today = await page.evaluate(() => { const d = new Date(); return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`; });
    assert.deepEqual(files, [`зміни_серія_1_s_${today}.png`]);
    const saved = await decodePng(page, readFileSync(join(browser.downloads, files[0])).toString("base64"));
    const diff = await chartDifferences(page, 0, 1, saved, await decodePng(page, report().png[0][1]));
    assert.equal(diff.length, 0, `saved chart differs at ${diff.slice(0, 10).join(" ")}`);
    await page.evaluate(() => {
      window.chartCopied = null;
      document.addEventListener("brv-chart-copied", (e) => { window.chartCopied = e.detail; }, { once: true });
    });
    await page.focus(`#Series canvas[data-series="1"][data-kind="0"]`);
    await page.press("Control+Shift+KeyC");
    await waitFor(page, () => window.chartCopied !== null);
    assert.equal(await page.evaluate(() => window.chartCopied), true);
    await page.close();
  });

  await test("series: charts, buttons and tables named in Ukrainian in the accessibility tree", async () => {
    const page = await browser.open(html, requests);
    await openSeries(page);
    const names = [
      ['#Series canvas[data-series="0"][data-kind="0"]', "image", "Контрольна карта середніх X̄, серія 1"],
      ['#Series canvas[data-series="0"][data-kind="1"]', "image", "Контрольна карта S, серія 1"],
      ['#Series canvas[data-series="1"][data-kind="2"]', "image", "Гістограма розмірів, серія 2"],
      ["#Series section.series .tools button", "button", "Копіювати графік: контрольна карта середніх X̄, серія 1"],
      ["#Series section.series .tools button + button", "button", "Зберегти графік: контрольна карта середніх X̄, серія 1"],
      ["#Series table.batches", "table", "Партії серії 1"],
    ];
    const wrong = [];
    for (const [selector, role, name] of names) {
      const why = await page.named(selector, role, name);
      if (why) wrong.push(why);
    }
    assert.deepEqual(wrong, []);
    await page.close();
  });

  // ---- Screens: phones and a tablet (touch, three device pixels a CSS pixel), a laptop, and the
  // laptop at 200 % (a 1280 × 720 window is then 640 × 360 CSS pixels of two device pixels each) ----
  const screens = [
    { name: "a phone, 360 × 740", width: 360, height: 740, scale: 3, touch: true },
    { name: "a phone, 390 × 844", width: 390, height: 844, scale: 3, touch: true },
    { name: "a tablet, 768 × 1024", width: 768, height: 1024, scale: 3, touch: true },
    { name: "a laptop, 1280 × 720", width: 1280, height: 720, scale: 1, touch: false },
    { name: "a laptop, 1280 × 720 at 200 %", width: 640, height: 360, scale: 2, touch: false },
  ];
  // Every control the user works with: inside the screen's width once scrolled to, on top where it
  // is, and on a touch screen or in the compact arrangement at least 44 × 44 CSS pixels.
  async function unreachable(page, selector, touchSize) {
    return page.evaluate((sel, size) => {
      const root = document.documentElement;
      const wrong = [];
      for (const e of document.querySelectorAll(sel)) {
        if (e.closest(".hidden") || e.closest("[hidden]") || getComputedStyle(e).display === "none") continue;
        e.scrollIntoView({ block: "center", inline: "nearest" });
        const r = e.getBoundingClientRect();
        const name = e.id || e.getAttribute("aria-label") || e.textContent.trim().slice(0, 30);
        if (r.left < 0 || r.right > root.clientWidth + 0.5) wrong.push(`${name} outside the width: ${r.left}…${r.right}`);
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        if (!hit || !(hit === e || e.contains(hit))) wrong.push(`${name} covered by ${hit && (hit.id || hit.tagName)}`);
        if (size && (r.width < size - 0.01 || r.height < size - 0.01)) wrong.push(`${name} ${r.width} × ${r.height} px`);
      }
      window.scrollTo(0, 0);
      return wrong;
    }, selector, touchSize);
  }
  const noSidewaysScroll = (page) => page.evaluate(() =>
    [document.documentElement.scrollWidth, document.body.scrollWidth].map((w) => w - document.documentElement.clientWidth));

  for (const screen of screens) {
    if (!browser.screens || (screen.touch && !browser.screens.touch) || (screen.scale !== 1 && browser.screens.scaled === false)) {
      const lacking = !browser.screens ? "a screen of its own" : screen.touch && !browser.screens.touch ? "a touch screen" : "a scaled screen";
      console.log(`skip ${engine}: screen: ${screen.name} (the driver cannot give a page ${lacking})`);
      continue;
    }
    const press = (page, selector) => (screen.touch ? page.tap(selector) : page.click(selector));
    const compact = screen.touch || screen.width < 990;
    const size = compact ? 44 : 0;
    await test(`screen: ${screen.name}: every control reachable${size ? " and a finger's size" : ""}, no sideways scrolling`, async () => {
      const page = await browser.open(html, requests, screen);
      assert.deepEqual(await page.evaluate(() => [innerWidth, innerHeight, devicePixelRatio]), [screen.width, screen.height, screen.scale], "the screen");
      assert.equal(await page.evaluate(() => document.documentElement.classList.contains("compact")), compact, "the compact arrangement");
      assert.deepEqual(await noSidewaysScroll(page), [0, 0], "scroll width beyond the screen's");
      assert.deepEqual(await unreachable(page, "#ClientArea input, #ClientArea button", size), [], "the form's controls");
      if (compact) {
        assert.deepEqual(await unreachable(page, "#MenuButton", size), [], "the menu button");
        await press(page, "#MenuButton");
        assert.deepEqual(await unreachable(page, "#Commands button", size), [], "the commands in the menu");
        await press(page, "#MenuButton");
        assert.equal(await page.$eval("#Commands", (e) => getComputedStyle(e).display), "none", "the menu closed again");
      } else {
        assert.deepEqual(await unreachable(page, "#Commands button", size), [], "the commands");
      }
      await openSeries(page);
      assert.deepEqual(await noSidewaysScroll(page), [0, 0], "with the series shown: scroll width beyond the screen's");
      assert.deepEqual(await unreachable(page, "#Series button, #Series canvas", size), [], "the series' charts and buttons");
      // The charts drawn at the width there is keep their texts apart (a text's box holds a pixel
      // above and below its glyphs, which the names of lines close together may share).
      const overlapping = await page.evaluate(() => {
        const wrong = [];
        for (const c of document.querySelectorAll("#Series canvas")) {
          const { texts } = JSON.parse(window.brvCore.ccall("brv_series_chart", "string", ["number", "number", "number", "number"],
                                                            [Number(c.dataset.series), Number(c.dataset.kind), c.width, c.height]));
          for (let i = 0; i < texts.length; ++i)
            for (let j = i + 1; j < texts.length; ++j) {
              const [a, b] = [texts[i], texts[j]];
              if (a.left < b.left + b.width && b.left < a.left + a.width && a.top + 1 < b.top + b.height - 1 && b.top + 1 < a.top + a.height - 1)
                wrong.push(`${c.getAttribute("aria-label")} (${c.width} px): «${a.text}» over «${b.text}»`);
            }
        }
        return wrong;
      });
      assert.deepEqual(overlapping, [], "texts over texts");
      assert.deepEqual(await unreachable(page, "#Series table.batches tbody tr", 0), [], "the series' rows");
      if (size) {
        const heights = await page.evaluate(() => [...document.querySelectorAll("#Series table.batches tbody tr")].map((r) => r.getBoundingClientRect().height));
        assert.ok(heights.every((h) => h >= 44 - 0.01), `rows ${Math.min(...heights)} px high`);
      }
      await page.close();
    });

    await test(`screen: ${screen.name}: a calculation by ${screen.touch ? "taps" : "clicks"} and typing, the cascade and the error box`, async () => {
      const page = await browser.open(html, requests, screen);
      // A tap selects the field's text, as entering it does in the window; a mouse selects it with Ctrl+A.
      const into = async (field, text) => {
        if (screen.touch) await page.tap(`#Edit${field}`);
        else {
          await page.click(`#Edit${field}`);
          await page.press("Control+KeyA");
        }
        await page.type(text);
      };
      await into(26, "Партія 1");
      await into(1, "20,4");
      await press(page, "#BitBtn1");
      const steps = [type(26, "Партія 1"), type(1, "20,4"), calculate];
      let window = desktop(steps);
      let state = await pageState(page);
      assert.deepEqual(state.fields, window.fields, "fields");
      const results = ["Label95", "Label79", "Label80", "Label81"];
      assert.deepEqual(results.map((name) => state.controls[name].caption), results.map((name) => window.controls.find((c) => c.name === name).caption),
                       "the four results");
      assert.deepEqual(await noSidewaysScroll(page), [0, 0], "with results: scroll width beyond the screen's");
      // The chart: drawn for the screen's pixels, and at the window's pixels (what is saved) the window's own.
      const canvas = await page.$eval("#Image3", (c) => [c.width, c.height, c.getBoundingClientRect().width]);
      assert.ok(Math.abs(canvas[0] / canvas[2] - screen.scale) < 0.02, `the chart drawn for the screen's pixels: ${canvas}`);
      const windowChart = Buffer.from(await page.evaluate(() => {
        const at = window.brvCore.ccall("brv_window_chart", "number", [], []);
        const bytes = window.brvCore.HEAPU8.subarray(at);  // after the call, which may grow the memory
        const c = document.getElementById("Image3");
        const count = 4 * Number(c.style.width.replace("px", "")) * Number(c.style.height.replace("px", ""));
        let s = "";
        for (let i = 0; i < count; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, Math.min(count, i + 0x8000)));
        return btoa(s);
      }), "base64");
      // Outside the captions and the symbol picture, which the page lays over the chart.
      const symbol = window.controls.find((c) => c.name === "Image4");
      const diff = differences(windowChart, window, true).filter((xy) => {
        const [x, y] = xy.split(",").map(Number);
        return !(x >= symbol.left - 16 && x < symbol.left - 16 + symbol.width && y >= symbol.top - 24 && y < symbol.top - 24 + symbol.height);
      });
      assert.equal(diff.length, 0, `the chart at the window's pixels differs at ${diff.slice(0, 10).join(" ")}`);
      // A fault: the error box on the screen, closed by its button.
      await run(page, every("20,00"));
      await press(page, "#BitBtn1");
      const faulted = [...steps, ...every("20,00"), calculate];
      window = desktop(faulted);
      assert.equal(await page.$eval("#MessageBox", (d) => d.open), true, "the error box is open");
      assert.deepEqual([await page.$eval("#MessageText", (e) => e.textContent)], window.errors, "its text");
      assert.deepEqual(await unreachable(page, "#MessageOk", size), [], "its button");
      assert.deepEqual(await page.$eval("#MessageBox", (d) => { const r = d.getBoundingClientRect(); return r.left >= 0 && r.right <= document.documentElement.clientWidth; }), true,
                       "the error box within the screen's width");
      await press(page, "#MessageOk");
      assert.equal(await page.$eval("#MessageBox", (d) => d.open), false, "its button closes it");
      // The cascade: D16 off takes D17 … D25 with it.
      await press(page, "#CheckBox16");
      window = desktop([...faulted, check(16, false)]);
      state = await pageState(page);
      assert.deepEqual(state.checks, window.checks, "check boxes");
      assert.deepEqual(state.fields, window.fields, "fields after the cascade");
      await page.close();
    });
  }

  await test("a column pasted into D1 is the batch; one too long changes nothing", async () => {
    const page = await browser.open(html, requests);
    const paste = (field, text) => pasteInto(page, field, text);
    const column = Array.from({ length: 17 }, (_, i) => `20,${10 + i}`);
    await paste(1, column.join("\r\n") + "\r\n");
    let state = await pageState(page);
    assert.deepEqual(state.fields.slice(0, 18).map((f) => f.text), [...column, ""]);
    assert.deepEqual(state.checks.map(Number), [1, 1, 0, 0, 0, 0, 0, 0, 0, 0]);
    await paste(1, Array(26).fill("20,1").join("\n"));
    assert.equal(await page.$eval("#MessageText", (e) => e.textContent),
                 "Вставлений у поле D1 стовпчик має 26 рядків, а вибірка — це від 15 до 25 розмірів. Нічого не змінено.");
    await page.press("Enter");
    state = await pageState(page);
    assert.deepEqual(state.fields.slice(0, 18).map((f) => f.text), [...column, ""]);
    // Ctrl+Z in a field not typed in since takes the column back as one step.
    await page.focus("#Edit3");
    await page.press("Control+KeyZ");
    state = await pageState(page);
    assert.deepEqual(state.fields.slice(0, 25).map((f) => f.text), (await desktop([]).fields).slice(0, 25).map((f) => f.text));
    assert.deepEqual(state.checks, Array(10).fill(true));
    await paste(1, column.join("\r\n") + "\r\n");
    // One line with its break goes in as typed, without the break.
    await page.$eval("#Edit26", (e) => { e.value = ""; e.focus(); });
    await paste(26, "Партія\n9\n");
    assert.equal(await page.$eval("#Edit26", (e) => e.value), "Партія 9");
    await page.close();
  });

  // The window's shortcuts on a Ukrainian keyboard: the layout gives Cyrillic letters, the physical
  // key is the Latin one's. Each row: the key pressed with Ctrl (and Shift), where, and what the page
  // does. Where a command needs results, a calculation comes first.
  const shortcutCases = [
    { name: "Ctrl+щ opens a file", key: "щ", code: "KeyO", does: "open" },
    { name: "Ctrl+і saves the measurements", key: "і", code: "KeyS", does: "download brv.csv" },
    { name: "Ctrl+Shift+К copies the results", key: "К", code: "KeyR", shift: true, results: true, does: "copy" },
    { name: "Ctrl+Shift+К without results does nothing and does not reload", key: "К", code: "KeyR", shift: true, does: "" },
    { name: "Ctrl+Shift+С copies the chart", key: "С", code: "KeyC", shift: true, results: true, does: "copy the chart" },
    { name: "Ctrl+Shift+І saves the chart", key: "І", code: "KeyS", shift: true, results: true, does: "download png" },
    { name: "Ctrl+Shift+З prints", key: "З", code: "KeyP", shift: true, results: true, does: "print" },
    { name: "Ctrl+з prints", key: "з", code: "KeyP", results: true, does: "print" },
    { name: "Ctrl+з without results stays the browser's", key: "з", code: "KeyP", does: "", browsers: true },
    { name: "Ctrl+o on a Latin layout opens a file", key: "o", code: "KeyO", does: "open" },
    { name: "a Latin letter goes by the letter, not the key (Ctrl+z on a French keyboard's W key)", key: "z", code: "KeyW", results: true, does: "undo" },
    { name: "Ctrl+я on the button takes the results' batch back", key: "я", code: "KeyZ", results: true, does: "undo" },
  ];
  for (const row of shortcutCases) {
    await test(`shortcut: ${row.name}`, async () => {
      const page = await browser.open(html, requests);
      // A column pasted first, so that an undo has a step to take back; then a calculation where asked for.
      await pasteInto(page, 1, Array.from({ length: 17 }, (_, i) => `20,${10 + i}`).join("\n"));
      if (row.results) await run(page, [type(26, "Партія 1"), calculate]);
      else await run(page, [type(26, "Партія 1")]);
      await page.focus("#BitBtn1");
      const outcome = await page.evaluate(async (row) => {
        const did = [];
        document.execCommand = (command) => { did.push(command); return true; };
        window.print = () => did.push("print");
        document.getElementById("OpenFile").click = () => did.push("open");
        HTMLAnchorElement.prototype.click = function () { did.push("download " + this.download.split(".").slice(1).join(".")); };
        document.addEventListener("brv-chart-copied", () => did.push("copy the chart"), { once: true });
        const before = document.getElementById("Edit18").value;
        const e = new KeyboardEvent("keydown", { key: row.key, code: row.code, ctrlKey: true, shiftKey: Boolean(row.shift), bubbles: true, cancelable: true });
        document.activeElement.dispatchEvent(e);
        // A chart is encoded before it is copied or saved.
        for (let i = 0; i < 200 && did.length === 0 && /chart|png/.test(row.does); ++i) await new Promise((r) => setTimeout(r, 50));
        if (document.getElementById("Edit18").value !== before) did.push("undo");
        return { did: did.join(", "), prevented: e.defaultPrevented };
      }, row);
      assert.equal(outcome.did, row.does, "what the page did");
      assert.equal(outcome.prevented, !row.browsers, "the browser's own action prevented");
      await page.close();
    });
  }

  // Ctrl+Z in a field, as in the window: the field's own typing is undone first (by the browser),
  // then the last pasted column as one step, also once the browser's undo took the typing back.
  const undoCases = [
    { name: "not typed in since the paste: the column goes", typing: [], undone: true },
    { name: "typed in: the browser undoes the typing", typing: ["20,1"], undone: false },
    { name: "typed in, then undone by the browser: the column goes", typing: ["20,1", "20,12"], undone: true },
  ];
  for (const row of undoCases) {
    await test(`Ctrl+я in a field: ${row.name}`, async () => {
      const page = await browser.open(html, requests);
      const column = Array.from({ length: 17 }, (_, i) => `20,${10 + i}`);
      await pasteInto(page, 1, column.join("\n"));
      const prevented = await page.$eval("#Edit3", (edit, typing) => {
        edit.focus();
        for (const [i, text] of typing.entries()) {
          edit.value = text;
          edit.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: i === 0 ? "insertText" : "historyUndo" }));
        }
        const e = new KeyboardEvent("keydown", { key: "я", code: "KeyZ", ctrlKey: true, bubbles: true, cancelable: true });
        edit.dispatchEvent(e);
        return e.defaultPrevented;
      }, row.typing);
      assert.equal(prevented, row.undone, "the page took Ctrl+Z");
      const state = await pageState(page);
      const initial = desktop([]).fields;
      assert.equal(state.fields[16].text, row.undone ? initial[16].text : column[16]);
      assert.deepEqual(state.checks.map(Number), row.undone ? Array(10).fill(1) : [1, 1, 0, 0, 0, 0, 0, 0, 0, 0]);
      await page.close();
    });
  }

  // A reload or close asks first while typed measurements would be lost.
  const unloadCases = [
    { name: "as opened", steps: [], asks: false },
    { name: "an identification typed", steps: [type(26, "Партія 1")], asks: true },
    { name: "a size typed", steps: [type(3, "20,25")], asks: true },
    { name: "a size typed and typed back", steps: [type(3, "20,25"), type(3, "20,20")], asks: false },
    { name: "a row switched off", steps: [check(25, false)], asks: true },
  ];
  for (const row of unloadCases) {
    await test(`leaving the page: ${row.name}`, async () => {
      const page = await browser.open(html, requests);
      await run(page, row.steps);
      const asked = await page.evaluate(() => {
        const e = new Event("beforeunload", { cancelable: true });
        window.dispatchEvent(e);
        return e.defaultPrevented;
      });
      assert.equal(asked, row.asks);
      await page.close();
    });
  }

  // A paste of megabytes goes through the core's heap: no script error, the module keeps working.
  await test("a paste of megabytes: the fields take it, a column of them is refused, and a calculation follows", async () => {
    const page = await browser.open(html, requests);
    const big = "Партія ".repeat(300000);  // 2.4 MB of UTF-8
    // WebKit's text fields hold at most 524,288 UTF-16 units: there the paste changes nothing and says why.
    const capacity = await page.evaluate((n) => { const probe = document.createElement("input"); probe.value = "x".repeat(n); return probe.value.length; }, big.length);
    await pasteInto(page, 26, big);
    if (capacity >= big.length) {
      assert.equal(await page.$eval("#Edit26", (e) => e.value.length), big.length);
    } else {
      assert.equal(await page.$eval("#MessageText", (e) => e.textContent),
                   `Поле «Ідентифікаційні дані користувача» у цьому браузері вміщує щонайбільше ${capacity} символів, а з уставленим текстом їх було б ${big.length}. Нічого не змінено.`);
      await page.press("Enter");
      assert.equal(await page.$eval("#Edit26", (e) => e.value), "");
    }
    await pasteInto(page, 1, Array(30).fill("20,1".repeat(20000)).join("\n"));
    assert.equal(await page.$eval("#MessageText", (e) => e.textContent),
                 "Вставлений у поле D1 стовпчик має 30 рядків, а вибірка — це від 15 до 25 розмірів. Нічого не змінено.");
    await page.press("Enter");
    await pasteInto(page, 3, "20,2" + "x".repeat(200000));
    await run(page, [calculate]);
    assert.equal(await page.$eval("#Edit3", (e) => e.title), "Символ 5 («x») — не число");
    await run(page, [type(3, "20,20"), type(26, "Партія 1"), calculate]);
    assert.equal(await page.$eval("#Label95", (e) => e.classList.contains("hidden")), false, "results shown");
    assert.deepEqual(await page.evaluate(() => window.brvWatch), []);
    await page.close();
  });

  await test("Enter moves through the fields in use, then Dmin, Dmax, the identification and the button", async () => {
    const page = await browser.open(html, requests);
    await run(page, [check(16, false)]);
    const order = [];
    await page.focus("#Edit14");
    for (let i = 0; i < 5; ++i) {
      await page.press("Enter");
      order.push(await page.evaluate(() => document.activeElement.id));
    }
    assert.deepEqual(order, ["Edit15", "Edit27", "Edit28", "Edit26", "BitBtn1"]);
    await page.close();
  });

  await test("save the chart: the download has the window's name and decodes to the chart", async () => {
    const page = await browser.open(html, requests);
    emptyDownloads(browser);
    await run(page, [type(26, "Партія: 1/2"), calculate]);
    await page.press("Control+Shift+KeyS");
    const files = await downloaded(browser, (names) => names.some((n) => n.endsWith(".png")));
    const today = await page.evaluate(() => { const d = new Date(); return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`; });
    assert.deepEqual(files, [`Партія_1_2_${today}.png`]);
    const png = readFileSync(join(browser.downloads, files[0])).toString("base64");
    const decoded = Buffer.from(await page.evaluate(async (data) => {
      const image = new Image();
      image.src = "data:image/png;base64," + data;
      await image.decode();
      const c = document.createElement("canvas");
      c.width = image.width;
      c.height = image.height;
      const g = c.getContext("2d");
      g.drawImage(image, 0, 0);
      const bytes = g.getImageData(0, 0, c.width, c.height).data;
      let s = "";
      for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return btoa(s);
    }, png), "base64");
    const window = desktop([type(26, "Партія: 1/2"), calculate]);
    assert.equal(decoded.length, 4 * window.width * window.height);
    const diff = differences(decoded, window, true);
    assert.equal(diff.length, 0, `saved chart differs at ${diff.slice(0, 10).join(" ")}`);
    await page.close();
  });

  // Ctrl+S: the fields as a measurements file, named as the window names it, or why they cannot be saved.
  // The saved batch: the sizes in use (the layout's first 17, D3 typed), Dmin, Dmax, and the identification quoted.
  const savedFile = "Ідентифікація;Dmin;Dmax;D1;D2;D3;D4;D5;D6;D7;D8;D9;D10;D11;D12;D13;D14;D15;D16;D17\n" +
    '"Партія ""А""; зміна 2";20,00;20,70;20,10;20,20;20.2;20,30;20,30;20,30;20,35;20,35;20,35;20,35;20,40;20,40;20,40;20,45;20,45;20,45;20,50\n';
  for (const [name, steps] of [["a batch of 17 with a quote and a semicolon", [check(18, false), type(26, 'Партія "А"; зміна 2'), type(3, "20.2")]],
                               ["an empty identification", []], ["a letter in Dmax", [type(26, "id"), type(28, "20,7x")]]]) {
    await test(`save the measurements: ${name}`, async () => {
      const page = await browser.open(html, requests);
      emptyDownloads(browser);
      await run(page, steps);
      await page.press("Control+KeyS");
      const window = desktop(steps);
      if (window.whyNotSavable) {
        await waitFor(page, () => document.getElementById("MessageBox").open);
        assert.equal(await page.$eval("#MessageText", (e) => e.textContent), window.whyNotSavable);
      } else {
        const files = await downloaded(browser, (names) => names.some((n) => n.endsWith(".brv.csv")));
        assert.equal(files.length, 1);
        assert.match(files[0], /^Партія_А_зміна_2_\d{4}-\d{2}-\d{2}\.brv\.csv$/);
        assert.equal(readFileSync(join(browser.downloads, files[0]), "utf8"), savedFile);
      }
      await page.close();
    });
  }

  await test("copy the chart: the browser's clipboard takes the picture", async () => {
    const page = await browser.open(html, requests);
    await run(page, [type(26, "Партія 1"), calculate]);
    await page.evaluate(() => {
      window.chartCopied = null;
      document.addEventListener("brv-chart-copied", (e) => { window.chartCopied = e.detail; }, { once: true });
    });
    await page.press("Control+Shift+KeyC");
    await waitFor(page, () => window.chartCopied !== null);
    assert.equal(await page.$eval("#MessageText", (e) => e.textContent), "", "no refusal");
    assert.equal(await page.evaluate(() => window.chartCopied), true);
    await page.close();
  });

  await test("the printed report is one page, by Ctrl+P and Ctrl+Shift+P", async () => {
    const page = await browser.open(html, requests);
    await run(page, [type(26, "Партія 1"), calculate]);
    // The print stylesheet's layout, taken as the screen's: the form fits the printable area of
    // A4 landscape with 8 mm margins (281 × 194 mm, 1062 × 733 CSS px), the commands are not shown.
    const printed = await page.evaluate(() => {
      const sheet = [...document.styleSheets].find((s) => [...s.cssRules].some((r) => r.media && r.media.mediaText === "print"));
      const print = [...sheet.cssRules].find((r) => r.media && r.media.mediaText === "print");
      for (const rule of print.cssRules) if (!(rule instanceof CSSPageRule)) sheet.insertRule(rule.cssText, sheet.cssRules.length);
      const box = (id) => { const r = document.getElementById(id).getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
      return { form: box("Form1"), client: box("ClientArea"), chart: box("Image3"), commands: getComputedStyle(document.getElementById("Commands")).display };
    });
    const [left, top] = printed.form;
    const inside = ([l, t, r, b]) => l >= left && t >= top && r <= left + 1062 && b <= top + 733;
    assert.ok(inside(printed.form) && inside(printed.client) && inside(printed.chart), `printed boxes ${JSON.stringify(printed)}`);
    assert.ok(printed.client[2] - printed.client[0] > 1000, "the form is scaled to the page's width");
    assert.equal(printed.commands, "none");
    const pdf = await page.pdf();
    if (pdf) assert.match(execFileSync("pdfinfo", ["-"], { input: pdf }).toString(), /^Pages:\s+1$/m);
    await page.close();
    // Both shortcuts reach the print command (the browser's print dialog stubbed out).
    for (const chord of ["Control+KeyP", "Control+Shift+KeyP"]) {
      const again = await browser.open(html, requests);
      await run(again, [type(26, "Партія 1"), calculate]);
      await again.evaluate(() => { window.printed = 0; window.print = () => { ++window.printed; }; });
      await again.press(chord);
      assert.equal(await again.evaluate(() => window.printed), 1, chord);
      await again.close();
    }
  });

  await test("the policy runs no script and applies no style but the page's own", async () => {
    const page = await browser.open(html, requests);
    const outcome = await page.evaluate(async () => {
      const script = document.createElement("script");
      script.textContent = "window.injected = true;";
      document.head.appendChild(script);
      const style = document.createElement("style");
      style.textContent = "#Edit1 { background-color: rgb(1, 2, 3) !important; }";
      document.head.appendChild(style);
      await new Promise((r) => setTimeout(r, 100));
      const refused = window.brvWatch.filter((m) => m.startsWith("policy refused"));
      window.brvWatch.length = 0;  // refused as they must be: not faults of the page
      return { ran: window.injected === true, styled: getComputedStyle(document.getElementById("Edit1")).backgroundColor === "rgb(1, 2, 3)", refused: refused.length };
    });
    assert.deepEqual(outcome, { ran: false, styled: false, refused: 2 });
    // The engines' own reports of the same two refusals.
    page.errors = page.errors.filter((e) => !/Content[- ]Security[- ]Policy|CSP/i.test(e));
    await page.close();
  });

  await test("no request left the page, and no script error", async () => {
    assert.deepEqual(requests, []);
    assert.deepEqual(browser.errors, []);
  });
}

try {
  for (const name of chosen) {
    engine = name;
    const started = Date.now();
    let browser;
    try {
      browser = await launch(name);
    } catch (error) {
      results.push({ name: `${name}: start`, ok: false });
      console.log(`FAIL ${name}: the browser did not start\n     ${String(error.stack || error).split("\n").slice(0, 6).join("\n     ")}`);
      continue;
    }
    try {
      await suite(browser);
    } finally {
      await browser.close();
    }
    console.log(`     ${name}: ${Math.round((Date.now() - started) / 1000)} s`);
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}

const failed = results.filter((r) => !r.ok);
console.log(`${results.length - failed.length} of ${results.length} page tests passed`);
process.exit(failed.length ? 1 : 0);
