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
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { engines, launch } from "./driver.mjs";

const [html, desktopTool] = process.argv.slice(2, 4).map((p) => resolve(p));
const chosen = process.argv.length > 4 ? process.argv.slice(4) : engines;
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

  // Each file opened after a first good one: a refused file changes nothing and says why, as the window says it.
  const sizes = ["20,1", "20,2", "20,2", "20,3", "20,3", "20,3", "20,35", "20,35", "20,35", "20,35", "20,4", "20,4", "20,4", "20,45", "20,45", "20,5"];
  const header = `Ідентифікація;Dmin;Dmax;${sizes.map((_, i) => `D${i + 1}`).join(";")}\n`;
  const files = [
    { name: "a batch with a header, 16 sizes", text: `${header}Партія 7;20,00;20,70;${sizes.join(";")}\n` },
    { name: "a letter in a size", text: `Партія 8;20,00;20,70;20,1a;${sizes.slice(1).join(";")}\n` },
    { name: "two batches", text: `П 1;20,00;20,70;${sizes.join(";")}\nП 2;20,00;20,70;${sizes.join(";")}\n` },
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
