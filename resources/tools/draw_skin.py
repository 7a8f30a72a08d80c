#!/usr/bin/env python3
"""Writes the SVG pictures of the Picjester skin.

Run from anywhere: python3 resources/tools/draw_skin.py
The SVG files it writes are the program's resources; the build embeds them
as they are and never runs this script.
"""

import os
import sys

sys.dont_write_bytecode = True

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from artkit import *  # noqa: E402,F401,F403

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def write(folder, name, width, height, body):
    os.makedirs(os.path.join(ROOT, folder), exist_ok=True)
    with open(os.path.join(ROOT, folder, name + ".svg"), "w", encoding="utf-8") as out:
        out.write(svg(width, height, body))


# The window's outline: a rounded body with a bay on each side where the
# title strip meets it. Shared by the background and the outline mask.
BODY = ("M29,13 H771 A18,18 0 0 1 789,31 V63 A6,6 0 0 0 789,75 V568 A18,18 0 0 1 771,586 "
        "H29 A18,18 0 0 1 11,568 V75 A6,6 0 0 0 11,63 V31 A18,18 0 0 1 29,13 Z")
STRIP = ("M29,13 H771 A18,18 0 0 1 789,31 V63 A6,6 0 0 0 783,69 H17 "
         "A6,6 0 0 0 11,63 V31 A18,18 0 0 1 29,13 Z")

# Jester hat that sits on the logo's first letter and pokes above the window.
HAT_X, HAT_Y = 42, 27


def hat_shapes():
    x, y = HAT_X, HAT_Y
    left = (f"M{x - 13},{y} C{x - 15},{y - 6} {x - 18},{y - 10} {x - 24},{y - 11} "
            f"C{x - 22},{y - 17} {x - 11},{y - 17} {x - 2},{y - 4} Z")
    mid = (f"M{x - 7},{y - 1} C{x - 9},{y - 9} {x - 5},{y - 16} {x + 1},{y - 21} "
           f"C{x + 8},{y - 16} {x + 10},{y - 8} {x + 8},{y - 1} Z")
    right = (f"M{x + 3},{y - 3} C{x + 10},{y - 14} {x + 19},{y - 17} {x + 25},{y - 10} "
             f"C{x + 19},{y - 9} {x + 16},{y - 5} {x + 14},{y + 1} Z")
    band = (f"M{x - 14},{y - 2} Q{x},{y - 7} {x + 15},{y - 2} L{x + 15},{y + 4} "
            f"Q{x},{y - 1} {x - 14},{y + 4} Z")
    bells = [(x - 24, y - 11), (x + 1, y - 21), (x + 25, y - 10)]
    return left, mid, right, band, bells


HAT_TRANSFORM = f"translate({HAT_X},{HAT_Y}) rotate(-8) scale(1.1) translate({-HAT_X},{-HAT_Y})"


def hat(mask=False):
    return f'<g transform="{HAT_TRANSFORM}">' + hat_body(mask) + "</g>"


def hat_body(mask):
    left, mid, right, band, bells = hat_shapes()
    if mask:
        out = [path(p, "#000", "#000", 3) for p in (left, mid, right, band)]
        out += [circle(bx, by, 3.6, "#000", "#000", 3) for bx, by in bells]
        return "".join(out)
    out = [path(left, VIOLET, DECO, 2.2), path(right, TEAL, DECO, 2.2), path(mid, SUN, DECO, 2.2),
           path(band, CORAL_L, DECO, 2.2)]
    for bx, by in bells:
        out.append(circle(bx, by, 3.6, SUN, DECO, 2))
        out.append(circle(bx - 1.1, by - 1.1, 1.1, "#fff", extra=' fill-opacity="0.8"'))
    return "".join(out)


def outline_mask():
    body = ['<rect width="800" height="600" fill="#fff"/>',
            path(BODY, "#000"), hat(mask=True)]
    write("skin", "outline", 800, 600, "".join(body))


def bulbs():
    spots = []
    for y in range(100, 420, 27):
        spots.append((27, y))
        spots.append((586.5, y))
    for x in range(60, 575, 27):
        spots.append((x, 77))
    for x in range(60, 470, 27):
        spots.append((x, 433))
    out = []
    for i, (x, y) in enumerate(spots):
        lit = SUN if i % 3 else SUN_L
        out.append(circle(x, y, 4.2, lit, DECO, 1.6))
        out.append(circle(x - 1.2, y - 1.2, 1.2, "#fff", extra=' fill-opacity="0.85"'))
    return "".join(out)


def main_background():
    b = []
    b.append('<rect width="800" height="600" fill="#ffffff"/>')
    b.append(path(BODY, CREAM))
    # gentle floor wave along the bottom left
    b.append(path("M11,556 C90,540 170,568 260,554 C350,540 420,566 500,552 C540,546 575,550 592,556 "
                  "V586 H29 A18,18 0 0 1 11,568 Z", SUN_L))
    b.append(path("M11,568 C100,556 180,580 270,568 C360,556 430,578 510,566 C550,561 578,564 592,570 "
                  "V586 H29 A18,18 0 0 1 11,568 Z", SUN))
    # title strip
    b.append(path(STRIP, CORAL))
    # a faint harlequin band between the logo and the window buttons
    for i, x in enumerate(range(214, 664, 20)):
        fade = min(1.0, (x - 200) / 120.0, (672 - x) / 120.0)
        colour = CORAL_D if i % 2 == 0 else "#ffffff"
        opacity = (0.30 if i % 2 == 0 else 0.10) * fade
        b.append(path(f"M{x},27 L{x + 10},41 L{x},55 L{x - 10},41 Z", colour,
                      extra=f' fill-opacity="{opacity:.3f}"'))
    b.append(path("M17,69 H783", stroke=DECO, sw=3, cap="butt"))
    b.append(bulbs())
    # canvas bezel: the black canvas frame sits inside it
    b.append(rrect(42, 85, 536, 339, 7, PLUM, DECO, 0))
    b.append(rrect(46, 89, 528, 331, 1, "#000"))
    b.append(welcome_art())
    # page card with the title tab at its bottom left
    card = ("M610.5,75.5 H763.5 A14,14 0 0 1 777.5,89.5 V547.5 A14,14 0 0 1 763.5,561.5 H726 "
            "A10,10 0 0 0 716,571.5 V573 A10,10 0 0 1 706,583 H606.5 A10,10 0 0 1 596.5,573 "
            "V89.5 A14,14 0 0 1 610.5,75.5 Z")
    b.append(f'<g transform="translate(5,5)">{path(card, PLUM)}</g>')
    b.append(path(card, PAPER, DECO, 3))
    b.append(path("M600,561.5 H714", stroke=LILAC_D, sw=1.5, cap="round", extra=' stroke-dasharray="3,3"'))
    # logo
    b.append(lettering("Picjester", 34, 54, 1.6, SUN, stroke=3.4, outline=2.2, shadow=CORAL_D,
                       shadow_dx=1.4, shadow_dy=1.6, dot_fill=WHITE))
    b.append(hat())
    # window edge
    b.append(path(BODY, stroke=DECO, sw=4))
    write("skin", "main", 800, 600, "".join(b))


def welcome_art():
    """The canvas's first picture: a face-in-hole board on a little stage."""
    ox, oy = 46, 89
    b = [f'<g transform="translate({ox},{oy})">']
    b.append('<defs><radialGradient id="spot" cx="264" cy="250" r="260" gradientUnits="userSpaceOnUse">'
             f'<stop offset="0" stop-color="{PLUM_L}"/><stop offset="1" stop-color="{PLUM}"/>'
             '</radialGradient></defs>')
    b.append('<rect width="528" height="331" fill="url(#spot)"/>')
    # rays from behind the board
    for i in range(12):
        a0 = -180 + i * 15
        a1 = a0 + 7
        import math
        r = 420
        x0, y0 = 264 + r * math.cos(math.radians(a0)), 240 + r * math.sin(math.radians(a0))
        x1, y1 = 264 + r * math.cos(math.radians(a1)), 240 + r * math.sin(math.radians(a1))
        b.append(path(f"M264,240 L{f(x0)},{f(y0)} L{f(x1)},{f(y1)} Z", "#ffffff",
                      extra=' fill-opacity="0.035"'))
    # stage floor
    b.append(path("M0,300 C120,284 408,284 528,300 V331 H0 Z", "#241c40"))
    b.append('<ellipse cx="264" cy="304" rx="150" ry="14" fill="#000" fill-opacity="0.25"/>')
    b.append(confetti(7, 42, (8, 8, 520, 280), [CORAL, SUN, TEAL, PINK, VIOLET_L, "#ffffff"],
                      avoid=[(150, 20, 380, 300), (410, 210, 528, 331)]))
    b.append(board())
    b.append(polaroid())
    # dashed flight path from the photo into the hole
    b.append(path("M132,112 C160,70 200,84 222,124", stroke=SUN, sw=2.6,
                  extra=' stroke-dasharray="2,6"'))
    b.append(path("M213,118 L223,128 L226,114", stroke=SUN, sw=2.6))
    for (x, y, r) in [(430, 70, 9), (466, 120, 6), (404, 150, 5), (92, 250, 6), (60, 196, 4)]:
        b.append(path(star(x, y, r, r * 0.42, 4, -90), SUN_L))
    b.append("</g>")
    return "".join(b)


def board():
    """A carnival cut-out board: a jester painted on it, a hole for the face."""
    b = []
    # legs
    b.append(path("M222,270 L214,304 M306,270 L314,304", stroke=DECO, sw=9, cap="round"))
    b.append(path("M222,270 L214,304 M306,270 L314,304", stroke="#c98a3a", sw=5, cap="round"))
    # board
    b.append(rrect(168, 54, 192, 226, 18, SUN, DECO, 4))
    b.append(rrect(178, 64, 172, 206, 12, "#fff3c9"))
    # body in a harlequin suit
    b.append(path("M196,270 C196,214 220,196 264,196 C308,196 332,214 332,270 Z", VIOLET, DECO, 3))
    b.append(path("M264,196 C242,212 238,240 240,270 H288 C290,240 286,212 264,196 Z", CORAL, DECO, 3))
    for i, x in enumerate(range(200, 332, 22)):
        pass
    # collar with bells
    b.append(path("M222,200 L236,222 L250,204 L264,226 L278,204 L292,222 L306,200 "
                  "C290,192 238,192 222,200 Z", TEAL, DECO, 3))
    for x, y in [(236, 224), (264, 228), (292, 224)]:
        b.append(circle(x, y, 4.5, SUN, DECO, 2.2))
    # hat
    b.append(path("M226,104 C214,86 198,78 184,82 C196,94 206,108 230,118 Z", VIOLET, DECO, 3))
    b.append(path("M302,104 C314,86 330,78 344,82 C332,94 322,108 298,118 Z", TEAL, DECO, 3))
    b.append(path("M240,104 C238,84 250,68 264,60 C278,68 290,84 288,104 Z", CORAL, DECO, 3))
    b.append(path("M222,112 Q264,92 306,112 L306,124 Q264,106 222,124 Z", SUN, DECO, 3))
    for x, y in [(184, 82), (264, 58), (344, 82)]:
        b.append(circle(x, y, 6.5, SUN, DECO, 2.6))
        b.append(circle(x - 2, y - 2, 2, "#fff", extra=' fill-opacity="0.8"'))
    # the hole, waiting for a face
    b.append('<ellipse cx="264" cy="158" rx="34" ry="38" fill="#1a1430" stroke="#1d1733" stroke-width="4"/>')
    b.append('<ellipse cx="264" cy="158" rx="26" ry="30" fill="none" stroke="#ffe08a" stroke-width="2.4" '
             'stroke-dasharray="5,5" stroke-opacity="0.9"/>')
    # a little photo sign inside the hole
    b.append(rrect(251, 147, 26, 21, 3, "none", SUN_L, 2.2))
    b.append(path("M254,165 L261,157 L266,162 L270,158 L275,165", stroke=SUN_L, sw=2))
    b.append(circle(270, 152.5, 2.2, SUN_L))
    return "".join(b)


def polaroid():
    b = ['<g transform="translate(88,140) rotate(-12)">']
    b.append(rrect(-36, -40, 72, 84, 4, "#ffffff", DECO, 3))
    b.append(rrect(-28, -32, 56, 54, 2, SKY))
    b.append(path("M-28,22 L-10,4 L4,14 L14,6 L28,18 V22 Z", TEAL))
    b.append(circle(12, -18, 6, SUN))
    # a smiling face on the photo
    b.append(circle(-6, -6, 13, "#ffd2a6", DECO, 2))
    b.append(circle(-10, -8, 1.6, DECO))
    b.append(circle(-2, -8, 1.6, DECO))
    b.append(path("M-11,-2 Q-6,3 -1,-2", stroke=DECO, sw=1.8))
    b.append("</g>")
    return "".join(b)


# Buttons -----------------------------------------------------------------
def button(name, w, h, body):
    write("buttons", name, w, h, body)


def text_buttons():
    # Plain faces: the program draws the captions in white.
    button("button", 67, 26, button_frame(67, 26, 9, VIOLET_D, PAPER, highlight=False))
    button("smallbutton", 32, 21, button_frame(32, 21, 7, VIOLET_D, PAPER, highlight=False, lip=False))


def chrome_buttons():
    def chrome(name, icon):
        button(name, 26, 26, round_button_frame(26, 26, SUN, CORAL) + icon)
    chrome("help", path("M9.6,10.2 C9.6,6.4 16.6,6.4 16.6,10.2 C16.6,13 13.1,13 13.1,15.6", stroke=ICON, sw=2.6)
           + circle(13.1, 19.4, 1.7, ICON))
    chrome("minimize", path("M8.5,16.5 H17.5", stroke=ICON, sw=3))
    chrome("close", path("M9,9 L17,17 M17,9 L9,17", stroke=ICON, sw=3))


def body_buttons():
    # Options: opens the main menu.
    button("options", 49, 46, round_button_frame(49, 46, VIOLET, CREAM, r=20.5)
           + path("M15.5,16.5 H33.5 M15.5,23 H33.5 M15.5,29.5 H33.5", stroke="#fff", sw=3.6)
           + path(star(36.5, 11.5, 5, 2.2), SUN, ICON, 1.2))

    def zoom(name, plus):
        icon = [circle(14.5, 14.5, 7, "#fff", ICON, 2.4),
                path("M19.6,19.6 L25,25", stroke=ICON, sw=4),
                path("M11.2,14.5 H17.8" + (" M14.5,11.2 V17.8" if plus else ""), stroke=CORAL_D, sw=2.4)]
        button(name, 33, 34, round_button_frame(33, 34, SUN, CREAM, r=15) + "".join(icon))
    zoom("zoomin", True)
    zoom("zoomout", False)

    # Mask/template switch: to the template's masks, and back to the photos.
    frame = button_frame(58, 53, 12, TEAL, CREAM)
    mask_icon = [rrect(13, 11, 28, 30, 4, "#fff", ICON, 2.2),
                 '<ellipse cx="27" cy="24" rx="7" ry="8.5" fill="#d6f3ef" stroke="#2b2145" '
                 'stroke-width="2" stroke-dasharray="3,2.4"/>',
                 path("M21,41 C21,35 33,35 33,41", stroke=ICON, sw=2),
                 # brush
                 path("M47,23 L36,36", stroke=ICON, sw=6.5),
                 path("M47,23 L36,36", stroke=SUN, sw=3.2),
                 path("M36.6,35.4 L33,39 C31.6,40.6 31,42.4 30.4,44 C32.2,43.6 34,42.8 35.2,41.6 L38.6,37.8 Z",
                      VIOLET, ICON, 1.8)]
    button("tomask", 58, 53, frame + "".join(mask_icon))
    frame = button_frame(58, 53, 12, CORAL, CREAM)
    photo_icon = [rrect(11, 11, 30, 27, 3, "#fff", ICON, 2.2),
                  rrect(14.5, 14.5, 23, 16, 1.5, SKY),
                  path("M14.5,30.5 L21,24 L26,28 L30,25 L37.5,30.5 Z", TEAL),
                  circle(31.5, 19, 2.6, SUN),
                  # move cross
                  circle(41, 38, 9.5, SUN, ICON, 2),
                  path("M41,32 V44 M35,38 H47", stroke=ICON, sw=2),
                  path("M39,34 L41,31.6 L43,34 M39,42 L41,44.4 L43,42 M37,36 L34.6,38 L37,40 M45,36 L47.4,38 L45,40",
                       stroke=ICON, sw=1.6)]
    button("tophoto", 58, 53, frame + "".join(photo_icon))


def step_buttons():
    def step(n, face, icon):
        button(f"step{n}", 56, 50, button_frame(56, 50, 12, face, GLOW) + icon)

    # 1: a cut-out board with a hole for the face: choose a template.
    step(1, CORAL, "".join([
        rrect(15, 8, 26, 31, 4, "#fff", ICON, 2.2),
        circle(28, 19, 5.2, ICON),
        path("M19.5,39 C19.5,30.5 36.5,30.5 36.5,39", SUN, ICON, 2),
        path("M20,39 L18,44 M36,39 L38,44", stroke=ICON, sw=2.4),
    ]))
    # 2: photos to put in.
    step(2, TEAL, "".join([
        '<g transform="rotate(-10 24 24)">' + rrect(11, 11, 26, 22, 2.5, "#fff", ICON, 2) + "</g>",
        rrect(19, 15, 27, 23, 2.5, "#fff", ICON, 2.2),
        rrect(22, 18, 21, 14, 1, SKY),
        path("M22,32 L28,26 L32,29.5 L36,26.5 L43,32 Z", TEAL_D),
        circle(37.5, 21.5, 2.3, SUN),
    ]))
    # 3: sliders: adjust the photos.
    step(3, VIOLET, "".join([
        path("M14,15 H42 M14,25 H42 M14,35 H42", stroke="#fff", sw=3),
        circle(22, 15, 4, SUN, ICON, 2), circle(35, 25, 4, CORAL_L, ICON, 2), circle(26, 35, 4, TEAL, ICON, 2),
    ]))
    # 4: a letter and a pen: add text.
    step(4, PINK, "".join([
        path("M13,38 L21.5,12 L30,38 M16.2,29 H26.8", stroke=ICON, sw=7.5),
        path("M13,38 L21.5,12 L30,38 M16.2,29 H26.8", stroke="#fff", sw=3.6),
        path("M44,16 L34,36", stroke=ICON, sw=6.5),
        path("M44,16 L34,36", stroke=SUN, sw=3.2),
        path("M34.6,35 L32.4,40.6 L36.8,37.2 Z", ICON, ICON, 1.4),
    ]))


def browser_buttons():
    def arrow(name, up):
        tri = "M9,16.5 L14,10 L19,16.5 Z" if up else "M9,10.5 L14,17 L19,10.5 Z"
        button(name, 28, 27, button_frame(28, 27, 7, SUN, PAPER, highlight=False) + path(tri, ICON, ICON, 2.4))
    arrow("scrollup", True)
    arrow("scrolldown", False)
    button("scrollknob", 22, 21, button_frame(22, 21, 5, CORAL, PAPER, highlight=False, lip=False)
           + path("M7,7.5 H15 M7,10.5 H15 M7,13.5 H15", stroke="#fff", sw=1.6))


def hole_buttons():
    for n in (1, 2, 3):
        button(f"hole{n}", 26, 26, round_button_frame(26, 26, SUN, LILAC) + digit(str(n), 13, 13, 12, ICON, 2.6))
        # The current hole: lit up, never pressed (the button is disabled).
        button(f"hole{n}_current", 26, 26, round_button_frame(26, 26, CORAL, LILAC)
               + digit(str(n), 13, 13, 12, "#fff", 2.8))


def placement_buttons():
    def placed(name, icon):
        button(name, 46, 42, button_frame(46, 42, 10, SUN, LILAC) + icon)

    def big_arrow(rotation):
        shape = "M23,10 L33,21 H27 V31 H19 V21 H13 Z"
        return f'<g transform="rotate({rotation} 23 20.5)">' + path(shape, "#fff", ICON, 2.4) + "</g>"
    placed("move_up", big_arrow(0))
    placed("move_right", big_arrow(90))
    placed("move_down", big_arrow(180))
    placed("move_left", big_arrow(270))

    def rotation(clockwise):
        import math
        cx, cy, r = 23, 21.5, 8.5
        start, end = (150, 75) if clockwise else (30, 105)
        def at(angle, radius=r):
            return cx + radius * math.cos(math.radians(angle)), cy + radius * math.sin(math.radians(angle))
        sx, sy = at(start)
        # stop the arc where the arrowhead begins
        stop = end - 28 if clockwise else end + 28
        ex, ey = at(stop)
        arc = f"M{f(sx)},{f(sy)} A{r},{r} 0 1 {1 if clockwise else 0} {f(ex)},{f(ey)}"
        # arrowhead: a triangle pointing along the direction of turn
        a = math.radians(stop)
        tx, ty = (-math.sin(a), math.cos(a)) if clockwise else (math.sin(a), -math.cos(a))
        nx, ny = math.cos(a), math.sin(a)
        tip = (ex + 7.5 * tx, ey + 7.5 * ty)
        head = (f"M{f(tip[0])},{f(tip[1])} L{f(ex + 6 * nx - 0.5 * tx)},{f(ey + 6 * ny - 0.5 * ty)} "
                f"L{f(ex - 6 * nx - 0.5 * tx)},{f(ey - 6 * ny - 0.5 * ty)} Z")
        return (path(arc, stroke=ICON, sw=6.4, cap="butt") + path(head, CORAL, ICON, 2.2)
                + path(arc, stroke=CORAL, sw=3, cap="butt"))
    placed("rotate_cw", rotation(True))
    placed("rotate_ccw", rotation(False))

    placed("mirror", "".join([
        path("M23,9 V33", stroke=ICON, sw=2, extra=' stroke-dasharray="3,3"'),
        path("M19,13 V29 L9,29 Z", CORAL, ICON, 2.2),
        path("M27,13 V29 L37,29 Z", "#fff", ICON, 2.2),
    ]))

    def corners(outward):
        if outward:
            arrows = "M26,16 L33,9 M27.5,9 H33 V14.5 M20,26 L13,33 M13,27.5 V33 H18.5"
        else:
            arrows = "M33,9 L26,16 M26,10.5 V16 H31.5 M13,33 L20,26 M14.5,26 H20 V31.5"
        return (rrect(16.5, 14, 13, 14, 2, SKY, ICON, 2) + path(arrows, stroke=ICON, sw=5.6)
                + path(arrows, stroke="#fff", sw=2.4))
    placed("enlarge", corners(True))
    placed("shrink", corners(False))


def knob():
    button("knob", 11, 12, button_frame(11, 12, 3, CORAL, PAPER, highlight=False, lip=False, inset=1.2, sw=1.6)
           + path("M5.5,4 V8", stroke="#fff", sw=1.4))


def camera_buttons():
    def cam(name, icon):
        button(name, 38, 34, button_frame(38, 34, 8, SUN, PLUM, highlight=False) + icon)
    cam("camera_on", path("M15,11.5 A7.5,7.5 0 1 0 23,11.5", stroke=ICON, sw=3)
        + path("M19,8 V17", stroke=ICON, sw=3) + circle(7, 8.5, 2.2, CORAL_D))
    cam("camera_shoot", "".join([
        rrect(8.5, 11, 21, 14, 3, "#fff", ICON, 2),
        path("M14,11 L16,8 H22 L24,11", "#fff", ICON, 2),
        circle(19, 18, 4.2, SKY, ICON, 2),
        path(star(30, 8, 4.5, 1.8), CORAL, ICON, 1),
    ]))
    gear = []
    for i in range(8):
        gear.append(f'<rect x="17" y="6.2" width="4" height="5" rx="1" fill="#fff" stroke="#2b2145" '
                    f'stroke-width="1.6" transform="rotate({i * 45} 19 17)"/>')
    cam("camera_config", "".join(gear) + circle(19, 17, 7, "#fff", ICON, 2) + circle(19, 17, 2.8, TEAL, ICON, 1.6))


def text_page_buttons():
    bold = "M10.5,6.5 V19.5 M10.5,6.5 H14.8 C18.6,6.5 18.6,12.6 14.8,12.6 H10.5 M10.5,12.6 H15.6 C20,12.6 20,19.5 15.6,19.5 H10.5"
    italic = "M16.5,6.5 L12.5,19.5 M13.5,6.5 H19.5 M9.5,19.5 H15.5"
    for name, glyph, sw in (("bold", bold, 3), ("italic", italic, 2.4)):
        button(name, 28, 26, button_frame(28, 26, 6, LILAC, PAPER, highlight=False)
               + path(glyph, stroke=ICON, sw=sw))
        button(name + "_on", 28, 26, button_frame(28, 26, 6, VIOLET, PAPER, highlight=False)
               + path(glyph, stroke="#fff", sw=sw))
    button("font_bigger", 13, 14, button_frame(13, 14, 3, SUN, PAPER, highlight=False, lip=False, inset=1.2, sw=1.6)
           + path("M4,7 H9 M6.5,4.5 V9.5", stroke=ICON, sw=1.7, cap="butt"))
    button("font_smaller", 13, 14, button_frame(13, 14, 3, SUN, PAPER, highlight=False, lip=False, inset=1.2, sw=1.6)
           + path("M4,7 H9", stroke=ICON, sw=1.7, cap="butt"))


def mask_tool_buttons():
    def tool(name, icon):
        button(name, 36, 34, button_frame(36, 34, 9, SUN, LILAC) + icon)

    def lasso(sign):
        parts = ['<ellipse cx="16" cy="14" rx="10" ry="7" fill="#fff" fill-opacity="0.55" stroke="#2b2145" '
                 'stroke-width="2" stroke-dasharray="3.2,2.4"/>',
                 path("M11,20 C9,24 12,26 15,25", stroke=ICON, sw=2),
                 circle(25, 23, 6.5, CORAL if sign == "+" else VIOLET, ICON, 1.8),
                 path("M22,23 H28" + (" M25,20 V26" if sign == "+" else ""), stroke="#fff", sw=2.2, cap="butt")]
        return "".join(parts)
    tool("tool_add", lasso("+"))
    tool("tool_subtract", lasso("-"))
    tool("tool_brush", "".join([
        path("M28,7 L17,19", stroke=ICON, sw=6.2),
        path("M28,7 L17,19", stroke=VIOLET_L, sw=3),
        path("M17.6,18.4 L13.6,22.6 C11.8,24.6 11.2,26.4 10.4,28 C12.6,27.4 14.6,26.6 16,25.2 L20,21 Z",
             CORAL, ICON, 1.8),
    ]))
    tool("tool_erase", "".join([
        '<g transform="rotate(-35 18 17)">',
        rrect(8, 12, 20, 11, 2.5, "#fff", ICON, 2),
        path("M8,14.5 C8,13 9,12 10.5,12 H15 V23 H10.5 C9,23 8,22 8,20.5 Z", PINK, ICON, 2),
        "</g>",
        path("M9,28 H27", stroke=ICON, sw=1.6, extra=' stroke-dasharray="2,2"'),
    ]))
    tool("tool_blur", "".join([
        path("M18,6 C22,12 26,16 26,20.5 C26,25 22.4,28 18,28 C13.6,28 10,25 10,20.5 C10,16 14,12 18,6 Z",
             SKY, ICON, 2),
        path("M14,20.5 C14,23 15.4,24.6 17.4,25", stroke="#fff", sw=2),
    ]))
    for size, d in ((5, 4.2), (10, 7.2), (15, 10.2), (20, 13.2)):
        button(f"size{size}", 30, 30, round_button_frame(30, 30, SUN, LILAC, r=13.2) + circle(15, 15, d / 2, ICON))


def all_buttons():
    text_buttons()
    chrome_buttons()
    body_buttons()
    step_buttons()
    browser_buttons()
    hole_buttons()
    placement_buttons()
    knob()
    camera_buttons()
    text_page_buttons()
    mask_tool_buttons()


# Pages ------------------------------------------------------------------
PANEL_W, PANEL_H = 180, 480


def header_icon(kind):
    """The round badge at the top left of a page."""
    cx, cy = 30, 29
    out = [circle(cx, cy + 1.5, 17, LILAC_D), circle(cx, cy, 17, "#fff", DECO, 2.2)]
    if kind == "home":
        out.append(path(star(cx, cy + 1, 10.5, 4.6), SUN, DECO, 2))
    elif kind == "picture":
        out += [rrect(cx - 10, cy - 8, 20, 16, 2, SKY, DECO, 2),
                path(f"M{cx - 10},{cy + 8} L{cx - 3},{cy + 1} L{cx + 2},{cy + 5} L{cx + 5},{cy + 2} L{cx + 10},{cy + 7}",
                     stroke=DECO, sw=1.8),
                circle(cx + 4, cy - 3, 2.4, SUN)]
    elif kind == "move":
        out += [path(f"M{cx},{cy - 11} V{cy + 11} M{cx - 11},{cy} H{cx + 11}", stroke=DECO, sw=2.4),
                path(f"M{cx - 3.5},{cy - 7.5} L{cx},{cy - 11} L{cx + 3.5},{cy - 7.5} "
                     f"M{cx - 3.5},{cy + 7.5} L{cx},{cy + 11} L{cx + 3.5},{cy + 7.5} "
                     f"M{cx - 7.5},{cy - 3.5} L{cx - 11},{cy} L{cx - 7.5},{cy + 3.5} "
                     f"M{cx + 7.5},{cy - 3.5} L{cx + 11},{cy} L{cx + 7.5},{cy + 3.5}", stroke=DECO, sw=2.4),
                circle(cx, cy, 3.6, CORAL, DECO, 1.6)]
    elif kind == "text":
        a = f"M{cx - 8},{cy + 9} L{cx - 1},{cy - 10} L{cx + 6},{cy + 9} M{cx - 5.4},{cy + 2.5} H{cx + 3.4}"
        out += [path(a, stroke=DECO, sw=6.6), path(a, stroke=PINK, sw=3.2),
                path(f"M{cx + 10},{cy - 8} V{cy + 10}", stroke=DECO, sw=2)]
    elif kind == "mask":
        out += ['<ellipse cx="30" cy="27" rx="8" ry="9.5" fill="#d6f3ef" stroke="#1d1733" stroke-width="2" '
                'stroke-dasharray="3,2.4"/>',
                path(f"M{cx - 9},{cy + 14} C{cx - 9},{cy + 7} {cx + 9},{cy + 7} {cx + 9},{cy + 14}", stroke=DECO, sw=2)]
    return "".join(out)


def bunting():
    out = [path("M58,11 Q114,30 170,11", stroke=DECO, sw=1.8)]
    colours = [CORAL, SUN, TEAL, VIOLET, PINK, SUN, CORAL]
    import math
    for i in range(7):
        t = (i + 0.5) / 7
        # point on the quadratic string
        x = (1 - t) ** 2 * 58 + 2 * (1 - t) * t * 114 + t ** 2 * 170
        y = (1 - t) ** 2 * 11 + 2 * (1 - t) * t * 30 + t ** 2 * 11
        slope = 2 * (1 - t) * (30 - 11) + 2 * t * (11 - 30)
        ang = math.degrees(math.atan2(slope, 2 * (1 - t) * (114 - 58) + 2 * t * (170 - 114)))
        out.append(f'<path d="M-7,0 L7,0 L0,15 Z" fill="{colours[i]}" stroke="{DECO}" stroke-width="1.6" '
                   f'stroke-linejoin="round" transform="translate({f(x)},{f(y)}) rotate({f(ang)})"/>')
    out.append(path(star(118, 42, 4.5, 1.9), SUN_L, DECO, 1.2))
    out.append(path(star(84, 44, 3, 1.3), CORAL_L))
    out.append(path(star(152, 44, 3, 1.3), TEAL))
    return "".join(out)


def selector_tray():
    return rrect(65, 10.5, 107, 37, 18.5, LILAC, LILAC_D, 1.5)


def page_base(icon, tray):
    b = [f'<rect width="{PANEL_W}" height="{PANEL_H}" fill="{PAPER}"/>', header_icon(icon)]
    b.append(selector_tray() if tray else bunting())
    b.append(path("M12,56 H168", stroke=LILAC_D, sw=1.5, extra=' stroke-dasharray="1,4"'))
    return b


def well(x0, y0, x1, y1):
    return rrect(x0 + 0.75, y0 + 0.75, x1 - x0 - 1.5, y1 - y0 - 1.5, 12, LILAC, LILAC_D, 1.5)


def panel_main():
    b = page_base("home", tray=False)
    steps = [(52, 57, CORAL, "1"), (52, 145, TEAL, "2"), (52, 233, VIOLET, "3"), (53, 320, PINK, "4")]
    # the dotted trail from step to step
    b.append(path("M26,94 V160 M26,182 V248 M26,270 V334", stroke=LILAC_D, sw=3, extra=' stroke-dasharray="1,6"'))
    for i, (x, y, colour, n) in enumerate(steps):
        cy = y + 25
        b.append(circle(26, cy, 11.5, colour, DECO, 2))
        b.append(digit(n, 26, cy, 11, "#fff", 2.4))
        if i == 0:
            b.append(glow_body(x - 7, y - 4))
        else:
            # a locked step: an empty dashed slot until it opens
            b.append(rrect(x + 2, y + 2, 52, 46, 11, "none", LILAC_D, 2, ' stroke-dasharray="5,4"'))
            lx, ly = x + 28, y + 25
            b.append(rrect(lx - 7, ly - 3, 14, 11, 2.5, LILAC_D))
            b.append(path(f"M{lx - 4},{ly - 3} V{ly - 6} C{lx - 4},{ly - 11} {lx + 4},{ly - 11} {lx + 4},{ly - 6} V{ly - 3}",
                          stroke=LILAC_D, sw=2.4))
    b.append(path(star(140, 80, 6, 2.5), SUN, DECO, 1.4))
    b.append(path(star(156, 98, 3.5, 1.5), CORAL_L))
    b.append(path("M12,386 H168", stroke=LILAC_D, sw=1.5, extra=' stroke-dasharray="1,4"'))
    write("skin", "panel0", PANEL_W, PANEL_H, "".join(b))


def panel_browser(name):
    b = page_base("picture", tray=True)
    # the dark well of the four thumbnail slots
    b.append(rrect(46.5, 90.5, 81, 337, 10, PLUM, DECO, 2))
    for y in (98, 183, 270, 354):
        b.append(rrect(50.5, y - 2.5, 75, 71, 4, PLUM_L))
    for y in range(96, 426, 12):
        b.append(rrect(48.2, y, 1.8, 5, 0.9, PLUM_L))
        b.append(rrect(124.2, y, 1.8, 5, 0.9, PLUM_L))
    write("skin", name, PANEL_W, PANEL_H, "".join(b))


def panel_edit():
    b = page_base("move", tray=True)
    b.append(well(8, 55, 172, 207))
    # the arrow keys do the same: a small keyboard hint
    keys = [(79, 224, "M0,3 L4,-2 L8,3"), (55, 248, "M3,-4 L-2,0 L3,4"), (79, 248, "M0,-3 L4,2 L8,-3"),
            (103, 248, "M-3,-4 L2,0 L-3,4")]
    for x, y, arrow in keys:
        b.append(rrect(x, y + 2, 22, 20, 5, LILAC_D))
        b.append(rrect(x, y, 22, 20, 5, "#fff", LILAC_D, 1.5))
        ax = x + (7 if arrow.startswith("M0") else 11)
        b.append(f'<path d="{arrow}" transform="translate({ax},{y + 10})" fill="none" stroke="{VIOLET_L}" '
                 f'stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>')
    b.append(path("M12,300 H168", stroke=LILAC_D, sw=1.5, extra=' stroke-dasharray="1,4"'))
    write("skin", "panel3", PANEL_W, PANEL_H, "".join(b))


def panel_text():
    b = page_base("text", tray=True)
    b.append(path("M12,142 H168", stroke=LILAC_D, sw=1.5, extra=' stroke-dasharray="1,4"'))
    b.append(path("M12,294 H168", stroke=LILAC_D, sw=1.5, extra=' stroke-dasharray="1,4"'))
    write("skin", "panel4", PANEL_W, PANEL_H, "".join(b))


def panel_mask():
    b = page_base("mask", tray=True)
    b.append(well(8, 55, 172, 141))
    # a lasso drawn around a head: what the tools are for
    b.append('<ellipse cx="90" cy="228" rx="26" ry="30" fill="#d6f3ef" stroke="none"/>')
    b.append(path("M62,262 C62,246 118,246 118,262", LILAC, LILAC_D, 2))
    b.append(circle(90, 226, 17, LILAC, LILAC_D, 2))
    b.append('<ellipse cx="90" cy="228" rx="30" ry="34" fill="none" stroke="#8f77f0" stroke-width="2" '
             'stroke-dasharray="4,3"/>')
    b.append(circle(120, 228, 3.5, "#fff", VIOLET_L, 2))
    write("skin", "panel5", PANEL_W, PANEL_H, "".join(b))


def panels():
    panel_main()
    panel_browser("panel1")
    panel_browser("panel2")
    panel_edit()
    panel_text()
    panel_mask()


def glow_body(x, y):
    """The halo behind a step button; flat where the button sits."""
    return (f'<g transform="translate({x},{y})">'
            + rrect(0.5, 0.5, 72, 61, 17, GLOW, extra=' fill-opacity="0.45"')
            + rrect(3.5, 2, 66, 58, 8, GLOW)
            + "</g>")


def small_pictures():
    write("skin", "glow", 73, 62, f'<rect width="73" height="62" fill="{PAPER}"/>' + glow_body(0, 0))
    write("skin", "titlemark", 4, 15, f'<rect width="4" height="15" fill="{PAPER}"/>' + rrect(0, 0, 4, 15, 2, CORAL))

    # The colour slider panel: brightness, contrast, saturation.
    b = [f'<rect width="149" height="77" fill="{PAPER}"/>',
         '<defs>'
         '<linearGradient id="bright" x1="0" y1="0" x2="1" y2="0">'
         '<stop offset="0" stop-color="#2b2145"/><stop offset="1" stop-color="#fff6cf"/></linearGradient>'
         '<linearGradient id="contrast" x1="0" y1="0" x2="1" y2="0">'
         '<stop offset="0" stop-color="#b9b3c8"/><stop offset="1" stop-color="#4a3f6b"/></linearGradient>'
         '<linearGradient id="satur" x1="0" y1="0" x2="1" y2="0">'
         '<stop offset="0" stop-color="#c7c2cf"/><stop offset="0.5" stop-color="#ff9a88"/>'
         '<stop offset="1" stop-color="#ff2d55"/></linearGradient>'
         '</defs>']
    for y, grad in ((16, "bright"), (38, "contrast"), (58, "satur")):
        b.append(rrect(26, y - 3, 111, 6, 3, f"url(#{grad})", DECO, 1.2))
    # sun
    b.append(path("M12,8.5 V10 M12,22 V23.5 M4.5,16 H6 M18,16 H19.5 M6.7,10.7 L7.8,11.8 M16.2,20.2 L17.3,21.3 "
                  "M6.7,21.3 L7.8,20.2 M16.2,11.8 L17.3,10.7", stroke=DECO, sw=1.6))
    b.append(circle(12, 16, 4, SUN, DECO, 1.6))
    # half black circle
    b.append(circle(12, 38, 6.5, "#fff", DECO, 1.6))
    b.append(path("M12,31.5 A6.5,6.5 0 0 1 12,44.5 Z", DECO))
    # colour wheel
    import math
    colours = [CORAL, SUN, TEAL, SKY, VIOLET, PINK]
    for i, c in enumerate(colours):
        a0, a1 = math.radians(i * 60 - 90), math.radians(i * 60 - 30)
        b.append(path(f"M12,58 L{f(12 + 7 * math.cos(a0))},{f(58 + 7 * math.sin(a0))} "
                      f"A7,7 0 0 1 {f(12 + 7 * math.cos(a1))},{f(58 + 7 * math.sin(a1))} Z", c))
    b.append(circle(12, 58, 7, "none", DECO, 1.6))
    write("skin", "sliders", 149, 77, "".join(b))

    # Scroll track of the browsers.
    b = [f'<rect width="25" height="269" fill="{PAPER}"/>',
         rrect(9.5, 1.5, 6, 266, 3, LILAC, LILAC_D, 1.4)]
    for y in range(20, 260, 24):
        b.append(circle(12.5, y, 1.2, LILAC_D))
    write("skin", "scrolltrack", 25, 269, "".join(b))

    # Opacity tracks of the Text page: from see-through to solid.
    for name, w, colour in (("textalphatrack", 118, VIOLET), ("shadowalphatrack", 120, ICON)):
        b = [f'<rect width="{w}" height="18" fill="{PAPER}"/>',
             f'<defs><linearGradient id="fade" x1="0" y1="0" x2="1" y2="0">'
             f'<stop offset="0" stop-color="{colour}" stop-opacity="0.08"/>'
             f'<stop offset="1" stop-color="{colour}" stop-opacity="1"/></linearGradient></defs>',
             rrect(4, 6, w - 8, 6, 3, "#ffffff", DECO, 1.2)]
        for x in range(6, w - 6, 6):
            b.append(f'<rect x="{x}" y="6.6" width="3" height="2.4" fill="{LILAC_D}"/>')
            b.append(f'<rect x="{x + 3}" y="9" width="3" height="2.4" fill="{LILAC_D}"/>')
        b.append(rrect(4, 6, w - 8, 6, 3, "url(#fade)", DECO, 1.2))
        write("skin", name, w, 18, "".join(b))

    # Webcam panel behind the three camera buttons.
    b = [f'<rect width="162" height="69" fill="{CREAM}"/>',
         rrect(1.5, 3.5, 159, 64, 14, "#000", extra=' fill-opacity="0.18"'),
         rrect(1.5, 1.5, 159, 63, 14, PLUM, DECO, 2.5)]
    for x in range(14, 152, 11):
        b.append(rrect(x, 7, 6, 5, 1.5, PLUM_L))
        b.append(rrect(x, 56, 6, 5, 1.5, PLUM_L))
    b.append(circle(152, 35, 3, CORAL))
    write("skin", "webcampanel", 162, 69, "".join(b))


# Splash ------------------------------------------------------------------
def step_icons(cx, cy, n, scale=1.0):
    """Small white pictograms of the four steps, centred on (cx, cy)."""
    g = [f'<g transform="translate({f(cx)},{f(cy)}) scale({f(scale)})">']
    if n == 1:
        g += [rrect(-8, -10, 16, 18, 2.5, "#fff", DECO, 1.8), circle(0, -3.5, 3.4, DECO),
              path("M-5,8 C-5,2.5 5,2.5 5,8", SUN, DECO, 1.6)]
    elif n == 2:
        g += [rrect(-9, -8, 18, 15, 2, "#fff", DECO, 1.8), rrect(-6.5, -5.5, 13, 9, 1, SKY),
              path("M-6.5,3.5 L-2,-1 L1,1.5 L3,0 L6.5,3.5 Z", TEAL_D), circle(3, -2.5, 1.6, SUN)]
    elif n == 3:
        g += [path("M-9,-6 H9 M-9,0 H9 M-9,6 H9", stroke="#fff", sw=2.4),
              circle(-4, -6, 2.8, SUN, DECO, 1.4), circle(4, 0, 2.8, CORAL_L, DECO, 1.4),
              circle(-1, 6, 2.8, TEAL, DECO, 1.4)]
    else:
        a = "M-8,8 L-2,-9 L4,8 M-5.6,2.5 H1.6"
        g += [path(a, stroke=DECO, sw=5.6), path(a, stroke="#fff", sw=2.6),
              path("M9,-7 L3,6", stroke=DECO, sw=4.6), path("M9,-7 L3,6", stroke=SUN, sw=2)]
    g.append("</g>")
    return "".join(g)


def curtain(mirror):
    g = ['<g transform="translate(529,0) scale(-1,1)">' if mirror else "<g>"]
    g.append(path("M0,0 H78 C70,90 62,170 34,240 C26,262 40,300 48,331 H0 Z", CORAL, DECO, 3))
    g.append(path("M22,20 C22,100 18,180 10,250", stroke=CORAL_D, sw=5))
    g.append(path("M48,20 C46,100 38,170 24,236", stroke=CORAL_D, sw=5))
    g.append(path("M34,240 C30,256 38,276 44,292", stroke=SUN, sw=4))
    g.append(circle(42, 252, 7, SUN, DECO, 2.2))
    g.append("</g>")
    return "".join(g)


def splash():
    b = ['<defs><radialGradient id="spot" cx="264" cy="150" r="300" gradientUnits="userSpaceOnUse">'
         f'<stop offset="0" stop-color="{PLUM_L}"/><stop offset="1" stop-color="{PLUM}"/>'
         '</radialGradient></defs>',
         '<rect width="529" height="331" fill="url(#spot)"/>']
    import math
    for i in range(14):
        a0 = -180 + i * 26
        a1 = a0 + 12
        r = 480
        x0, y0 = 252 + r * math.cos(math.radians(a0)), 158 + r * math.sin(math.radians(a0))
        x1, y1 = 252 + r * math.cos(math.radians(a1)), 158 + r * math.sin(math.radians(a1))
        b.append(path(f"M252,158 L{f(x0)},{f(y0)} L{f(x1)},{f(y1)} Z", "#ffffff", extra=' fill-opacity="0.04"'))
    b.append(path("M0,300 C140,286 389,286 529,300 V331 H0 Z", "#241c40"))
    b.append(confetti(11, 46, (70, 36, 460, 300), [CORAL, SUN, TEAL, PINK, VIOLET_L, "#ffffff"],
                      avoid=[(132, 82, 371, 235), (140, 244, 390, 292)]))
    # the four steps
    colours = [CORAL, TEAL, VIOLET, PINK]
    xs = [174, 234, 294, 354]
    for i in range(3):
        b.append(path(f"M{xs[i] + 21},268 H{xs[i + 1] - 21}", stroke=SUN_L, sw=2.4, extra=' stroke-dasharray="1,5"'))
    for i, x in enumerate(xs):
        b.append(circle(x, 268, 17, colours[i], DECO, 2.6))
        b.append(step_icons(x, 268, i + 1, 0.95))
    b.append(curtain(False))
    b.append(curtain(True))
    # valance
    scallops = "".join(f"A20,12 0 0 0 {x + 40},26 " for x in range(0, 529, 40))
    b.append(path(f"M0,0 H529 V26 H{529} L529,26 M0,26 " + scallops, "none"))
    val = "M0,0 H529 V22 " + "".join(f"Q{529 - x - 20},40 {529 - x - 40},22 " for x in range(0, 529, 40)) + "Z"
    b.append(path(val, CORAL_D, DECO, 3))
    b.append(path("M0,10 H529", stroke=SUN, sw=3))
    write("skin", "splash", 529, 331, "".join(b))


def badge():
    w, h = 227, 141
    b = [f'<rect width="{w}" height="{h}" fill="{DECO}"/>',
         f'<rect x="3" y="3" width="{w - 6}" height="{h - 6}" fill="{SUN}"/>',
         rrect(15.5, 15.5, w - 31, h - 31, 8, CORAL, DECO, 3)]
    # marquee bulbs around the sign
    xs = [16 + i * (w - 32) / 10 for i in range(11)]
    ys = [16 + i * (h - 32) / 6 for i in range(7)]
    spots = [(x, 9) for x in xs] + [(x, h - 9) for x in xs] + [(9, y) for y in ys[1:-1]] + [(w - 9, y) for y in ys[1:-1]]
    for i, (x, y) in enumerate(spots):
        b.append(circle(x, y, 3.6, "#fff8d8" if i % 2 else "#ffffff", DECO, 1.4))
    text_w = text_width("Picjester", 2.05)
    x0 = (w - text_w) / 2
    b.append(lettering("Picjester", x0, 88, 2.05, "#ffffff", stroke=3.4, outline=2.0, shadow=CORAL_D,
                       shadow_dx=1.2, shadow_dy=1.6, dot_fill=SUN))
    # the hat on the first letter
    hx, hy = x0 + 8, 56
    b.append(f'<g transform="translate({f(hx)},{f(hy)}) rotate(-8) scale(1.05) translate({-HAT_X},{-HAT_Y})">'
             + hat_body(False) + "</g>")
    for x, y, r in ((34, 106, 5), (193, 40, 4.5), (200, 104, 6), (118, 112, 3.5)):
        b.append(path(star(x, y, r, r * 0.45), SUN_L, DECO, 1.2))
    write("skin", "badge", w, h, "".join(b))


# Cursors -----------------------------------------------------------------
# Black outline around white shapes: visible on any picture under them.
def cursor(name, body):
    write("cursors", name, 32, 32, body)


def outlined(d, fill="#fff", width=1.6):
    return path(d, fill, "#000", width)


def cross_hair(cx, cy, arm=7):
    d = f"M{cx},{cy - arm} V{cy - 2} M{cx},{cy + 2} V{cy + arm} M{cx - arm},{cy} H{cx - 2} M{cx + 2},{cy} H{cx + arm}"
    return (path(d, stroke="#000", sw=3.6, cap="butt") + path(d, stroke="#fff", sw=1.4, cap="butt")
            + circle(cx, cy, 1.3, "#000"))


def cursors():
    def union(shapes, fill="#fff"):
        # outline every piece first, then fill them all: one shape with one outline
        outline = "".join(sh.replace("FILL", "#000").replace("SW", "3.2") for sh in shapes)
        inner = "".join(sh.replace("FILL", fill).replace("SW", "0") for sh in shapes)
        return outline + inner

    def piece(x, y, w, h, r, rot=None):
        t = f' transform="rotate({rot[0]} {rot[1]} {rot[2]})"' if rot else ""
        return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" ry="{r}" fill="FILL" '
                f'stroke="FILL" stroke-width="SW"{t}/>')
    hand = [piece(9.5, 12, 12.5, 15, 5),
            piece(10, 4.5, 3, 12, 1.5), piece(13.3, 2.5, 3, 13, 1.5), piece(16.6, 3.5, 3, 12, 1.5),
            piece(19.9, 6, 2.8, 10, 1.4),
            piece(5.5, 10.5, 3, 9, 1.5, (-40, 7, 15))]
    cursor("handopen", union(hand)
           + path("M13.3,13 V15.5 M16.6,13 V15.5 M19.9,13 V15.5", stroke="#000", sw=0.9))
    fist = [piece(9.5, 11, 13, 15, 5.5),
            piece(10, 8.5, 3, 6, 1.5), piece(13.3, 7.5, 3, 7, 1.5), piece(16.6, 7.5, 3, 7, 1.5),
            piece(19.9, 8.5, 2.8, 6, 1.4), piece(7.5, 14, 4, 6, 2, (-30, 9.5, 17))]
    cursor("handclose", union(fist)
           + path("M13.3,9.5 V13 M16.6,9.5 V13 M19.9,10 V13", stroke="#000", sw=0.9))

    def lasso_cursor(name, plus):
        badge_colour = CORAL if plus else VIOLET
        sign = "M21,24.5 H27" + (" M24,21.5 V27.5" if plus else "")
        body = [cross_hair(9, 9),
                '<ellipse cx="22.5" cy="11" rx="6.5" ry="4.5" fill="none" stroke="#000" stroke-width="3.4"/>',
                '<ellipse cx="22.5" cy="11" rx="6.5" ry="4.5" fill="none" stroke="#fff" stroke-width="1.2"/>',
                path("M17.5,14 C15.5,17 16.5,19.5 19,19.5", stroke="#000", sw=3.4),
                path("M17.5,14 C15.5,17 16.5,19.5 19,19.5", stroke="#fff", sw=1.2),
                circle(24, 24.5, 5.6, badge_colour, "#000", 1.4),
                path(sign, stroke="#fff", sw=1.9, cap="butt")]
        cursor(name, "".join(body))
    lasso_cursor("plus", True)
    lasso_cursor("minus", False)

    brush = ['<g transform="rotate(45 16 16)">',
             rrect(13.5, -2, 5, 16, 2.5, VIOLET_L, "#000", 1.4),
             f'<rect x="13" y="13.5" width="6" height="5" fill="#e6e6ee" stroke="#000" stroke-width="1.4"/>',
             outlined("M13,18.5 H19 C19,23 18,27 16,31.5 C14,27 13,23 13,18.5 Z", "#fff", 1.4),
             "</g>"]
    cursor("brush", "".join(brush))

    eraser = ['<g transform="rotate(45 16 16)">',
              rrect(10, 6, 12, 21, 2.5, "#fff", "#000", 1.5),
              path("M10,19 H22 V24.5 C22,25.9 20.9,27 19.5,27 H12.5 C11.1,27 10,25.9 10,24.5 Z", PINK, "#000", 1.5),
              "</g>"]
    cursor("clear", "".join(eraser))

    drop = ("M6,5 C13,7 24,11 25.5,18 C26.5,23 23,27 18.5,27 C14,27 10.8,24 10.6,19.6 C10.3,13.5 8,9 6,5 Z")
    cursor("blur", outlined(drop, SKY, 1.6) + path("M14,20 C14.3,22.5 15.8,23.8 18,24", stroke="#fff", sw=1.6))


def main():
    outline_mask()
    main_background()
    all_buttons()
    panels()
    small_pictures()
    splash()
    badge()
    cursors()


if __name__ == "__main__":
    main()
