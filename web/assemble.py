#!/usr/bin/env python3
"""Inlines the core, its WebAssembly, the script, the styles, the layout font
and the formula pictures into one HTML file: brv.html needs nothing else.

    assemble.py PAGE_DIR CORE_JS CORE_WASM PICTURES_JSON FONT OUT

The page's Content-Security-Policy allows exactly the inlined script and
style, by their SHA-256 hashes, computed here from what is inlined."""
import base64
import hashlib
import struct
import sys
from pathlib import Path


def sfnt_tables(font):
    """The tables of a TrueType font, in file order: {tag: bytes}."""
    count = struct.unpack_from(">H", font, 4)[0]
    entries = [struct.unpack_from(">4sIII", font, 12 + 16 * i) for i in range(count)]
    return {tag: font[offset:offset + length] for tag, _, offset, length in sorted(entries, key=lambda e: e[2])}


def sfnt_checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(f">{len(data) // 4}I", data)) & 0xFFFFFFFF


def sfnt_build(tables, version):
    """A TrueType font of these tables, with its directory, checksums and head's adjustment."""
    count = len(tables)
    power = 1 << (count.bit_length() - 1)
    header = struct.pack(">IHHHH", version, count, power * 16, power.bit_length() - 1, count * 16 - power * 16)
    offset = len(header) + 16 * count
    directory, body = b"", b""
    tables = dict(tables)
    if b"head" in tables:  # checkSumAdjustment is computed with the field at zero
        head = tables[b"head"]
        tables[b"head"] = head[:8] + b"\0\0\0\0" + head[12:]
    placed = {}
    for tag in sorted(tables):
        data = tables[tag]
        directory += struct.pack(">4sIII", tag, sfnt_checksum(data), offset + len(body), len(data))
        placed[tag] = offset + len(body)
        body += data + b"\0" * (-len(data) % 4)
    font = bytearray(header + directory + body)
    if b"head" in tables:
        adjustment = (0xB1B0AFBA - sfnt_checksum(bytes(font))) & 0xFFFFFFFF
        struct.pack_into(">I", font, placed[b"head"] + 8, adjustment)
    return bytes(font)


def split_kern(kern):
    """The 'kern' table with each format 0 subtable cut into subtables whose
    length fits the 16-bit length field (at most 10,920 pairs each). Open Sans
    has one subtable of 18,694 pairs, 112,178 bytes, whose length field says
    46,642: the font sanitizer of Chromium and Firefox then drops the whole
    table (Chromium without a word) and captions lose their kerning. The pairs are sorted and each lands in exactly one
    subtable; the shaper adds the subtables' values, so every pair kerns as
    before."""
    version, count = struct.unpack_from(">HH", kern, 0)
    if version != 0:
        return kern
    position, subtables = 4, []
    for index in range(count):
        sub_version, length, coverage = struct.unpack_from(">HHH", kern, position)
        if sub_version != 0 or coverage >> 8 != 0:
            return kern
        pairs = struct.unpack_from(">H", kern, position + 6)[0]
        size = 14 + 6 * pairs
        # The last subtable may run past what its length field can say, to the table's end.
        if size != length and not (index == count - 1 and size & 0xFFFF == length and position + size == len(kern)):
            raise ValueError("kern: a subtable's length does not match its pairs")
        data = kern[position + 14:position + size]
        most = (0xFFFF - 14) // 6
        for first in range(0, pairs, most):
            chunk = data[6 * first:6 * min(pairs, first + most)]
            n = len(chunk) // 6
            power = 1 << (n.bit_length() - 1)
            subtables.append(struct.pack(">HHHHHHH", 0, 14 + len(chunk), coverage, n, 6 * power,
                                         power.bit_length() - 1, 6 * n - 6 * power) + chunk)
        position += size
    return struct.pack(">HH", 0, len(subtables)) + b"".join(subtables)


def web_font(font):
    """The layout font as the page inlines it: the kern table split as above, and
    without the digital signature, which no longer matches a changed font."""
    tables = sfnt_tables(font)
    if b"kern" not in tables:
        return font
    tables[b"kern"] = split_kern(tables[b"kern"])
    tables.pop(b"DSIG", None)
    return sfnt_build(tables, struct.unpack_from(">I", font, 0)[0])


def csp_hash(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode("ascii") + "'"


def main(page_dir, core_js, core_wasm, pictures_json, font, out):
    html = (page_dir / "brv.html").read_text(encoding="utf-8")
    script = (page_dir / "page.js").read_text(encoding="utf-8")
    script = script.replace("@PICTURES@", pictures_json.read_text(encoding="utf-8").strip())
    core = core_js.read_text(encoding="utf-8")
    # An inline script ends at the first "</script"; the generated code must not hold one.
    for name, text in (("core", core), ("script", script)):
        if "</script" in text.lower():
            sys.exit(f"assemble: the {name} holds </script")
    styles = "\n@font-face { font-family: \"Open Sans\"; src: url(data:font/ttf;base64," + \
        base64.b64encode(web_font(font.read_bytes())).decode("ascii") + ") format(\"truetype\"); }\n" + \
        (page_dir / "page.css").read_text(encoding="utf-8")
    # The script and style elements hold exactly these texts: each is hashed as inlined.
    core = "\n" + core + "\n"
    script = "\n" + script + "\n"
    parts = {
        "@SCRIPT_HASHES@": " ".join((csp_hash(core), csp_hash(script))),
        "@STYLE_HASHES@": csp_hash(styles),
        "@STYLES@": styles,
        "@CORE_WASM@": base64.b64encode(core_wasm.read_bytes()).decode("ascii"),
        "@CORE@": core,
        "@SCRIPT@": script,
    }
    for key, value in parts.items():
        if html.count(key) != 1:
            sys.exit(f"assemble: {key} must appear once in brv.html")
    # One pass, so that no inlined text is searched for the next placeholder.
    pieces, rest = [], html
    while True:
        found = [(rest.find(key), key) for key in parts if key in rest]
        if not found:
            break
        at, key = min(found)
        pieces += [rest[:at], parts[key]]
        rest = rest[at + len(key):]
    out.write_text("".join(pieces) + rest, encoding="utf-8")


if __name__ == "__main__":
    if len(sys.argv) != 7:
        sys.exit("usage: assemble.py PAGE_DIR CORE_JS CORE_WASM PICTURES_JSON FONT OUT")
    main(*(Path(a) for a in sys.argv[1:7]))
