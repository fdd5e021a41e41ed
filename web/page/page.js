// The page's front-end: builds the window's controls from the layout the core
// gives, shows what the core's form holds, and tells it what the user does.
// Every rule is the core's; here are only the DOM and the browser's commands.
"use strict";
(async function () {
  const pictures = @PICTURES@;
  const byName = new Map();
  const fields = [];      // Edit1..Edit28 by number
  const typed = [];       // the field was typed in since the form last set its text
  const checks = [];      // CheckBox16..25 by number
  let core = null;
  let chart = null;       // Image3's 2D context

  const cssColor = (argb) => "#" + (argb & 0xffffff).toString(16).padStart(6, "0");

  const page = {
    showField(field, text, enabled, argb, tip) {
      const edit = fields[field];
      if (edit.value !== text) {
        edit.value = text;
        typed[field] = false;
      }
      edit.disabled = !enabled;
      edit.style.backgroundColor = cssColor(argb);
      const red = tip !== "";
      edit.title = tip;
      if (red) edit.setAttribute("aria-invalid", "true"); else edit.removeAttribute("aria-invalid");
      if (red) edit.setAttribute("aria-description", tip); else edit.removeAttribute("aria-description");
    },
    showCheck(number, checked) { checks[number].checked = checked; },
    showControl(name, caption, left, top, width, visible) {
      const control = byName.get(name);
      if (control.classList.contains("label")) control.textContent = caption;
      control.style.left = left + "px";
      control.style.top = top + "px";
      if (control.classList.contains("label")) control.style.width = width + "px";
      control.classList.toggle("hidden", !visible);
      control.setAttribute("aria-hidden", visible ? "false" : "true");
    },
    showChart(rgba, width, height) {
      chart.putImageData(new ImageData(rgba, width, height), 0, 0);
    },
  };

  // The core's WebAssembly, inlined as base64 beside the scripts, compiled asynchronously from its bytes.
  const wasm = atob(document.getElementById("CoreWasm").textContent);
  const wasmBinary = new Uint8Array(wasm.length);
  for (let i = 0; i < wasm.length; ++i) wasmBinary[i] = wasm.charCodeAt(i);
  core = await BrvCore({ page, wasmBinary });
  const call = (name, returns, types, args) => core.ccall(name, returns, types, args);
  const layout = JSON.parse(call("brv_start_layout", "string", [], []));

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
        element.innerHTML = '<div class="frame"></div><span class="title"></span>';
        element.lastChild.textContent = c.caption;
        element.lastChild.style.maxWidth = c.width - 20 + "px";
        break;
      case "label":
        element = document.createElement("span");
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
        fields[Number(c.name.slice(4))] = element;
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
        element.alt = "";
        break;
      case "image":
        element = document.createElement("canvas");
        element.width = c.width;
        element.height = c.height;
        element.setAttribute("role", "img");
        element.setAttribute("aria-label", "Графік розсіювання розмірів");
        chart = element.getContext("2d", { willReadFrequently: true });
        break;
    }
    element.id = c.name;
    if (c.accessibleName) element.setAttribute("aria-label", c.accessibleName);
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
    (c.parent ? byName.get(c.parent) : client).appendChild(element);
  }
  // A box caption wider than its box is condensed to fit, as the window's are.
  await document.fonts.ready;
  for (const title of client.querySelectorAll(".group .title")) {
    const room = title.parentElement.offsetWidth - 20;
    if (title.scrollWidth > room) {
      title.style.transform = `scaleX(${room / title.scrollWidth})`;
      title.style.transformOrigin = "left";
      title.style.maxWidth = "none";
    }
  }
  layout.tabOrder.forEach((name, i) => byName.get(name).setAttribute("tabindex", String(i + 1)));
  call("brv_show_state", null, [], []);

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

  const commandButtons = document.querySelectorAll("#Commands button");
  function updateCommands() {
    const shown = call("brv_results_shown", "number", [], []) !== 0;
    for (const b of commandButtons) if (["copyResults", "copyChart", "saveChart", "print"].includes(b.dataset.command)) b.disabled = !shown;
    return shown;
  }

  // What the user does, told to the core.
  fields.forEach((edit, field) => {
    if (!edit) return;
    edit.addEventListener("input", () => {
      typed[field] = true;
      call("brv_type", null, ["number", "string"], [field, edit.value]);
      updateCommands();
    });
    edit.addEventListener("paste", (e) => {
      const text = e.clipboardData.getData("text/plain");
      const outcome = call("brv_paste", "number", ["number", "string"], [field, text]);
      if (outcome === 0) return;
      e.preventDefault();
      const out = call("brv_out", "string", [], []);
      if (outcome === 1) {
        edit.setRangeText(out, edit.selectionStart, edit.selectionEnd, "end");
        call("brv_type", null, ["number", "string"], [field, edit.value]);
      } else if (out !== "") {
        showMessage(out);
      }
      updateCommands();
    });
    edit.addEventListener("keydown", (e) => {
      // The field's own typing is undone first, then the last column pasted or file opened as one step.
      if (e.ctrlKey && !e.shiftKey && !e.altKey && e.key.toLowerCase() === "z" && !typed[field]) {
        e.preventDefault();
        commands.undo();
        return;
      }
      if (e.key !== "Enter" || e.ctrlKey || e.altKey || e.shiftKey || e.metaKey) return;
      e.preventDefault();
      const next = byName.get(call("brv_next_after", "string", ["number"], [field]));
      next.focus();
      next.scrollIntoView({ block: "nearest", inline: "nearest" });
      if (next.select) next.select();
    });
  });
  checks.forEach((check, number) => {
    if (!check) return;
    check.addEventListener("change", () => {
      call("brv_click_check", null, ["number", "number"], [number, check.checked ? 1 : 0]);
      updateCommands();
    });
  });
  byName.get("BitBtn1").addEventListener("click", () => {
    const fault = call("brv_calculate", "string", [], []);
    updateCommands();
    if (fault !== "") showMessage(fault);
  });

  // The window's commands.
  const today = () => {
    const d = new Date();
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
  };
  const suggested = (extension) => call("brv_suggested_name", "string", ["string", "string"], [today(), extension]);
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
  // The chart area as the window saves it: the chart and every caption over it.
  function chartArea() {
    const image = document.createElement("canvas");
    image.width = chart.canvas.width;
    image.height = chart.canvas.height;
    const g = image.getContext("2d");
    g.drawImage(chart.canvas, 0, 0);
    const image3 = byName.get("Image3");
    for (const c of layout.controls) {
      if (c.parent !== "GroupBox3" || c.kind === "image" || c.kind === "group") continue;
      const e = byName.get(c.name);
      if (e.classList.contains("hidden")) continue;
      const x = e.offsetLeft - image3.offsetLeft, y = e.offsetTop - image3.offsetTop;
      if (c.kind === "picture") { g.drawImage(e, x, y); continue; }
      g.save();
      g.beginPath();
      g.rect(x, y, e.offsetWidth, e.offsetHeight);
      g.clip();
      g.fillStyle = "#fff";
      g.fillRect(x, y, e.offsetWidth, e.offsetHeight);
      g.fillStyle = "#000";
      g.font = fontSizes[c.size] + 'px "Open Sans"';
      g.textBaseline = "middle";
      g.fillText(e.textContent, x, y + e.offsetHeight / 2);
      g.restore();
    }
    return image;
  }
  const commands = {
    open() { document.getElementById("OpenFile").click(); },
    save() {
      if (call("brv_save_measurements", "number", [], []) === 0) return showMessage(call("brv_out", "string", [], []));
      download(new Blob([call("brv_out", "string", [], [])], { type: "text/csv;charset=utf-8" }), suggested("brv.csv"));
    },
    copyResults() {
      if (updateCommands()) copyText(call("brv_results_text", "string", [], []));
    },
    copyChart() {
      if (!updateCommands()) return;
      const copied = (done) => document.dispatchEvent(new CustomEvent("brv-chart-copied", { detail: done }));
      const refused = () => {
        showMessage("Браузер не дав скопіювати графік; збережіть його як PNG (Ctrl+Shift+S).");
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
    saveChart() {
      if (updateCommands()) chartArea().toBlob((blob) => download(blob, suggested("png")), "image/png");
    },
    print() { if (updateCommands()) window.print(); },
    undo() {
      call("brv_undo", "number", [], []);
      updateCommands();
    },
  };
  for (const b of commandButtons) b.addEventListener("click", () => commands[b.dataset.command]());

  async function openFile(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const buffer = core._malloc(bytes.length + 1);
    core.HEAPU8.set(bytes, buffer);
    const opened = call("brv_open_measurements", "number", ["number", "number", "string"], [buffer, bytes.length, file.name]);
    core._free(buffer);
    updateCommands();
    if (!opened) showMessage(call("brv_out", "string", [], []));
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

  // The window's shortcuts that a page may have. Printing has Ctrl+P as well, the one print shortcut
  // every browser leaves to a page (Firefox keeps Ctrl+Shift+P for a private window); without
  // results to print, Ctrl+P stays the browser's own.
  const shortcuts = { "C-o": "open", "C-s": "save", "CS-r": "copyResults", "CS-s": "saveChart", "CS-p": "print", "C-p": "print", "CS-c": "copyChart", "C-z": "undo" };
  document.addEventListener("keydown", (e) => {
    if (!e.ctrlKey || e.altKey || e.metaKey || dialog.open) return;
    const command = shortcuts[(e.shiftKey ? "CS-" : "C-") + e.key.toLowerCase()];
    // A field decides Ctrl+Z itself: its own typing first.
    if (!command || (command === "undo" && e.target.type === "text")) return;
    if (command === "print" && !e.shiftKey && !updateCommands()) return;
    e.preventDefault();
    commands[command]();
  });

  // Ready: the first reading typed replaces the sample text, as in the window.
  fields[1].focus();
  fields[1].select();
  performance.mark("brv-ready");
  // The module, for timing and for looking into from the browser's console.
  Object.defineProperty(window, "brvCore", { value: core });
  document.documentElement.dataset.ready = "true";
})();
