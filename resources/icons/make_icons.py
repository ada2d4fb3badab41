#!/usr/bin/env python3
"""Draws the program's icons as PNG files beside this script: the application icon and the
library tree's four pictures (data library, condition set, graph, library file).

Plain Python, no imaging library: each picture is a list of filled shapes, rasterised with
4 x 4 samples per pixel and blended in order. Run it again after changing a shape:
    python3 resources/icons/make_icons.py
"""
import math
import os
import struct
import zlib

SAMPLES = 4


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def polyline(points, width):
    half = width / 2.0

    def near(x, y):
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            if (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= half * half:
                return True
        return False
    return near


def vertical(top, bottom, y0, y1):
    """A colour running from `top` at y0 to `bottom` at y1."""
    def colour(x, y):
        t = max(0.0, min(1.0, (y - y0) / float(y1 - y0)))
        return tuple(a + (b - a) * t for a, b in zip(top, bottom))
    return colour


def radial(inner, outer, cx, cy, r):
    def colour(x, y):
        t = max(0.0, min(1.0, math.hypot(x - cx, y - cy) / r))
        return tuple(a + (b - a) * t for a, b in zip(inner, outer))
    return colour


def render(size, layers):
    """layers: (shape, colour) in drawing order; colour is (r, g, b, a) or a function of x, y."""
    pixels = bytearray()
    for py in range(size):
        pixels.append(0)  # PNG filter type of the row
        for px in range(size):
            r = g = b = a = 0.0
            for shape, colour in layers:
                hits = 0
                sample_colour = None
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        x = px + (sx + 0.5) / SAMPLES
                        y = py + (sy + 0.5) / SAMPLES
                        if shape(x, y):
                            hits += 1
                if hits == 0:
                    continue
                c = colour(px + 0.5, py + 0.5) if callable(colour) else colour
                cover = hits / float(SAMPLES * SAMPLES) * (c[3] / 255.0 if len(c) > 3 else 1.0)
                # "Over" compositing on premultiplied values.
                r = c[0] * cover + r * (1 - cover)
                g = c[1] * cover + g * (1 - cover)
                b = c[2] * cover + b * (1 - cover)
                a = cover + a * (1 - cover)
            if a > 0:
                pixels += bytes(int(round(min(255, v / a))) for v in (r, g, b))
            else:
                pixels += b"\0\0\0"
            pixels.append(int(round(a * 255)))
    return bytes(pixels)


def write_png(path, size, rgba_rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(rgba_rows, 9)))
        out.write(chunk(b"IEND", b""))


def application_icon(s):
    """A silver ball on a deep blue board, with a gold wage line rising past it."""
    k = s / 64.0

    def p(*values):
        return [v * k for v in values]
    return [
        (rounded_rect(*p(2, 2, 62, 62, 12)), vertical((40, 60, 150), (12, 20, 70), 2 * k, 62 * k)),
        (polyline([tuple(p(8, 50)), tuple(p(20, 42)), tuple(p(30, 46)), tuple(p(44, 26)),
                   tuple(p(56, 14))], 4.5 * k), (245, 200, 60)),
        (polygon([tuple(p(56, 8)), tuple(p(60, 18)), tuple(p(50, 16))]), (245, 200, 60)),
        (circle(*p(28, 32, 15)), radial((255, 255, 255), (120, 128, 145), 23 * k, 26 * k, 19 * k)),
        (ring(*p(28, 32, 15, 1.2)), (70, 75, 90, 200)),
        (circle(*p(23, 26, 4)), (255, 255, 255, 220)),
    ]


def library_icon(_s):
    """Three books on a shelf."""
    return [
        (rect(1, 2, 5, 13), (200, 50, 50)),
        (rect(2, 4, 4, 5), (255, 230, 150)),
        (rect(6, 1, 10, 13), (40, 100, 190)),
        (rect(7, 3, 9, 4), (255, 230, 150)),
        (polygon([(11, 3.5), (14, 2.5), (15.5, 12.5), (12.5, 13.5)]), (40, 150, 70)),
        (rect(0, 13, 16, 15), (120, 80, 40)),
    ]


def conditions_icon(_s):
    """A clock face: the hall's day and the player's hours."""
    return [
        (circle(8, 8, 7.5), (60, 60, 70)),
        (circle(8, 8, 6.3), (255, 250, 235)),
        (polygon([(8, 8), (8, 1.7), (14.3, 8)]), (120, 200, 120)),
        (polyline([(8, 8), (8, 3.6)], 1.6), (30, 30, 30)),
        (polyline([(8, 8), (11.2, 9.6)], 1.6), (200, 40, 40)),
        (circle(8, 8, 1.2), (30, 30, 30)),
    ]


def graph_icon(_s):
    """A line of points over a grid."""
    return [
        (rect(0.5, 0.5, 15.5, 15.5), (250, 250, 255)),
        (rect(0.5, 0.5, 15.5, 1.5), (0, 0, 128)),
        (rect(14.5, 0.5, 15.5, 15.5), (0, 0, 128)),
        (rect(0.5, 14.5, 15.5, 15.5), (0, 0, 128)),
        (rect(0.5, 0.5, 1.5, 15.5), (0, 0, 128)),
        (rect(1.5, 8, 14.5, 8.6), (255, 0, 0)),
        (polyline([(2.5, 12.5), (6, 9.5), (9, 10.5), (13, 4)], 1.6), (0, 0, 255)),
        (circle(6, 9.5, 1.4), (128, 0, 128)),
        (circle(13, 4, 1.4), (128, 0, 128)),
    ]


def file_icon(_s):
    """A sheet with a folded corner and lines of machines."""
    return [
        (polygon([(2.5, 0.5), (10.5, 0.5), (13.5, 3.5), (13.5, 15.5), (2.5, 15.5)]), (90, 90, 100)),
        (polygon([(3.5, 1.5), (10, 1.5), (12.5, 4), (12.5, 14.5), (3.5, 14.5)]), (255, 255, 255)),
        (polygon([(10, 1.5), (12.5, 4), (10, 4)]), (190, 190, 200)),
        (rect(5, 6, 11, 7), (60, 110, 200)),
        (rect(5, 8.5, 11, 9.5), (60, 110, 200)),
        (rect(5, 11, 9, 12), (60, 110, 200)),
    ]


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    pictures = [
        ("tessaryn.png", 64, application_icon),
        ("tree-library.png", 16, library_icon),
        ("tree-conditions.png", 16, conditions_icon),
        ("tree-graph.png", 16, graph_icon),
        ("tree-file.png", 16, file_icon),
    ]
    for name, size, shapes in pictures:
        write_png(os.path.join(folder, name), size, render(size, shapes(size)))
        print("wrote", name)


if __name__ == "__main__":
    main()
