#!/usr/bin/env python3
"""Inlines the core, the script, the styles, the layout font and the formula
pictures into one HTML file: brv.html needs nothing else."""
import base64
import sys
from pathlib import Path

page_dir, core_js, pictures_json, font, out = (Path(a) for a in sys.argv[1:6])
html = (page_dir / "brv.html").read_text(encoding="utf-8")
script = (page_dir / "page.js").read_text(encoding="utf-8")
script = script.replace("@PICTURES@", pictures_json.read_text(encoding="utf-8").strip())
core = core_js.read_text(encoding="utf-8")
# An inline script ends at the first "</script"; the generated code must not hold one.
for name, text in (("core", core), ("script", script)):
    if "</script" in text.lower():
        sys.exit(f"assemble: the {name} holds </script")
parts = {
    "@FONT_BASE64@": base64.b64encode(font.read_bytes()).decode("ascii"),
    "@STYLES@": (page_dir / "page.css").read_text(encoding="utf-8"),
    "@CORE@": core,
    "@SCRIPT@": script,
}
for key, value in parts.items():
    if html.count(key) != 1:
        sys.exit(f"assemble: {key} must appear once in brv.html")
    html = html.replace(key, value)
out.write_text(html, encoding="utf-8")
