// The page's front-end: builds the window's controls from the layout the core
// gives, shows what the core's form holds, and tells it what the user does.
// Every rule is the core's; here are only the DOM and the browser's commands.
"use strict";
(async function () {
  const pictures = @PICTURES@;
  const byName = new Map();
  const fields = [];      // Edit1..Edit28 by number
  const formText = [];    // the text the form last set in the field: what it shows without the user's typing
  const checks = [];      // CheckBox16..25 by number
  let core = null;
  let chart = null;       // Image3's 2D context
  let chartLayer = null;  // Image3 and the captions over it, scaled together
  const resultValues = new Set(["Label95", "Label79", "Label80", "Label81"]);  // the calculated values

  const cssColor = (argb) => "#" + (argb & 0xffffff).toString(16).padStart(6, "0");

  const page = {
    showField(field, text, enabled, argb, tip) {
      const edit = fields[field];
      if (text !== null && edit.value !== text) {
        edit.value = text;
        formText[field] = text;
      }
      edit.disabled = !enabled;
      edit.style.backgroundColor = cssColor(argb);
      const red = tip !== "";
      edit.title = tip;
      if (red) edit.setAttribute("aria-invalid", "true"); else edit.removeAttribute("aria-invalid");
      if (red) edit.setAttribute("aria-description", tip); else edit.removeAttribute("aria-description");
      if (document.activeElement === edit) showTip(edit);
    },
    showCheck(number, checked) { checks[number].checked = checked; },
    showControl(name, caption, left, top, width, visible) {
      const control = byName.get(name);
      if (control.classList.contains("label")) control.textContent = caption;
      // A result is named by its caption, as the window names it.
      if (resultValues.has(name)) control.setAttribute("aria-label", caption);
      control.style.left = left + "px";
      control.style.top = top + "px";
      if (control.classList.contains("label")) control.style.width = width + "px";
      control.classList.toggle("hidden", !visible);
      control.setAttribute("aria-hidden", visible ? "false" : "true");
    },
    showChart(rgba, width, height) {
      // The canvas holds the screen's pixels; its size on the page stays the layout's.
      if (chart.canvas.width !== width || chart.canvas.height !== height) {
        chart.canvas.width = width;
        chart.canvas.height = height;
      }
      chart.putImageData(new ImageData(rgba, width, height), 0, 0);
    },
  };

  // The core's WebAssembly, inlined as base64 beside the scripts, compiled asynchronously from its bytes.
  const wasm = atob(document.getElementById("CoreWasm").textContent);
  const wasmBinary = new Uint8Array(wasm.length);
  for (let i = 0; i < wasm.length; ++i) wasmBinary[i] = wasm.charCodeAt(i);
  core = await BrvCore({ page, wasmBinary });
  // The core's functions, called straight. A text goes through the core's heap,
  // never its stack, which holds a few dozen kilobytes where a pasted text may
  // be megabytes; a text the heap has no room for throws NoRoom, and the core is not called.
  class NoRoom extends Error {}
  function call(name, ...args) {
    const texts = [];
    try {
      for (let i = 0; i < args.length; ++i) {
        if (typeof args[i] !== "string") continue;
        const size = core.lengthBytesUTF8(args[i]) + 1;
        const pointer = core._malloc(size);
        if (!pointer) throw new NoRoom();
        texts.push(pointer);
        core.stringToUTF8(args[i], pointer, size);
        args[i] = pointer;
      }
      return core["_" + name](...args);
    } finally {
      for (const pointer of texts) core._free(pointer);
    }
  }
  const text = (pointer) => core.UTF8ToString(pointer);
  const layout = JSON.parse(text(call("brv_start_layout")));

  // The controls, each inside its parent, at the layout's place and size.
  const client = document.getElementById("ClientArea");
  const fontSizes = [11, 13, 16];
  for (const c of layout.controls) {
    let element;
    switch (c.kind) {
      case "group":
        element = document.createElement("div");
        element.className = "group";
        element.setAttribute("role", "group");
        element.setAttribute("aria-label", c.caption);
        element.innerHTML = '<div class="frame"></div><span class="title" aria-hidden="true"></span>';
        element.lastChild.textContent = c.caption;
        element.lastChild.style.maxWidth = c.width - 20 + "px";
        break;
      case "label":
        // A calculated value is the calculation's output.
        element = document.createElement(resultValues.has(c.name) ? "output" : "span");
        element.className = "label s" + c.size + (c.white ? " white" : "");
        element.textContent = c.caption;
        element.style.lineHeight = c.height + "px";
        element.style.fontSize = fontSizes[c.size] + "px";
        break;
      case "edit": {
        element = document.createElement("input");
        element.type = "text";
        element.value = c.caption;
        element.spellcheck = false;
        element.autocomplete = "off";
        element.setAttribute("autocapitalize", "off");
        // A phone's keyboard: numbers with the decimal comma for the sizes and
        // limits; its Enter key says "next", and moves on by the window's rule.
        if (c.name !== "Edit26") element.inputMode = "decimal";
        element.enterKeyHint = "next";
        fields[Number(c.name.slice(4))] = element;
        formText[Number(c.name.slice(4))] = c.caption;
        break;
      }
      case "check": {
        element = document.createElement("input");
        element.type = "checkbox";
        element.checked = true;
        checks[Number(c.name.slice(8))] = element;
        break;
      }
      case "button":
        element = document.createElement("button");
        element.type = "button";
        element.className = "calculate";
        element.textContent = c.caption;
        break;
      case "picture":
        element = document.createElement("img");
        element.src = pictures[c.picture];
        element.alt = c.accessibleName;
        break;
      case "image":
        element = document.createElement("canvas");
        element.width = c.width;
        element.height = c.height;
        element.setAttribute("role", "img");
        chart = element.getContext("2d");
        break;
    }
    element.id = c.name;
    if (c.accessibleName && c.kind === "label") {
      // Read by its spoken form ("T = Dmax − Dmin"), not by the pieces of its caption.
      const caption = document.createElement("span");
      caption.setAttribute("aria-hidden", "true");
      caption.textContent = c.caption;
      const spoken = document.createElement("span");
      spoken.className = "visually-hidden";
      spoken.textContent = c.accessibleName;
      element.replaceChildren(caption, spoken);
    } else if (c.accessibleName && c.kind !== "picture") {
      element.setAttribute("aria-label", c.accessibleName);
    }
    if (c.accessibleDescription) element.setAttribute("aria-description", c.accessibleDescription);
    element.style.left = c.left + "px";
    element.style.top = c.top + "px";
    element.style.width = c.width + "px";
    element.style.height = c.height + "px";
    if (c.hidden) {
      element.classList.add("hidden");
      element.setAttribute("aria-hidden", "true");
    }
    byName.set(c.name, element);
    (c.parent ? byName.get(c.parent).content || byName.get(c.parent) : client).appendChild(element);
    if (c.kind === "group" && layout.controls.some((d) => d.parent === c.name && d.kind === "image")) {
      // The chart's box holds the chart and its captions in a layer of their own, scaled as one.
      chartLayer = document.createElement("div");
      chartLayer.id = "ChartLayer";
      element.appendChild(chartLayer);
      element.content = chartLayer;
    }
  }
  // A label's pieces: a row number or subscript set inside a larger label
  // ("D    =" with "1", "T = D      - D" with "max") is read with it, not alone;
  // a label read by neither is hidden from the reader with its pieces (its field is named).
  const labels = layout.controls.filter((c) => c.kind === "label" && c.parent !== "GroupBox3");
  for (const outer of labels) {
    const pieces = labels.filter((inner) => inner !== outer && inner.parent === outer.parent && inner.size < outer.size &&
      inner.left >= outer.left && inner.left <= outer.left + outer.width && inner.top >= outer.top && inner.top <= outer.top + outer.height);
    if (pieces.length === 0) continue;
    for (const piece of pieces) byName.get(piece.name).setAttribute("aria-hidden", "true");
    if (!outer.accessibleName) byName.get(outer.name).setAttribute("aria-hidden", "true");
  }
  await document.fonts.ready;
  layout.tabOrder.forEach((name, i) => byName.get(name).setAttribute("tabindex", String(i + 1)));
  call("brv_show_state");

  // ---- The arrangement for the screen ----
  // At the window's width and wider, the window pixel for pixel. Narrower,
  // with a mouse, the window's arrangement scaled to the width ("fitted");
  // narrower still, or on a touch screen narrower than the window, the
  // compact arrangement the core computes from the same layout. The chart is
  // drawn for the device's pixels in each: the browser's device pixel ratio
  // (its zoom included) times the chart's own scaling, times a pinch zoom.
  const root = document.documentElement;
  const form1 = document.getElementById("Form1");
  const windowPlaces = new Map(layout.controls.map((c) => [c.name, c]));
  const chartBox = chartLayer.parentElement;
  const coarse = matchMedia("(pointer: coarse)");
  let arrangement = null;  // what is applied: { mode, width, compact }
  let chartFull = false;   // the compact chart shown at its full size
  let chartLayoutScale = 1;
  function place(element, p) {
    element.style.left = p.left + "px";
    element.style.top = p.top + "px";
    element.style.width = p.width + "px";
    element.style.height = p.height + "px";
  }
  function chartScale() {
    const pinch = window.visualViewport ? window.visualViewport.scale : 1;
    return Math.min(Math.max((window.devicePixelRatio || 1) * chartLayoutScale * Math.max(pinch, 1), 0.25), 4);
  }
  function drawChartForScreen() {
    call("brv_chart_scale", chartScale());
    // The formula pictures drawn for the screen's pixels too: at the window's
    // own where a layout pixel is a device pixel, so that the chart's symbol is the window's.
    const ratio = window.devicePixelRatio || 1;
    for (const c of layout.controls) {
      if (c.kind !== "picture") continue;
      const density = ratio * (c.parent === chartBox.id ? chartLayoutScale : arrangement && arrangement.mode === "fitted" ? chartLayoutScale : 1);
      const src = pictures[c.picture + (density <= 1 ? "" : density <= 2 ? "@2" : "@3")];
      if (byName.get(c.name).src !== src) byName.get(c.name).src = src;
    }
  }
  function applyPlaces(places) {
    for (const [name, p] of places) {
      // The chart's captions are placed by the core in the chart's coordinates, in every arrangement.
      if (windowPlaces.get(name).parent === chartBox.id) continue;
      const element = byName.get(name);
      if (windowPlaces.get(name).kind === "label") {
        element.style.left = p.left + "px";
        element.style.top = p.top + "px";
      } else {
        place(element, p);
      }
    }
  }
  function arrange(force = false) {
    const width = root.clientWidth;
    const mode = width >= layout.width ? "window" : coarse.matches || width < layout.compactBelow ? "compact" : "fitted";
    if (!force && arrangement && arrangement.mode === mode && (mode === "window" || arrangement.width === width)) return drawChartForScreen();
    root.classList.toggle("compact", mode === "compact");
    root.classList.toggle("fitted", mode === "fitted");
    form1.style.width = mode === "window" ? "" : width + "px";
    client.style.transform = client.style.marginRight = client.style.marginBottom = "";
    chartLayer.style.transform = "";
    chartLayer.classList.toggle("full", false);
    let compact = null;
    if (mode === "compact") {
      compact = JSON.parse(text(call("brv_compact_layout", width)));
      applyPlaces(compact.controls.map((p) => [p.name, p]));
      client.style.width = compact.width + "px";
      const scale = compact.chartWidth / windowPlaces.get("Image3").width;
      const image = windowPlaces.get("Image3");
      const boxHeight = compact.controls.find((p) => p.name === chartBox.id).height;
      if (chartFull) {
        // At the window's pixels, scrolled sideways inside its box.
        chartLayoutScale = 1;
        chartLayer.classList.add("full");
        const grown = image.top + image.height + 8 - boxHeight;
        chartBox.style.height = boxHeight + grown + "px";
        client.style.height = compact.height + grown + "px";
      } else {
        chartLayoutScale = scale;
        chartLayer.style.transform = `translate(${compact.chartLeft - image.left * scale}px, ${compact.chartTop - image.top * scale}px) scale(${scale})`;
        client.style.height = compact.height + "px";
      }
    } else {
      applyPlaces(windowPlaces);
      client.style.width = client.style.height = "";
      chartLayoutScale = 1;
      if (mode === "fitted") {
        // The window scaled as a whole; its untransformed size taken back so that nothing scrolls sideways.
        const t = width / layout.width;
        client.style.transform = `scale(${t})`;
        client.style.marginRight = -(layout.width * (1 - t)) + "px";
        client.style.marginBottom = -(layout.height * (1 - t)) + "px";
        chartLayoutScale = t;
      }
    }
    arrangement = { mode, width, compact };
    fitTitles();
    drawChartForScreen();
    if (document.activeElement && document.activeElement.type === "text") showTip(document.activeElement);
    document.dispatchEvent(new Event("brv-arranged"));
  }
  // A box caption wider than its box is condensed to fit, as the window's are.
  function fitTitles() {
    for (const title of client.querySelectorAll(".group .title")) {
      title.style.transform = "";
      title.style.maxWidth = title.parentElement.offsetWidth - 20 + "px";
      const room = title.parentElement.offsetWidth - 20;
      if (title.scrollWidth > room) {
        title.style.transform = `scaleX(${room / title.scrollWidth})`;
        title.style.transformOrigin = "left";
        title.style.maxWidth = "none";
      }
    }
  }
  // A change of the device pixel ratio (the browser zoomed, the window moved
  // to another screen) matches no longer the resolution it was asked for.
  let resolution = null;
  function watchResolution() {
    if (resolution) resolution.removeEventListener("change", onResolution);
    resolution = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    resolution.addEventListener("change", onResolution);
  }
  function onResolution() {
    watchResolution();
    arrange();
  }
  watchResolution();
  window.addEventListener("resize", () => arrange());
  coarse.addEventListener("change", () => arrange());
  // A pinch zoom draws the chart again for its pixels once the fingers rest.
  let pinchTimer = 0;
  if (window.visualViewport) window.visualViewport.addEventListener("resize", () => {
    clearTimeout(pinchTimer);
    pinchTimer = setTimeout(drawChartForScreen, 150);
  });
  // In the compact arrangement a tap on the chart shows it at its full size, another fits it again.
  chartLayer.addEventListener("click", () => {
    if (!root.classList.contains("compact")) return;
    chartFull = !chartFull;
    arrange(true);
  });
  arrange(true);

  // Messages and the error box: a modal dialog, closed by Enter or its button.
  const dialog = document.getElementById("MessageBox");
  let focusBack = null;
  function showMessage(text) {
    document.getElementById("MessageText").textContent = text;
    focusBack = document.activeElement;
    dialog.showModal();
    document.getElementById("MessageOk").focus();
  }
  dialog.addEventListener("close", () => { if (focusBack) focusBack.focus(); });
  dialog.addEventListener("keydown", (e) => {
    if (e.key === "Enter") { e.preventDefault(); dialog.close(); }
  });

  // The window's commands and their shortcuts, from the core's table. Printing has Ctrl+P as well,
  // the one print shortcut every browser leaves to a page (Firefox keeps Ctrl+Shift+P for a private
  // window); without results to print, Ctrl+P stays the browser's own.
  const chord = (c) => (c.shift ? "CS-" : "C-") + c.key;
  const shortcuts = new Map(layout.commands.map((c) => [chord(c), c.name]));
  shortcuts.set("C-P", "SaveReport");
  const needsResults = new Set(layout.commands.filter((c) => c.needsResults).map((c) => c.name));
  const keysOf = (name) => [...shortcuts].filter(([, n]) => n === name).map(([k]) => k);
  const shortcutText = (key, ctrl) => key.replace("CS-", ctrl + "+Shift+").replace("C-", ctrl + "+");
  // The Latin letter of a key pressed with Ctrl: the one the layout gives, or, where it gives
  // another alphabet's (the Ukrainian "щ"), the physical key's ("KeyO"), as the window's shortcuts
  // work on every layout.
  function commandOf(e) {
    if (!e.ctrlKey || e.altKey || e.metaKey) return undefined;
    const latin = /^[a-z]$/i.test(e.key) ? e.key.toUpperCase() : (/^Key([A-Z])$/.exec(e.code) || [])[1];
    return latin && shortcuts.get((e.shiftKey ? "CS-" : "C-") + latin);
  }

  const commandButtons = document.querySelectorAll("#Commands button");
  for (const b of commandButtons) b.setAttribute("aria-keyshortcuts", keysOf(b.dataset.command).map((k) => shortcutText(k, "Control")).join(" "));
  function updateCommands() {
    const shown = call("brv_results_shown") !== 0;
    for (const b of commandButtons) if (needsResults.has(b.dataset.command)) b.disabled = !shown;
    return shown;
  }

  // A red field's tip, shown by the field while it has the focus, in every
  // arrangement (a tooltip needs a mouse); screen readers have it as the field's description.
  const tipBox = document.getElementById("FieldTip");
  function showTip(edit) {
    if (!tipBox) return;
    if (!edit.title || document.activeElement !== edit) return hideTip();
    tipBox.textContent = edit.title;
    tipBox.hidden = false;
    const r = edit.getBoundingClientRect();
    const room = root.clientWidth;
    const left = Math.max(4, Math.min(r.left, room - tipBox.offsetWidth - 4));
    tipBox.style.left = left + window.scrollX + "px";
    tipBox.style.top = r.bottom + 2 + window.scrollY + "px";
  }
  function hideTip() {
    if (tipBox) tipBox.hidden = true;
  }

  // The most a text field holds in this engine: WebKit cuts a longer text, pasted or set, at 524,288 UTF-16 units.
  const fieldCapacity = (() => {
    const probe = document.createElement("input");
    probe.value = "x".repeat(1 << 20);
    return probe.value.length < 1 << 20 ? probe.value.length : Infinity;
  })();

  // What the user typed into a field, told to the core; a text the core has no
  // room for leaves the field as the form holds it, and the user is told.
  function typeInto(field) {
    const edit = fields[field];
    let taken = false;
    try {
      taken = call("brv_type", field, edit.value) !== 0;
    } catch (error) {
      if (!(error instanceof NoRoom)) throw error;
    }
    if (taken) return;
    edit.value = text(call("brv_field_text", field));
    showMessage(text(call("brv_no_memory")));
  }

  // What the user does, told to the core.
  let tapped = null;  // a field a finger just went down on, not yet focused
  fields.forEach((edit, field) => {
    if (!edit) return;
    edit.addEventListener("focus", () => showTip(edit));
    edit.addEventListener("blur", hideTip);
    // A tap into a field selects its text, as the window's field does when
    // entered, so that typing replaces it; a mouse places the caret as ever.
    edit.addEventListener("pointerdown", (e) => { tapped = e.pointerType !== "mouse" && document.activeElement !== edit ? edit : null; });
    edit.addEventListener("click", () => {
      if (tapped !== edit) return;
      tapped = null;
      edit.select();
    });
    edit.addEventListener("input", () => {
      typeInto(field);
      updateCommands();
    });
    edit.addEventListener("paste", (e) => {
      const pasted = e.clipboardData.getData("text/plain");
      let outcome;
      try {
        outcome = call("brv_paste", field, pasted);
      } catch (error) {
        if (!(error instanceof NoRoom)) throw error;
        e.preventDefault();
        return showMessage(text(call("brv_no_memory")));
      }
      if (outcome === 0) {
        // The browser pastes it, unless the engine would cut it to its fields' length without a word.
        const length = edit.value.length - (edit.selectionEnd - edit.selectionStart) + pasted.length;
        if (length <= fieldCapacity) return;
        e.preventDefault();
        return showMessage(text(call("brv_field_too_small", field, fieldCapacity, length)));
      }
      e.preventDefault();
      const out = text(call("brv_out"));
      if (outcome === 1) {
        edit.setRangeText(out, edit.selectionStart, edit.selectionEnd, "end");
        typeInto(field);
      } else if (out !== "") {
        showMessage(out);
      }
      updateCommands();
    });
    edit.addEventListener("keydown", (e) => {
      // The field's own typing is undone first, then the last column pasted or file opened as one step.
      // Its typing is all undone, by the browser's own undo as well, once it shows the form's text again.
      if (commandOf(e) === "Undo" && edit.value === formText[field]) {
        e.preventDefault();
        commands.Undo();
        return;
      }
      if (e.key !== "Enter" || e.ctrlKey || e.altKey || e.shiftKey || e.metaKey) return;
      e.preventDefault();
      const next = byName.get(text(call("brv_next_after", field)));
      next.focus();
      next.scrollIntoView({ block: "nearest", inline: "nearest" });
      if (next.select) next.select();
    });
  });
  checks.forEach((check, number) => {
    if (!check) return;
    check.addEventListener("change", () => {
      call("brv_click_check", number, check.checked ? 1 : 0);
      updateCommands();
    });
  });
  byName.get("BitBtn1").addEventListener("click", () => {
    const fault = text(call("brv_calculate"));
    const shown = updateCommands();
    if (fault !== "") showMessage(fault);
    else announce(shown ? resultsRead() : refusalRead());
  });

  // What a screen reader says after a calculation (the error box speaks for itself):
  // the four results, or which fields are red and why.
  const announcement = document.getElementById("Announcement");
  let announced = 0;
  function announce(text) {
    // Emptied first, so that the same words are said again after another calculation.
    announcement.textContent = "";
    clearTimeout(announced);
    announced = setTimeout(() => { announcement.textContent = text; }, 100);
  }
  function resultsRead() {
    return [...resultValues].map((name) => `${windowPlaces.get(name).accessibleDescription} ${byName.get(name).textContent}`).join(". ") + ".";
  }
  function refusalRead() {
    const red = fields.filter((edit) => edit && edit.getAttribute("aria-invalid") === "true");
    return "Розрахунок не виконано. Червоні поля: " + red.map((edit) => `${edit.getAttribute("aria-label")} — ${edit.title}`).join("; ") + ".";
  }

  // The window's commands.
  const today = () => {
    const d = new Date();
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
  };
  const suggested = (extension) => text(call("brv_suggested_name", today(), extension));
  function download(blob, name) {
    const a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }
  let copying = null;
  document.addEventListener("copy", (e) => {
    if (copying === null) return;
    e.clipboardData.setData("text/plain", copying);
    e.preventDefault();
  });
  function copyText(text) {
    copying = text;
    try { document.execCommand("copy"); } finally { copying = null; }
  }
  // The chart area as the window saves it, at the window's pixels whatever the
  // screen's: the chart and the controls over it as the core composes them.
  const symbol = new Image();
  symbol.src = pictures.ScatterSymbolWhite;
  function chartArea() {
    const image = document.createElement("canvas");
    const place = windowPlaces.get("Image3");
    image.width = place.width;
    image.height = place.height;
    const g = image.getContext("2d");
    const pixels = call("brv_window_chart");
    g.putImageData(new ImageData(new Uint8ClampedArray(core.HEAPU8.buffer, pixels, 4 * image.width * image.height).slice(), image.width, image.height), 0, 0);
    for (const c of JSON.parse(text(call("brv_chart_controls")))) {
      g.save();
      g.beginPath();
      g.rect(c.left, c.top, c.width, c.height);
      g.clip();
      if (c.picture) {
        g.drawImage(symbol, c.left, c.top);
      } else {
        g.fillStyle = "#fff";
        g.fillRect(c.left, c.top, c.width, c.height);
        g.fillStyle = "#000";
        g.font = fontSizes[c.size] + 'px "Open Sans"';
        g.textBaseline = "middle";
        g.fillText(c.caption, c.left, c.top + c.height / 2);
      }
      g.restore();
    }
    return image;
  }
  const commands = {
    OpenMeasurements() { document.getElementById("OpenFile").click(); },
    SaveMeasurements() {
      if (call("brv_save_measurements") === 0) return showMessage(text(call("brv_out")));
      download(new Blob([text(call("brv_out"))], { type: "text/csv;charset=utf-8" }), suggested("brv.csv"));
    },
    CopyResults() {
      if (updateCommands()) copyText(text(call("brv_results_text")));
    },
    CopyChart() {
      if (!updateCommands()) return;
      const copied = (done) => document.dispatchEvent(new CustomEvent("brv-chart-copied", { detail: done }));
      const refused = () => {
        showMessage(`Браузер не дав скопіювати графік; збережіть його як PNG (${shortcutText(keysOf("SaveChart")[0], "Ctrl")}).`);
        copied(false);
      };
      if (!window.ClipboardItem || !navigator.clipboard || !navigator.clipboard.write) return refused();
      // The clipboard is asked at once, while the key press or click still lets the page write it;
      // the picture follows as a promise (an engine may refuse a write asked for after the encoding).
      const png = new Promise((resolve, reject) => chartArea().toBlob((blob) => (blob ? resolve(blob) : reject(new Error("no PNG"))), "image/png"));
      let written;
      try {
        written = navigator.clipboard.write([new ClipboardItem({ "image/png": png })]);
      } catch {
        return refused();
      }
      written.then(() => copied(true), refused);
    },
    SaveChart() {
      if (updateCommands()) chartArea().toBlob((blob) => download(blob, suggested("png")), "image/png");
    },
    SaveReport() { if (updateCommands()) window.print(); },
    Undo() {
      call("brv_undo");
      updateCommands();
    },
  };
  for (const b of commandButtons) b.addEventListener("click", () => commands[b.dataset.command]());

  // In the compact arrangement the commands are a menu behind a button at the
  // bottom of the screen, in reach of a thumb; a command, Escape or a tap elsewhere closes it.
  const menuButton = document.getElementById("MenuButton");
  const commandBar = document.getElementById("Commands");
  function openMenu(open) {
    commandBar.classList.toggle("open", open);
    menuButton.setAttribute("aria-expanded", String(open));
    if (open) commandBar.querySelector("button:not(:disabled)")?.focus();
  }
  menuButton.addEventListener("click", () => openMenu(!commandBar.classList.contains("open")));
  commandBar.addEventListener("click", (e) => { if (e.target.closest("button")) openMenu(false); });
  commandBar.addEventListener("keydown", (e) => {
    if (e.key !== "Escape" || !commandBar.classList.contains("open")) return;
    openMenu(false);
    menuButton.focus();
  });
  document.addEventListener("pointerdown", (e) => {
    if (commandBar.classList.contains("open") && !commandBar.contains(e.target) && !menuButton.contains(e.target)) openMenu(false);
  });

  // Printed: the window's arrangement on the page with the whole identification and
  // the date above it, and the chart drawn for the printer's finer pixels.
  window.addEventListener("beforeprint", () => {
    const d = new Date();
    document.getElementById("PrintIdentification").textContent = fields[26].value;
    document.getElementById("PrintDate").textContent = `Дата: ${String(d.getDate()).padStart(2, "0")}.${String(d.getMonth() + 1).padStart(2, "0")}.${d.getFullYear()}`;
    root.classList.remove("compact", "fitted");
    applyPlaces(windowPlaces);
    form1.style.width = client.style.width = client.style.height = "";
    client.style.transform = client.style.marginRight = client.style.marginBottom = chartLayer.style.transform = "";
    chartLayer.classList.remove("full");
    fitTitles();
    call("brv_chart_scale", 3);
    arrangement = null;
  });
  window.addEventListener("afterprint", () => arrange(true));

  // A file the browser cannot read, or the core's heap has no room for, changes nothing and says so.
  async function openFile(file) {
    let bytes = null;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch {
      // Gone or unreadable since it was chosen.
    }
    let message = "";
    let opened = 0;  // 1: the form took the batch; 2: the series are in brv_out(); 0: message says why not
    const buffer = bytes ? core._malloc(bytes.length + 1) : 0;
    if (!bytes) {
      message = text(call("brv_file_unreadable", file.name));
    } else if (!buffer) {
      message = text(call("brv_no_memory"));
    } else {
      try {
        core.HEAPU8.set(bytes, buffer);
        opened = call("brv_open_measurements", buffer, bytes.length, file.name);
        if (!opened) message = text(call("brv_out"));
      } catch (error) {
        if (!(error instanceof NoRoom)) throw error;
        message = text(call("brv_no_memory"));
      } finally {
        core._free(buffer);
      }
    }
    updateCommands();
    if (opened === 2) showSeries(JSON.parse(text(call("brv_out"))));
    else if (message) showMessage(message);
    document.dispatchEvent(new Event("brv-opened"));
  }
  const picker = document.getElementById("OpenFile");
  picker.addEventListener("change", () => {
    if (picker.files.length === 1) openFile(picker.files[0]);
    picker.value = "";
  });
  document.addEventListener("dragover", (e) => { if (e.dataTransfer.types.includes("Files")) e.preventDefault(); });
  document.addEventListener("drop", (e) => {
    if (!e.dataTransfer.types.includes("Files")) return;
    e.preventDefault();
    if (e.dataTransfer.files.length === 1) openFile(e.dataTransfer.files[0]);
  });

  // ---- The series of a file of several batches ----
  // Below the form: per series its charts (drawn by the core, their texts
  // painted here in the layout font), each stage's figures and a row per
  // batch, which Enter or a double click loads into the form as one step
  // that Ctrl+Z takes back.
  const seriesSection = document.getElementById("Series");
  const seriesList = document.getElementById("SeriesList");
  const chartKinds = [
    { file: "xbar", name: (k) => `контрольна карта середніх X̄, серія ${k}` },
    { file: "s", name: (k) => `контрольна карта S, серія ${k}` },
    { file: "histogram", name: (k) => `гістограма розмірів, серія ${k}` },
  ];
  let seriesShown = null;  // the section's content, as the core gave it
  const element = (tag, properties = {}, ...children) => {
    const e = document.createElement(tag);
    for (const [key, value] of Object.entries(properties)) {
      if (key.startsWith("aria-") || key.startsWith("data-") || key === "role") e.setAttribute(key, value);
      else e[key] = value;
    }
    e.append(...children);
    return e;
  };
  // Draws a series chart into `canvas` at width × height (or the smallest size the core draws).
  function drawSeriesChart(canvas, series, kind, width, height) {
    const drawn = JSON.parse(text(call("brv_series_chart", series, kind, width, height)));
    const pixels = call("brv_series_pixels");
    canvas.width = drawn.width;
    canvas.height = drawn.height;
    const g = canvas.getContext("2d");
    const bytes = new Uint8ClampedArray(core.HEAPU8.buffer, pixels, 4 * drawn.width * drawn.height).slice();
    g.putImageData(new ImageData(bytes, drawn.width, drawn.height), 0, 0);
    g.textBaseline = "middle";
    for (const t of drawn.texts) {
      if (t.opaque) {
        g.fillStyle = "#fff";
        g.fillRect(t.left, t.top, t.width, t.height);
      }
      // Kept to its box (and the pixel around it that smoothing touches): an engine whose canvas
      // sets a text a little wider than the layout font's advances say would write over the chart.
      g.save();
      g.beginPath();
      g.rect(t.left - 1, t.top - 1, t.width + 2, t.height + 2);
      g.clip();
      g.fillStyle = cssColor(t.rgb);
      g.font = `${t.size}px "Open Sans"`;
      g.fillText(t.text, t.left, t.top + t.height / 2);
      g.restore();
    }
    return canvas;
  }
  // The charts at the section's width: the full size where it has the room, narrower
  // (their height scaled alike, down to the smallest the core draws) where it has not.
  let seriesWidth = 0;
  function drawSeriesCharts(force = false) {
    if (!seriesShown || seriesSection.hidden) return;
    const room = Math.floor(seriesList.clientWidth);
    const width = Math.max(seriesShown.smallest[0], Math.min(seriesShown.chartWidth, room));
    if (!force && width === seriesWidth) return;
    seriesWidth = width;
    for (const canvas of seriesList.querySelectorAll("canvas")) {
      const kind = Number(canvas.dataset.kind);
      const height = Math.max(seriesShown.smallest[1], Math.round((seriesShown.chartHeights[kind] * width) / seriesShown.chartWidth));
      drawSeriesChart(canvas, Number(canvas.dataset.series), kind, width, height);
    }
  }
  // A chart at its full size, as brv-report writes it: what is saved and copied.
  const fullSeriesChart = (series, kind) =>
    drawSeriesChart(document.createElement("canvas"), series, kind, seriesShown.chartWidth, seriesShown.chartHeights[kind]);
  function copySeriesChart(series, kind) {
    const copied = (done) => document.dispatchEvent(new CustomEvent("brv-chart-copied", { detail: done }));
    const refused = () => {
      showMessage("Браузер не дав скопіювати графік; збережіть його як PNG (Ctrl+Shift+S).");
      copied(false);
    };
    if (!window.ClipboardItem || !navigator.clipboard || !navigator.clipboard.write) return refused();
    // Asked at once, while the user's action still lets the page write; the picture follows as a promise.
    const png = new Promise((resolve, reject) => fullSeriesChart(series, kind).toBlob((b) => (b ? resolve(b) : reject(new Error("no PNG"))), "image/png"));
    let written;
    try {
      written = navigator.clipboard.write([new ClipboardItem({ "image/png": png })]);
    } catch {
      return refused();
    }
    written.then(() => copied(true), refused);
  }
  function saveSeriesChart(series, kind) {
    const name = text(call("brv_series_chart_name", series, kind, today()));
    fullSeriesChart(series, kind).toBlob((blob) => download(blob, name), "image/png");
  }
  function loadBatch(row) {
    call("brv_series_load", Number(row.dataset.series), Number(row.dataset.point));
    updateCommands();
    const cells = row.cells;
    announce(`Партію «${cells[2].textContent}» (рядок ${row.dataset.line}) завантажено у форму. Ctrl+Z повертає попередні дані.`);
    document.dispatchEvent(new Event("brv-batch-loaded"));
  }
  function showSeries(data) {
    seriesShown = data;
    seriesWidth = 0;
    const blocks = data.series.map((s, index) => {
      const k = index + 1;
      const heading = element("h3", { id: `Series${k}Title` }, `Серія ${k}: Dmin = ${s.dmin} мм, Dmax = ${s.dmax} мм, партій: ${s.points.length}`);
      const charts = chartKinds.map((kind, kindIndex) => {
        const name = kind.name(k);
        const canvas = element("canvas", { tabIndex: 0, role: "img", "aria-label": name[0].toUpperCase() + name.slice(1),
                                           "data-series": index, "data-kind": kindIndex });
        const copy = element("button", { type: "button", "aria-label": `Копіювати графік: ${name}` }, "Копіювати графік");
        const save = element("button", { type: "button", "aria-label": `Зберегти графік: ${name}` }, "Зберегти графік…");
        copy.addEventListener("click", () => copySeriesChart(index, kindIndex));
        save.addEventListener("click", () => saveSeriesChart(index, kindIndex));
        const figure = element("figure", { className: "series-chart" }, canvas, element("div", { className: "tools" }, copy, save));
        // On a chart, the batch chart's shortcuts act on it.
        figure.addEventListener("keydown", (e) => {
          const command = commandOf(e);
          if (command !== "CopyChart" && command !== "SaveChart") return;
          e.preventDefault();
          e.stopPropagation();
          if (command === "CopyChart") copySeriesChart(index, kindIndex); else saveSeriesChart(index, kindIndex);
        });
        return figure;
      });
      // Each stage's figures: X̿, σ̂, S, Cp, Cpk, Pp, Ppk with their intervals.
      const exactOf = { "Загальне середнє X̿": "grandMean", "σ̂ усередині партій": "sigmaWithin", "S загальне": "sigmaOverall",
                        Cp: "Cp", Cpk: "Cpk", Pp: "Pp", Ppk: "Ppk" };
      const stages = s.stages.map((stage) => element("table", { className: "figures" },
        element("caption", {}, `${stage.name}: партії ${stage.first}–${stage.first + stage.count - 1}`),
        element("tbody", {}, ...stage.rows.map(([name, value]) => {
          const cell = element("td", {}, value);
          if (exactOf[name]) {
            cell.dataset.figure = exactOf[name];
            cell.dataset.bits = String(stage.exact[exactOf[name]]);
          }
          return element("tr", {}, element("th", { scope: "row" }, name), cell);
        }))));
      const header = element("tr", {}, ...["№", "Рядок", "Ідентифікація", "n", "x̄, мм", "S, мм", "Правила"].map((t, i) =>
        element("th", { scope: "col", className: ["number", "line", "", "number", "number", "number", ""][i] }, t)));
      const rows = s.points.map((p, i) => {
        const row = element("tr", { tabIndex: -1, "data-line": p.line, "data-series": index, "data-point": i,
                                    "data-mean-bits": p.exactMean, "data-s-bits": p.exactS },
          element("td", { className: "number" }, String(i + 1)),
          element("td", { className: "line number" }, String(p.line)),
          element("td", { className: "identification" }, p.identification),
          element("td", { className: "number" }, p.n),
          element("td", { className: "number" }, p.mean),
          element("td", { className: "number" }, p.S),
          element("td", { className: "rules" }, p.words.length ? p.words.join("; ") : "—"));
        if (p.words.length) row.classList.add("flagged");
        return row;
      });
      if (rows.length) rows[0].tabIndex = 0;
      const table = element("table", { className: "batches", "aria-describedby": "SeriesHint" },
        element("caption", {}, `Партії серії ${k}`), element("thead", {}, header), element("tbody", {}, ...rows));
      return element("section", { className: "series", "aria-labelledby": heading.id }, heading, ...charts,
                     element("div", { className: "stages" }, ...stages), table);
    });
    seriesList.replaceChildren(...blocks);
    const left = data.leftOut.length ? ` Не ввійшли (відхилені або перервані помилкою) рядки ${data.leftOut.join(", ")}.` : "";
    document.getElementById("SeriesNote").textContent = `Файл «${data.file}»: серій — ${data.series.length}.${left}`;
    seriesSection.hidden = false;
    drawSeriesCharts(true);
  }
  // The table's rows: one in the tab order, the arrows move between them, Enter or a double click loads.
  seriesList.addEventListener("keydown", (e) => {
    const row = e.target.closest && e.target.closest("tr[data-line]");
    if (!row || e.target !== row || e.ctrlKey || e.altKey || e.metaKey) return;
    const rows = [...row.parentElement.rows];
    const at = rows.indexOf(row);
    const to = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: rows.length - 1, PageDown: at + 10, PageUp: at - 10 }[e.key];
    if (e.key === "Enter") {
      e.preventDefault();
      loadBatch(row);
    } else if (to !== undefined) {
      e.preventDefault();
      const next = rows[Math.max(0, Math.min(rows.length - 1, to))];
      row.tabIndex = -1;
      next.tabIndex = 0;
      next.focus();
    }
  });
  seriesList.addEventListener("focusin", (e) => {
    const row = e.target.closest && e.target.closest("tr[data-line]");
    if (!row || row.tabIndex === 0) return;
    for (const other of row.parentElement.rows) other.tabIndex = -1;
    row.tabIndex = 0;
  });
  seriesList.addEventListener("dblclick", (e) => {
    const row = e.target.closest("tr[data-line]");
    if (row) loadBatch(row);
  });
  // A row takes the focus when clicked, so that the keys go on from it.
  seriesList.addEventListener("click", (e) => {
    const row = e.target.closest("tr[data-line]");
    if (row) row.focus();
  });
  document.addEventListener("brv-arranged", () => drawSeriesCharts());
  window.addEventListener("resize", () => drawSeriesCharts());

  // The window's shortcuts, on any keyboard layout. A shortcut of the page's is the page's alone,
  // also while a message is shown (Ctrl+Shift+R would reload the page and lose the typed sizes).
  document.addEventListener("keydown", (e) => {
    const command = commandOf(e);
    // A field decides Ctrl+Z itself: its own typing first.
    if (!command || (command === "Undo" && e.target.type === "text" && !dialog.open)) return;
    if (command === "SaveReport" && !e.shiftKey && !updateCommands()) return;
    e.preventDefault();
    if (!dialog.open) commands[command]();
  });

  // A reload or close asks first while the page holds measurements it would lose.
  window.addEventListener("beforeunload", (e) => {
    if (call("brv_holds_input") === 0) return;
    e.preventDefault();
    e.returnValue = "";
  });

  // Ready: the first reading typed replaces the sample text, as in the window.
  fields[1].focus();
  fields[1].select();
  performance.mark("brv-ready");
  // The module, for timing and for looking into from the browser's console.
  Object.defineProperty(window, "brvCore", { value: core });
  document.documentElement.dataset.ready = "true";
})();
