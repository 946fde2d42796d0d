#!/usr/bin/env python3
"""Draws every image of the demo game and writes them as BMP files.

Run from anywhere: python3 examples/demo/tools/make_images.py
The output is the same on every run (the only randomness is a fixed seed), so the BMPs in the
repository can always be made again from this file.
"""

import math
import os
import random
import struct

GAME = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
WIDTH, HEIGHT = 640, 480


# --- BMP writers -------------------------------------------------------------------------------

def bmp_header(width, height, bits, palette_entries, pixel_bytes):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, pixel_bytes, 2835, 2835,
                       palette_entries, 0)
    offset = 14 + 40 + 4 * palette_entries
    return b"BM" + struct.pack("<IHHI", offset + pixel_bytes, 0, 0, offset) + info


def write_bmp24(name, rows):
    """rows: top row first, each a list of (r, g, b)."""
    height, width = len(rows), len(rows[0])
    padding = b"\0" * ((4 - width * 3 % 4) % 4)
    body = bytearray()
    for row in reversed(rows):
        for r, g, b in row:
            body += bytes((b, g, r))
        body += padding
    save(name, bmp_header(width, height, 24, 0, len(body)) + bytes(body))


def write_bmp8(name, rows):
    """rows: top row first, each a list of (r, g, b); at most 256 colours in all. Stored
    uncompressed: the engine, like the games it plays, leaves run-length pixels black."""
    height, width = len(rows), len(rows[0])
    colours = sorted({colour for row in rows for colour in row})
    if len(colours) > 256:
        raise SystemExit(f"{name}: {len(colours)} colours, a paletted image holds 256")
    colours += [(0, 0, 0)] * (256 - len(colours))
    index = {}
    for i, colour in enumerate(colours):
        index.setdefault(colour, i)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in colours)
    body = bytearray()
    for row in reversed(rows):
        indices = [index[colour] for colour in row]
        body += bytes(indices) + b"\0" * ((4 - width % 4) % 4)
    save(name, bmp_header(width, height, 8, 256, len(body)) + palette + bytes(body))


def save(name, data):
    path = os.path.join(GAME, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)
    print(f"{name}: {len(data)} bytes")


# --- Small drawing helpers ---------------------------------------------------------------------

def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def banded(a, b, t, steps):
    """A colour between a and b, in `steps` bands, so gradients stay within a palette."""
    return mix(a, b, min(steps - 1, int(t * steps)) / (steps - 1))


def canvas(width, height, colour=(0, 0, 0)):
    return [[colour] * width for _ in range(height)]


def fill_rect(rows, left, top, right, bottom, colour):
    for y in range(max(0, top), min(len(rows), bottom)):
        row = rows[y]
        for x in range(max(0, left), min(len(row), right)):
            row[x] = colour


def fill_shape(rows, inside, colour, box):
    left, top, right, bottom = box
    for y in range(max(0, top), min(len(rows), bottom)):
        for x in range(max(0, left), min(len(rows[0]), right)):
            if inside(x + 0.5, y + 0.5):
                rows[y][x] = colour


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def polygon(points):
    def inside(x, y):
        crossings = False
        for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                crossings = not crossings
        return crossings
    return inside


# --- Backgrounds -------------------------------------------------------------------------------

def room():
    """A room at sunset: a wide window onto an orange sky, curtains, a wooden floor."""
    rows = canvas(WIDTH, HEIGHT)
    wall_top, wall_bottom = (92, 70, 78), (150, 104, 84)
    for y in range(HEIGHT):
        fill_rect(rows, 0, y, WIDTH, y + 1, banded(wall_top, wall_bottom, y / 380, 24))
    # The sky in the window: violet above, orange at the horizon, a low sun and a far town.
    left, top, right, bottom = 150, 46, 490, 286
    for y in range(top, bottom):
        t = (y - top) / (bottom - top)
        colour = banded((86, 64, 140), (244, 150, 80), t, 32) if t < 0.8 else banded((250, 160, 84), (255, 196, 120), (t - 0.8) * 5, 8)
        fill_rect(rows, left, y, right, y + 1, colour)
    fill_shape(rows, ellipse(300, 262, 34, 34), (255, 226, 160), (left, top, right, bottom))
    fill_shape(rows, ellipse(300, 262, 26, 26), (255, 244, 206), (left, top, right, bottom))
    random.seed(7)
    x = left
    while x < right:
        w, h = random.randint(14, 34), random.randint(12, 48)
        fill_rect(rows, x, bottom - h, min(right, x + w), bottom, (70, 44, 74))
        for wy in range(bottom - h + 5, bottom - 3, 8):
            for wx in range(x + 3, min(right, x + w) - 3, 7):
                if random.random() < 0.35:
                    fill_rect(rows, wx, wy, wx + 3, wy + 3, (255, 214, 130))
        x += w + random.randint(0, 4)
    # The window frame: outer frame, cross bars and a sill.
    frame, frame_dark = (104, 66, 44), (70, 42, 30)
    for l, t, r, b in ((140, 36, 500, 46), (140, 286, 500, 296), (140, 36, 150, 296), (490, 36, 500, 296),
                       (316, 46, 324, 286), (150, 162, 490, 170)):
        fill_rect(rows, l, t, r, b, frame)
    fill_rect(rows, 126, 296, 514, 308, frame_dark)
    # Curtains on both sides, in folds.
    for x0 in (92, 500):
        for x in range(x0, x0 + 48):
            fold = (x - x0) % 16
            colour = (150, 50, 62) if fold < 6 else (124, 38, 52) if fold < 12 else (98, 30, 44)
            fill_rect(rows, x, 24, x + 1, 330 + (x - x0) % 16 // 4, colour)
    fill_rect(rows, 80, 18, 560, 26, (60, 40, 34))
    # Floor boards and the patch of evening light on them.
    for y in range(380, HEIGHT):
        fill_rect(rows, 0, y, WIDTH, y + 1, banded((94, 58, 40), (130, 84, 54), (y - 380) / 100, 12))
    fill_rect(rows, 0, 376, WIDTH, 382, (60, 38, 30))
    for y in range(398, HEIGHT, 22):
        fill_rect(rows, 0, y, WIDTH, y + 1, (76, 46, 32))
    light = polygon([(210, 382), (430, 382), (520, 480), (150, 480)])
    for y in range(382, HEIGHT):
        for x in range(WIDTH):
            if light(x + 0.5, y + 0.5):
                r, g, b = rows[y][x]
                rows[y][x] = (min(255, r + 48), min(255, g + 30), min(255, b + 10))
    write_bmp8("scene/room.bmp", rows)


def hill():
    """A hill at night under a sky full of stars, with a crescent moon and town lights far off."""
    rows = canvas(WIDTH, HEIGHT)
    for y in range(HEIGHT):
        fill_rect(rows, 0, y, WIDTH, y + 1, banded((8, 12, 40), (58, 48, 104), y / 400, 40))
    random.seed(11)
    for _ in range(420):
        x, y = random.randrange(WIDTH), random.randrange(360)
        brightness = random.choice(((120, 130, 170), (180, 190, 220), (240, 240, 255)))
        rows[y][x] = brightness
        if random.random() < 0.08 and 0 < x < WIDTH - 1 and 0 < y:
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                rows[y + dy][x + dx] = (150, 160, 200)
    moon = ellipse(540, 84, 30, 30)
    bite = ellipse(556, 74, 28, 28)
    fill_shape(rows, lambda x, y: moon(x, y) and not bite(x, y), (250, 238, 190), (500, 50, 580, 120))
    far = lambda x: 372 - 22 * math.sin(x / 90.0) - 10 * math.sin(x / 33.0 + 1)
    near = lambda x: 410 - 70 * math.exp(-((x - 420) / 170.0) ** 2)
    for x in range(WIDTH):
        fill_rect(rows, x, int(far(x)), x + 1, HEIGHT, (26, 30, 58))
    for x in range(8, WIDTH, 23):
        y = int(far(x)) + 8 + x % 5
        if near(x) > y + 4:
            fill_rect(rows, x, y, x + 2, y + 2, (255, 190, 110))
    for x in range(WIDTH):
        fill_rect(rows, x, int(near(x)), x + 1, HEIGHT, (14, 22, 30))
    # A lone tree on the near hill.
    fill_rect(rows, 596, 320, 601, 378, (10, 14, 20))
    fill_shape(rows, ellipse(598, 306, 26, 30), (10, 16, 22), (560, 270, 640, 340))
    write_bmp8("scene/hill.bmp", rows)


# --- The standing character --------------------------------------------------------------------

def character():
    """A girl in a school uniform: colour on the left, alpha mask (black = opaque) on the right."""
    w, h = 150, 300
    skin, hair, hair_light = (250, 222, 204), (70, 44, 40), (110, 70, 58)
    coat, coat_dark, collar, ribbon = (58, 72, 124), (40, 50, 92), (240, 240, 246), (206, 48, 64)
    skirt, legs, shoes = (48, 56, 96), (236, 208, 190), (40, 30, 30)
    eye, eye_light, mouth = (60, 36, 44), (255, 255, 255), (196, 96, 96)
    shapes = [
        (polygon([(38, 62), (112, 62), (120, 170), (30, 170)]), hair),               # long hair behind
        (polygon([(56, 284), (70, 284), (70, 230), (57, 230)]), legs),
        (polygon([(80, 284), (94, 284), (93, 230), (80, 230)]), legs),
        (polygon([(52, 284), (72, 284), (72, 296), (48, 296)]), shoes),
        (polygon([(78, 284), (98, 284), (102, 296), (78, 296)]), shoes),
        (polygon([(46, 196), (104, 196), (118, 240), (32, 240)]), skirt),
        (polygon([(40, 118), (110, 118), (120, 150), (108, 204), (42, 204), (30, 150)]), coat),
        (polygon([(30, 150), (40, 122), (44, 190), (34, 192)]), coat_dark),        # left sleeve
        (polygon([(120, 150), (110, 122), (106, 190), (116, 192)]), coat_dark),    # right sleeve
        (ellipse(38, 198, 7, 8), skin),                                             # hands
        (ellipse(112, 198, 7, 8), skin),
        (polygon([(66, 104), (84, 104), (84, 122), (66, 122)]), skin),              # neck
        (polygon([(58, 118), (92, 118), (75, 150)]), collar),
        (polygon([(66, 118), (84, 118), (75, 138)]), skin),
        (polygon([(66, 140), (75, 134), (84, 140), (84, 148), (75, 142), (66, 148)]), ribbon),
        (ellipse(75, 72, 30, 36), skin),                                            # face
        (lambda x, y: ellipse(75, 60, 36, 32)(x, y) and y < 62 + 6 * math.sin(x / 7.0), hair),  # fringe
        (lambda x, y: ellipse(62, 44, 14, 5)(x, y) and y < 46, hair_light),         # shine on the hair
        (ellipse(62, 78, 5, 7), eye),
        (ellipse(88, 78, 5, 7), eye),
        (ellipse(63, 76, 2, 2), eye_light),
        (ellipse(89, 76, 2, 2), eye_light),
        (lambda x, y: ellipse(75, 92, 6, 4)(x, y) and y > 92, mouth),
        (ellipse(56, 88, 5, 3), (252, 196, 190)),                                   # cheeks
        (ellipse(94, 88, 5, 3), (252, 196, 190)),
    ]
    rows = canvas(2 * w, h)
    samples = 3
    for y in range(h):
        for x in range(w):
            total, covered = [0, 0, 0], 0
            for sy in range(samples):
                for sx in range(samples):
                    px, py = x + (sx + 0.5) / samples, y + (sy + 0.5) / samples
                    colour = None
                    for inside, shape_colour in shapes:
                        if inside(px, py):
                            colour = shape_colour
                    if colour:
                        covered += 1
                        for i in range(3):
                            total[i] += colour[i]
            if covered:
                rows[y][x] = tuple(round(c / covered) for c in total)
            opacity = covered * 255 // (samples * samples)
            rows[y][w + x] = (255 - opacity,) * 3
    write_bmp24("scene/chara.bmp", rows)


# --- Sprites -----------------------------------------------------------------------------------

def star():
    """Four cells of a twinkling star on a black colour key."""
    size, cells = 32, 4
    rows = canvas(size * cells, size)
    for cell, reach in enumerate((6, 10, 14, 10)):
        for y in range(size):
            for x in range(size):
                dx, dy = abs(x + 0.5 - 16), abs(y + 0.5 - 16)
                ray = max(0.0, 1 - dx / reach) * max(0.0, 1 - dy / 1.6) + max(0.0, 1 - dy / reach) * max(0.0, 1 - dx / 1.6)
                glow = max(0.0, 1 - math.hypot(dx, dy) / (reach * 0.45))
                v = min(1.0, ray + glow)
                if v > 0.05:
                    rows[y][cell * size + x] = mix((60, 70, 130), (255, 250, 220), v)
    write_bmp24("scene/star.bmp", rows)


def meteor():
    """Eight cells of a shooting star crossing its cell from top right to bottom left; the last cell
    is empty so that the sprite rests invisible once the animation stops."""
    w, h, cells = 200, 90, 8
    key = (0, 0, 0)
    rows = canvas(w * cells, h, key)
    for cell in range(cells - 1):
        t = cell / (cells - 2)
        head_x, head_y = 190 - 170 * t, 8 + 74 * t
        for i in range(60):
            fade = 1 - i / 60
            if cell == cells - 2:
                fade *= 0.4
            x, y = head_x + i * 170 / 74 * 0.45, head_y - i * 0.45
            colour = banded((70, 80, 150), (255, 255, 235), fade, 12)
            for dx, dy in ((0, 0), (1, 0), (0, 1)):
                px, py = int(x) + dx, int(y) + dy
                if 0 <= px < w and 0 <= py < h:
                    rows[py][cell * w + px] = colour
        for dx, dy in ((0, 0), (1, 0), (0, 1), (-1, 0), (0, -1)):
            px, py = int(head_x) + dx, int(head_y) + dy
            if 0 <= px < w and 0 <= py < h:
                rows[py][cell * w + px] = (255, 255, 255)
    write_bmp8("scene/meteor.bmp", rows)


def wipe_mask():
    """The mask of the first scene's wipe, repeated over the screen: circles that open from their
    dark centres outwards."""
    size = 64
    tile = [[(v, v, v) for v in (min(255, int(math.hypot(x + 0.5 - 32, y + 0.5 - 32) * 255 / 45)) for x in range(size))]
            for y in range(size)]
    write_bmp8("scene/wipe.bmp", tile)


# --- Click cursors and lookback buttons ---------------------------------------------------------

KEY = (255, 0, 255)


def cursors():
    """cursor0: a bobbing arrow for click waits; cursor1: a pulsing diamond for page ends. Three
    22 x 22 cells each, keyed by the top-left pixel."""
    size = 22
    arrow = canvas(size * 3, size, KEY)
    for cell, drop in enumerate((0, 3, 6)):
        shape = polygon([(4, 6 + drop), (18, 6 + drop), (11, 14 + drop)])
        fill_shape(arrow, lambda x, y: shape(x - cell * size - 1, y - 1), (90, 60, 30), (cell * size, 0, cell * size + size, size))
        fill_shape(arrow, lambda x, y: shape(x - cell * size, y), (255, 220, 120), (cell * size, 0, cell * size + size, size))
    write_bmp24("cursor0.bmp", arrow)
    diamond = canvas(size * 3, size, KEY)
    for cell, reach in enumerate((4, 6.5, 9)):
        inside = lambda x, y, r=reach, c=cell: abs(x - c * size - 11) + abs(y - 12) <= r
        fill_shape(diamond, inside, (255, 220, 120), (cell * size, 0, cell * size + size, size))
        core = lambda x, y, r=reach, c=cell: abs(x - c * size - 11) + abs(y - 12) <= r / 2
        fill_shape(diamond, core, (255, 250, 230), (cell * size, 0, cell * size + size, size))
    write_bmp24("cursor1.bmp", diamond)


def lookback_buttons():
    """Older-page (up) and newer-page (down) buttons, normal and highlighted."""
    w, h = 36, 22
    for name, up, colour in (("uoffcur", True, (140, 160, 210)), ("uoncur", True, (255, 230, 120)),
                             ("doffcur", False, (140, 160, 210)), ("doncur", False, (255, 230, 120))):
        rows = canvas(w, h, KEY)
        points = [(6, 17), (30, 17), (18, 5)] if up else [(6, 5), (30, 5), (18, 17)]
        fill_shape(rows, polygon([(x, y + 1) for x, y in points]), (30, 30, 50), (0, 0, w, h))
        fill_shape(rows, polygon(points), colour, (0, 0, w, h))
        write_bmp24(f"{name}.bmp", rows)


if __name__ == "__main__":
    room()
    hill()
    character()
    star()
    meteor()
    wipe_mask()
    cursors()
    lookback_buttons()
