#!/usr/bin/env python3
"""Draws the application icon: two matching tiles joined over a third by a path with two bends.

Writes OUT/hicolor/scalable/apps/ID.svg and OUT/hicolor/NxN/apps/ID.png for every size given.
The PNGs are rasterised here from the same shapes as the SVG (signed distances, one sample per
pixel, coverage from the distance), with the standard library only.

    make_icons.py OUT ID 48 64 128 256 512
"""

import math
import struct
import sys
import zlib
from pathlib import Path

CANVAS = 512.0

# Colours as (r, g, b) in 0..1.
def hex_rgb(text):
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (1, 3, 5))

BACK_TOP, BACK_BOTTOM = "#2b8aa6", "#174a63"
TILE_EDGE, TILE_FACE = "#c79a56", "#fff4dc"
MATCH, OTHER = "#e2474b", "#3d7fd9"
PATH_OUTLINE, PATH = "#6b3d00", "#ffd23f"

TILE_W, TILE_H, TILE_R, TILE_DEPTH = 112.0, 140.0, 18.0, 14.0
TILE_Y = 250.0
TILES = [(64.0, MATCH), (200.0, OTHER), (336.0, MATCH)]  # left edges, picture colours
LANE_Y = 128.0
PATH_POINTS = [(64.0 + TILE_W / 2, TILE_Y + 8), (64.0 + TILE_W / 2, LANE_Y),
               (336.0 + TILE_W / 2, LANE_Y), (336.0 + TILE_W / 2, TILE_Y + 8)]


def rounded_rect(x, y, w, h, r):
    cx, cy, hx, hy = x + w / 2, y + h / 2, w / 2 - r, h / 2 - r

    def d(px, py):
        qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return d, (x, y, x + w, y + h)


def diamond(cx, cy, s):
    def d(px, py):
        return (abs(px - cx) + abs(py - cy) - s) / math.sqrt(2)
    return d, (cx - s, cy - s, cx + s, cy + s)


def circle(cx, cy, r):
    def d(px, py):
        return math.hypot(px - cx, py - cy) - r
    return d, (cx - r, cy - r, cx + r, cy + r)


def stroke(points, width):
    segments = list(zip(points, points[1:]))

    def d(px, py):
        best = float("inf")
        for (ax, ay), (bx, by) in segments:
            vx, vy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(px - ax - t * vx, py - ay - t * vy))
        return best - width / 2
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return d, (min(xs) - width / 2, min(ys) - width / 2, max(xs) + width / 2, max(ys) + width / 2)


def layers():
    """(distance, bounding box, colour or gradient, SVG element) from back to front."""
    out = []
    d, box = rounded_rect(16, 16, 480, 480, 96)
    out.append((d, box, ("gradient", hex_rgb(BACK_TOP), hex_rgb(BACK_BOTTOM), 16, 496),
                '<rect x="16" y="16" width="480" height="480" rx="96" fill="url(#back)"/>'))
    for x, picture in TILES:
        for dy, colour in ((TILE_DEPTH, TILE_EDGE), (0.0, TILE_FACE)):
            d, box = rounded_rect(x, TILE_Y + dy, TILE_W, TILE_H, TILE_R)
            out.append((d, box, hex_rgb(colour),
                        f'<rect x="{x:g}" y="{TILE_Y + dy:g}" width="{TILE_W:g}" '
                        f'height="{TILE_H:g}" rx="{TILE_R:g}" fill="{colour}"/>'))
        cx, cy = x + TILE_W / 2, TILE_Y + TILE_H / 2
        if picture == MATCH:
            s = 38.0
            d, box = diamond(cx, cy, s)
            points = f"{cx:g},{cy - s:g} {cx + s:g},{cy:g} {cx:g},{cy + s:g} {cx - s:g},{cy:g}"
            svg = f'<polygon points="{points}" fill="{picture}"/>'
        else:
            d, box = circle(cx, cy, 30.0)
            svg = f'<circle cx="{cx:g}" cy="{cy:g}" r="30" fill="{picture}"/>'
        out.append((d, box, hex_rgb(picture), svg))
    points = " ".join(f"{x:g},{y:g}" for x, y in PATH_POINTS)
    for width, colour in ((44.0, PATH_OUTLINE), (26.0, PATH)):
        d, box = stroke(PATH_POINTS, width)
        out.append((d, box, hex_rgb(colour),
                    f'<polyline points="{points}" fill="none" stroke="{colour}" '
                    f'stroke-width="{width:g}" stroke-linecap="round" stroke-linejoin="round"/>'))
    return out


def svg_text():
    body = "\n  ".join(layer[3] for layer in layers())
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" '
            f'viewBox="0 0 512 512">\n'
            f'  <defs><linearGradient id="back" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{BACK_TOP}"/>'
            f'<stop offset="1" stop-color="{BACK_BOTTOM}"/></linearGradient></defs>\n'
            f'  {body}\n</svg>\n')


def raster(size):
    """Straight-alpha RGBA floats, row by row."""
    scale = size / CANVAS
    pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]
    for d, (x0, y0, x1, y1), fill, _ in layers():
        lo_x, hi_x = max(0, int(x0 * scale) - 1), min(size, int(math.ceil(x1 * scale)) + 1)
        lo_y, hi_y = max(0, int(y0 * scale) - 1), min(size, int(math.ceil(y1 * scale)) + 1)
        for py in range(lo_y, hi_y):
            cy = (py + 0.5) / scale
            if fill[0] == "gradient":
                t = min(1.0, max(0.0, (cy - fill[3]) / (fill[4] - fill[3])))
                colour = tuple(a + (b - a) * t for a, b in zip(fill[1], fill[2]))
            else:
                colour = fill
            row = py * size
            for px in range(lo_x, hi_x):
                cover = 0.5 - d((px + 0.5) / scale, cy) * scale
                if cover <= 0:
                    continue
                a = min(1.0, cover)
                p = pixels[row + px]
                out_a = a + p[3] * (1 - a)
                for i in range(3):
                    p[i] = (colour[i] * a + p[i] * p[3] * (1 - a)) / out_a
                p[3] = out_a
    return pixels


def png_bytes(size, pixels):
    rows = bytearray()
    for y in range(size):
        rows.append(0)  # no filter
        for p in pixels[y * size:(y + 1) * size]:
            rows.extend(int(round(max(0.0, min(1.0, c)) * 255)) for c in p)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    out, app_id, sizes = Path(argv[1]), argv[2], [int(s) for s in argv[3:]]
    target = out / "hicolor" / "scalable" / "apps" / f"{app_id}.svg"
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_text(svg_text())
    for size in sizes:
        target = out / "hicolor" / f"{size}x{size}" / "apps" / f"{app_id}.png"
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(png_bytes(size, raster(size)))


if __name__ == "__main__":
    main(sys.argv)
