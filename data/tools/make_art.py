#!/usr/bin/env python3
"""Makes the game's sprite atlas from the open icon sets.

Reads data/visuals/art_map.txt (one line per content id: icon, tint, frame),
takes each icon's SVG from the pinned npm packages of the two icon sets,
rasterises it through SDL2_image's SVG loader, packs the pictures onto
1024 x 1024 pages and writes data/visuals/art/: page_<n>.png, art_catalog.json
(every sprite's page and rectangle, its group and rarity frame) and CREDITS.

The packages are fetched once with `npm pack` into data/tools/.cache (ignored
by git) and checked against their pinned SHA-512; the same versions give the
same bytes, so the committed files can be made again exactly:

    python3 data/tools/make_art.py          # writes data/visuals/art/
    python3 data/tools/make_art.py --check  # fails when the map names an
                                            # unknown icon or an id twice
"""
import ctypes
import ctypes.util
import hashlib
import io
import json
import os
import struct
import subprocess
import sys
import tarfile
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
MAP = os.path.join(ROOT, "data", "visuals", "art_map.txt")
OUT = os.path.join(ROOT, "data", "visuals", "art")
CACHE = os.path.join(ROOT, "data", "tools", ".cache")

SETS = {
    "gi": {
        "package": "@iconify-json/game-icons",
        "version": "1.2.4",
        "sha512": "fc70c3671a305e00c970e1303eca540aae51b83765db93b264a76dc6aaa23c940d4eb588"
                  "ca6eebe12b4bcc856cefb0f23733965a11f9c03ab0611dd61de0df92",
        "title": "game-icons.net icon set",
        "licence": "CC BY 3.0 (https://creativecommons.org/licenses/by/3.0/)",
        "authors": "Lorc, Delapouite and the game-icons.net contributors",
    },
    "tw": {
        "package": "@iconify-json/twemoji",
        "version": "1.2.5",
        "sha512": "b8aa6e204574bfa2b9056dcc8ddca5f972855406db70fc408227cabc432d668519079f98"
                  "898e7368c9b6b8d342c725f301653dc8d2e58f8d5653afe6be000bb3",
        "title": "Twemoji emoji set",
        "licence": "CC BY 4.0 (https://creativecommons.org/licenses/by/4.0/)",
        "authors": "Twitter, Inc and other contributors",
    },
}

PAGE = 1024
MAX_PAGES = 4
PAD = 1  # transparent pixels around each picture, so neighbours never bleed

FRAMES = ("common", "rare", "epic", "legendary", "none")


def group_of(content_id):
    for prefix, group in (("unit_", "unit"), ("hero_", "hero"), ("enemy_", "enemy"), ("boss_", "boss"),
                          ("chest_", "chest"), ("emoji_", "emoji"), ("arena_", "arena"), ("fx_", "fx"),
                          ("generic_", "generic")):
        if content_id.startswith(prefix):
            return group
    return "currency"


# Side in pixels of each group's pictures (what the screens draw them at).
SIZES = {"unit": 112, "hero": 128, "enemy": 112, "boss": 128, "chest": 128, "currency": 96, "emoji": 96,
         "arena": 192, "fx": 96, "generic": 128}


def read_map():
    entries, seen, errors = [], set(), []
    with open(MAP, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split()
            if len(parts) != 4:
                errors.append(f"line {number}: four columns expected")
                continue
            cid, icon, tint, frame = parts
            if ":" not in icon or icon.split(":", 1)[0] not in SETS:
                errors.append(f"line {number}: {icon}: no such icon set")
                continue
            if tint != "-" and (len(tint) != 7 or tint[0] != "#"):
                errors.append(f"line {number}: {tint}: tint is #rrggbb or -")
            if frame not in FRAMES:
                errors.append(f"line {number}: {frame}: unknown frame")
            if cid in seen:
                errors.append(f"line {number}: {cid} listed twice")
            seen.add(cid)
            entries.append({"id": cid, "set": icon.split(":", 1)[0], "icon": icon.split(":", 1)[1], "tint": tint,
                            "frame": frame, "group": group_of(cid)})
    return entries, errors


def fetch(key):
    s = SETS[key]
    os.makedirs(CACHE, exist_ok=True)
    name = s["package"].lstrip("@").replace("/", "-") + "-" + s["version"] + ".tgz"
    path = os.path.join(CACHE, name)
    if not os.path.exists(path):
        subprocess.run(["npm", "pack", f'{s["package"]}@{s["version"]}', "--pack-destination", CACHE], check=True,
                       stdout=subprocess.DEVNULL)
    with open(path, "rb") as f:
        data = f.read()
    digest = hashlib.sha512(data).hexdigest()
    if digest != s["sha512"]:
        sys.exit(f"make_art: {name}: SHA-512 {digest} is not the pinned one")
    with tarfile.open(fileobj=io.BytesIO(data)) as tar:
        icons = json.load(tar.extractfile("package/icons.json"))
    return icons


def icon_body(icons, name):
    seen = set()
    while name in icons.get("aliases", {}) and name not in seen:
        seen.add(name)
        name = icons["aliases"][name]["parent"]
    icon = icons["icons"].get(name)
    if icon is None:
        return None
    return icon["body"], icon.get("width", icons.get("width", 16)), icon.get("height", icons.get("height", 16))


def shade(hex_colour, factor):
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    if factor >= 1:
        mix = lambda c: round(c + (255 - c) * (factor - 1))
    else:
        mix = lambda c: round(c * factor)
    return "#%02x%02x%02x" % (mix(r), mix(g), mix(b))


def svg_of(entry, body, width, height):
    """A single-colour icon gets a dark outline under a top-lit gradient of
    its tint; a coloured one (the emojis) keeps its own colours."""
    if entry["tint"] == "-":
        pad = width * 0.04
        return (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="{-pad} {-pad} {width + 2 * pad} '
                f'{height + 2 * pad}">{body}</svg>')
    outline = width * 0.05
    pad = outline + width * 0.01
    light, dark = shade(entry["tint"], 1.45), shade(entry["tint"], 0.78)
    under = body.replace('fill="currentColor"',
                         f'fill="#14141f" stroke="#14141f" stroke-width="{2 * outline}" stroke-linejoin="round"')
    over = body.replace('fill="currentColor"', 'fill="url(#g)"')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="{-pad} {-pad} {width + 2 * pad} {height + 2 * pad}">'
            f'<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{light}"/>'
            f'<stop offset="0.55" stop-color="{entry["tint"]}"/><stop offset="1" stop-color="{dark}"/>'
            f'</linearGradient></defs>{under}{over}</svg>')


class Surface(ctypes.Structure):
    _fields_ = [("flags", ctypes.c_uint32), ("format", ctypes.c_void_p), ("w", ctypes.c_int), ("h", ctypes.c_int),
                ("pitch", ctypes.c_int), ("pixels", ctypes.c_void_p)]


class Rasteriser:
    RGBA32 = 0x16762004  # SDL_PIXELFORMAT_ABGR8888: bytes R, G, B, A on little-endian machines

    def __init__(self):
        sdl = ctypes.CDLL(ctypes.util.find_library("SDL2") or "libSDL2-2.0.so.0")
        img = ctypes.CDLL(ctypes.util.find_library("SDL2_image") or "libSDL2_image-2.0.so.0")
        sdl.SDL_RWFromConstMem.restype = ctypes.c_void_p
        sdl.SDL_RWFromConstMem.argtypes = [ctypes.c_char_p, ctypes.c_int]
        sdl.SDL_ConvertSurfaceFormat.restype = ctypes.POINTER(Surface)
        sdl.SDL_ConvertSurfaceFormat.argtypes = [ctypes.POINTER(Surface), ctypes.c_uint32, ctypes.c_uint32]
        sdl.SDL_FreeSurface.argtypes = [ctypes.POINTER(Surface)]
        sdl.SDL_RWclose.argtypes = [ctypes.c_void_p]
        img.IMG_LoadSizedSVG_RW.restype = ctypes.POINTER(Surface)
        img.IMG_LoadSizedSVG_RW.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        self.sdl, self.img = sdl, img

    def __call__(self, svg, side):
        data = svg.encode("utf-8")
        rw = self.sdl.SDL_RWFromConstMem(data, len(data))
        loaded = self.img.IMG_LoadSizedSVG_RW(rw, side, side)
        self.sdl.SDL_RWclose(rw)
        if not loaded:
            return None
        rgba = self.sdl.SDL_ConvertSurfaceFormat(loaded, self.RGBA32, 0)
        self.sdl.SDL_FreeSurface(loaded)
        s = rgba.contents
        w, h, pitch = s.w, s.h, s.pitch
        raw = ctypes.string_at(s.pixels, pitch * h)
        self.sdl.SDL_FreeSurface(rgba)
        rows = [raw[y * pitch:y * pitch + w * 4] for y in range(h)]
        return w, h, rows


def pack(pictures):
    """Shelf packing, tallest first; returns {id: (page, x, y)}."""
    order = sorted(pictures, key=lambda p: (-p["h"], p["index"]))
    places, pages = {}, []  # pages: list of shelves [y, height, next_x]
    for p in order:
        w, h = p["w"] + 2 * PAD, p["h"] + 2 * PAD
        placed = False
        for n, shelves in enumerate(pages):
            for shelf in shelves:
                if shelf[1] >= h and shelf[2] + w <= PAGE:
                    places[p["id"]] = (n, shelf[2] + PAD, shelf[0] + PAD)
                    shelf[2] += w
                    placed = True
                    break
            if not placed:
                bottom = shelves[-1][0] + shelves[-1][1] if shelves else 0
                if bottom + h <= PAGE:
                    shelves.append([bottom, h, w])
                    places[p["id"]] = (n, PAD, bottom + PAD)
                    placed = True
            if placed:
                break
        if not placed:
            if len(pages) == MAX_PAGES:
                sys.exit("make_art: the pictures do not fit on %d pages" % MAX_PAGES)
            pages.append([[0, h, w]])
            places[p["id"]] = (len(pages) - 1, PAD, PAD)
    return places, len(pages)


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def credits_text(used):
    lines = ["The game's pictures are made from two open icon sets, rasterised and packed",
             "by data/tools/make_art.py; the board's frames, badges, bars and textures",
             "are drawn in code.", ""]
    for key in ("gi", "tw"):
        s = SETS[key]
        lines += [f'{s["title"]}: {s["package"]} {s["version"]} (npm)',
                  f'  by {s["authors"]}', f'  licence: {s["licence"]}',
                  f'  icons used: {used[key]}', ""]
    lines.append("The icons were recoloured (tint, gradient, outline); data/visuals/art_map.txt names each one.")
    return "\n".join(lines) + "\n"


def main():
    entries, errors = read_map()
    icons = {key: fetch(key) for key in SETS}
    for e in entries:
        if icon_body(icons[e["set"]], e["icon"]) is None:
            errors.append(f'{e["id"]}: no icon {e["set"]}:{e["icon"]}')
    if errors:
        sys.exit("make_art: " + "\n  ".join(errors))
    if "--check" in sys.argv:
        print(f"make_art: {len(entries)} ids, every icon found")
        return
    raster = Rasteriser()
    pictures = []
    for index, e in enumerate(entries):
        body, w, h = icon_body(icons[e["set"]], e["icon"])
        side = SIZES["unit"] if e["id"] == "generic_unit" else SIZES[e["group"]]
        made = raster(svg_of(e, body, w, h), side)
        if made is None:
            sys.exit(f'make_art: {e["id"]}: SDL2_image could not rasterise {e["icon"]}')
        pw, ph, rows = made
        pictures.append({"id": e["id"], "group": e["group"], "index": index, "w": pw, "h": ph, "rows": rows})
    places, page_count = pack(pictures)
    pages = [[bytearray(PAGE * 4) for _ in range(PAGE)] for _ in range(page_count)]
    for p in pictures:
        n, x, y = places[p["id"]]
        for row, data in enumerate(p["rows"]):
            pages[n][y + row][x * 4:(x + p["w"]) * 4] = data
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        if name.startswith("page_") and name.endswith(".png"):
            os.remove(os.path.join(OUT, name))
    for n, rows in enumerate(pages):
        with open(os.path.join(OUT, f"page_{n}.png"), "wb") as f:
            f.write(png(PAGE, PAGE, rows))
    by_id = {p["id"]: p for p in pictures}
    catalogue = {
        "pages": [f"page_{n}.png" for n in range(page_count)],
        "pageSize": PAGE,
        "sets": {key: f'{SETS[key]["package"]}@{SETS[key]["version"]}' for key in SETS},
        "sprites": [{"id": e["id"], "group": e["group"], "frame": e["frame"], "page": places[e["id"]][0],
                     "x": places[e["id"]][1], "y": places[e["id"]][2], "w": by_id[e["id"]]["w"],
                     "h": by_id[e["id"]]["h"], "tint": e["tint"]} for e in entries],
    }
    with open(os.path.join(OUT, "art_catalog.json"), "w", encoding="utf-8", newline="\n") as f:
        json.dump(catalogue, f, indent=1)
        f.write("\n")
    used = {key: sum(1 for e in entries if e["set"] == key) for key in SETS}
    with open(os.path.join(OUT, "CREDITS"), "w", encoding="utf-8", newline="\n") as f:
        f.write(credits_text(used))
    print(f"make_art: {len(entries)} sprites on {page_count} pages in {os.path.relpath(OUT, ROOT)}")


if __name__ == "__main__":
    main()
