"""Shared palette and drawing pieces for the Picjester skin.

The skin is written as plain SVG by draw_skin.py; this module holds what
several pictures share (colours, the hand-drawn lettering, button frames) so
that every picture keeps one look. Only shapes, strokes and gradients are
used: Qt's SVG renderer has no filters, patterns or clip paths.
"""

import math

# Palette ---------------------------------------------------------------
INK = "#000000"      # button outlines: the hot-look scan needs them exactly black
DECO = "#1d1733"     # outlines of the background art
ICON = "#2b2145"     # ink of icons drawn on button faces (never pure black)
CORAL = "#ff6b57"
CORAL_D = "#e34b3b"
CORAL_L = "#ff9a88"
SUN = "#ffc93a"
SUN_L = "#ffe08a"
SUN_D = "#f2a81d"
CREAM = "#fff1da"    # window body
PAPER = "#fffaf1"    # page cards
LILAC = "#eee6ff"    # wells that group buttons on a page
LILAC_D = "#d9ccff"
TEAL = "#1db6a4"
TEAL_D = "#138a7c"
VIOLET = "#6c4ee0"
VIOLET_D = "#5238c2"
VIOLET_L = "#8f77f0"
PINK = "#ff8db6"
PLUM = "#2e2450"
PLUM_L = "#43376f"
GLOW = "#ffe7a3"     # halo behind the step buttons of the Main page
WHITE = "#ffffff"
SKY = "#7fd3ff"


def svg(width, height, body):
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
        f'width="{width}" height="{height}" viewBox="0 0 {width} {height}">\n'
        f"{body}\n</svg>\n"
    )


def f(v):
    """Short number text."""
    if abs(v - round(v)) < 1e-6:
        return str(int(round(v)))
    return f"{v:.2f}".rstrip("0").rstrip(".")


# Lettering -------------------------------------------------------------
# Centre lines of the letters, baseline at y 0, x-height 10, cap height 15.
# They are stroked with round ends, then outlined, which gives the bubbly
# marker letters of the logo; nothing depends on installed fonts.
GLYPHS = {
    "P": ("M0,0 V-15 H5 C9.6,-15 9.6,-7 5,-7 H0", 9.6),
    "i": ("M0,-10 V0", 0.5),
    "c": ("M7.2,-8.4 C5.6,-10.7 0,-10.9 0,-5 C0,0.8 5.6,0.6 7.2,-1.6", 7.4),
    "j": ("M0,-10 V2.5 C0,5.5 -2.6,6 -4.2,4.6", 0.5),
    "e": ("M0.4,-5.2 H7.6 C7.6,-9.2 5.2,-10.4 3.8,-10.4 C1.4,-10.4 0,-8.2 0,-5 "
          "C0,-1 2,0.1 4,0.1 C5.6,0.1 6.6,-0.5 7.3,-1.5", 7.6),
    "s": ("M6.4,-8.9 C5.4,-10.6 0.4,-10.9 0.4,-7.6 C0.4,-4.8 6.8,-5.7 6.8,-2.6 "
          "C6.8,0.7 1.1,0.6 0,-1.2", 6.8),
    "t": ("M2.2,-14 V-2.4 C2.2,0 4.2,0.3 5.8,-0.6 M0,-10 H5.6", 5.8),
    "r": ("M0,-10 V0 M0,-5.6 C0,-9 3,-10.6 6,-9.9", 6),
    "1": ("M-2.6,-12.2 L0.8,-15 V0", 0.8),
    "2": ("M-3.8,-11.2 C-3.8,-16.2 4.2,-16.2 4.2,-11.2 C4.2,-7.2 -3.6,-4.6 -4.4,0 H4.6", 4.6),
    "3": ("M-4,-13 C-2,-15.6 4.2,-15.6 4.2,-11.6 C4.2,-8.6 1,-7.9 -0.4,-7.9 "
          "C1.2,-7.9 4.6,-7.4 4.6,-3.9 C4.6,0.6 -2.4,0.9 -4.6,-1.5", 4.6),
    "4": ("M2.6,0 V-15 L-5,-4.4 H5.6", 5.6),
}
DOTS = {"i": (0, -14.6), "j": (0, -14.6)}
GAP = 3.4


def glyph_width(ch):
    return GLYPHS[ch][1]


def text_width(text, scale=1.0):
    w = 0.0
    for i, ch in enumerate(text):
        w += glyph_width(ch) + (GAP if i < len(text) - 1 else 0)
    return w * scale


def lettering(text, x, y, scale, fill, stroke=3.4, outline=2.4,
              outline_colour=DECO, shadow=None, shadow_dx=1.6, shadow_dy=1.8,
              dot_fill=None):
    """Bubble letters: centre lines stroked in `fill` over an outline.

    (x, y) is the left end of the baseline; `scale` multiplies the 15-unit
    cap height. Stroke widths are in the letters' own units.
    """
    paths = []
    dots = []
    cx = 0.0
    for ch in text:
        d, w = GLYPHS[ch]
        paths.append(f'<path transform="translate({f(cx)},0)" d="{d}"/>')
        if ch in DOTS:
            dx, dy = DOTS[ch]
            dots.append((cx + dx, dy))
        cx += w + GAP

    def layer(colour, width, extra=""):
        body = "".join(paths)
        dot_r = (stroke / 2 + 0.35) + (width - stroke) / 2
        dot = "".join(
            f'<circle cx="{f(px)}" cy="{f(py)}" r="{f(dot_r)}" fill="{colour}" stroke="none"/>'
            for px, py in dots)
        return (f'<g fill="none" stroke="{colour}" stroke-width="{f(width)}" '
                f'stroke-linecap="round" stroke-linejoin="round"{extra}>{body}</g>{dot}')

    out = [f'<g transform="translate({f(x)},{f(y)}) scale({f(scale)})">']
    if shadow:
        out.append(f'<g transform="translate({f(shadow_dx)},{f(shadow_dy)})">'
                   + layer(shadow, stroke + 2 * outline) + "</g>")
    out.append(layer(outline_colour, stroke + 2 * outline))
    out.append(layer(fill, stroke))
    if dot_fill:
        out.append("".join(
            f'<circle cx="{f(px)}" cy="{f(py)}" r="{f(stroke / 2 + 0.35)}" fill="{dot_fill}"/>'
            for px, py in dots))
    out.append("</g>")
    return "".join(out)


def digit(ch, cx, cy, height, colour, width=None):
    """A single stroked digit centred on (cx, cy), `height` pixels tall."""
    d, w = GLYPHS[ch]
    s = height / 15.0
    sw = width if width is not None else 3.0
    # The digit paths are drawn around x 0; centre them on their own box.
    bounds = {"1": (-2.6, 0.8), "2": (-4.4, 4.6), "3": (-4.6, 4.6), "4": (-5, 5.6)}[ch]
    mid = (bounds[0] + bounds[1]) / 2
    return (f'<path transform="translate({f(cx)},{f(cy)}) scale({f(s)}) translate({f(-mid)},7.5)" '
            f'd="{d}" fill="none" stroke="{colour}" stroke-width="{f(sw / s)}" '
            f'stroke-linecap="round" stroke-linejoin="round"/>')


# Shapes ----------------------------------------------------------------
def rrect(x, y, w, h, r, fill="none", stroke=None, sw=0, extra=""):
    s = f' stroke="{stroke}" stroke-width="{f(sw)}"' if stroke else ""
    return (f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(r)}" ry="{f(r)}" '
            f'fill="{fill}"{s}{extra}/>')


def circle(cx, cy, r, fill="none", stroke=None, sw=0, extra=""):
    s = f' stroke="{stroke}" stroke-width="{f(sw)}"' if stroke else ""
    return f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" fill="{fill}"{s}{extra}/>'


def path(d, fill="none", stroke=None, sw=0, cap="round", join="round", extra=""):
    s = (f' stroke="{stroke}" stroke-width="{f(sw)}" stroke-linecap="{cap}" '
         f'stroke-linejoin="{join}"') if stroke else ""
    return f'<path d="{d}" fill="{fill}"{s}{extra}/>'


def star(cx, cy, r_out, r_in, points=5, rot=-90):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / points)
        pts.append(f"{f(cx + r * math.cos(a))},{f(cy + r * math.sin(a))}")
    return "M" + " L".join(pts) + " Z"


def confetti(seed, count, box, colours, avoid=()):
    """Scattered confetti pieces inside box (x0, y0, x1, y1), none inside `avoid` boxes."""
    import random
    rnd = random.Random(seed)
    out = []
    x0, y0, x1, y1 = box
    tries = 0
    while len(out) < count and tries < count * 50:
        tries += 1
        x = rnd.uniform(x0, x1)
        y = rnd.uniform(y0, y1)
        if any(ax0 - 6 <= x <= ax1 + 6 and ay0 - 6 <= y <= ay1 + 6 for ax0, ay0, ax1, ay1 in avoid):
            continue
        c = rnd.choice(colours)
        kind = rnd.random()
        rot = rnd.uniform(0, 180)
        if kind < 0.4:
            out.append(f'<rect x="-3.5" y="-1.5" width="7" height="3" rx="1.5" fill="{c}" '
                       f'transform="translate({f(x)},{f(y)}) rotate({f(rot)})"/>')
        elif kind < 0.7:
            out.append(circle(x, y, rnd.uniform(1.6, 2.6), c))
        else:
            out.append(f'<path d="{star(0, 0, 4, 1.9)}" fill="{c}" '
                       f'transform="translate({f(x)},{f(y)}) rotate({f(rot)})"/>')
    return "".join(out)


# Button frames ---------------------------------------------------------
def button_frame(w, h, r, face, outside, highlight=True, lip=True, inset=1.5, sw=2.0):
    """Outside colour, black outline and face of a button picture.

    The hot look tints every pixel between the black outline's left and
    right side, so the face may carry any colour except pure black.
    """
    parts = [f'<rect width="{w}" height="{h}" fill="{outside}"/>']
    iw, ih = w - 2 * inset, h - 2 * inset
    parts.append(rrect(inset, inset, iw, ih, r, face, INK, sw))
    if lip:
        # A darker lip along the bottom gives the sticker some thickness.
        parts.append(path(
            f"M{f(inset + sw / 2 + 0.5)},{f(h - inset - sw / 2 - 3.5)} "
            f"H{f(w - inset - sw / 2 - 0.5)}",
            stroke="#000", sw=3.0, cap="butt", extra=' stroke-opacity="0.16"'))
    if highlight:
        hw = iw - 2 * max(r, 3) + 2
        if hw > 4:
            parts.append(path(
                f"M{f(inset + max(r, 3))},{f(inset + sw / 2 + 2.2)} H{f(inset + max(r, 3) + hw * 0.55)}",
                stroke="#fff", sw=2.0, extra=' stroke-opacity="0.55"'))
    return "".join(parts)


def round_button_frame(size_w, size_h, face, outside, cx=None, cy=None, r=None, sw=2.0):
    cx = size_w / 2 if cx is None else cx
    cy = size_h / 2 if cy is None else cy
    r = min(size_w, size_h) / 2 - 1.5 if r is None else r
    parts = [f'<rect width="{size_w}" height="{size_h}" fill="{outside}"/>',
             circle(cx, cy, r, face, INK, sw)]
    # inner shade at the bottom, highlight arc at the top
    parts.append(path(f"M{f(cx - r * 0.62)},{f(cy + r * 0.55)} A{f(r * 0.83)},{f(r * 0.83)} 0 0 0 "
                      f"{f(cx + r * 0.62)},{f(cy + r * 0.55)}", stroke="#000", sw=2.0,
                      extra=' stroke-opacity="0.14"'))
    parts.append(path(f"M{f(cx - r * 0.55)},{f(cy - r * 0.45)} A{f(r * 0.72)},{f(r * 0.72)} 0 0 1 "
                      f"{f(cx - r * 0.05)},{f(cy - r * 0.7)}", stroke="#fff", sw=1.8,
                      extra=' stroke-opacity="0.6"'))
    return "".join(parts)
