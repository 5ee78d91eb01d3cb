#!/usr/bin/env python3
"""Writes the program's icon artwork: simple single-coloured SVG pictograms, the tree-branch
PNGs of the style sheet and the multi-size window icon.

    python3 scripts/gen_app_icons.py            # writes app/resources/icons and app/resources/img

The output is committed; run this again after changing a shape or adding a name. Widgets tint
the white pictograms themselves, so only the state variants (_disabled, _off, _hover,
_pressed) and the status marks carry a colour of their own. Natural sizes matter: buttons
scale an icon's own size by 0.75 to 2 with the text size.
"""
import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ICON_DIR = os.path.join(ROOT, "app", "resources", "icons")
IMG_DIR = os.path.join(ROOT, "app", "resources", "img")

SVG_NAMES = """
mc_next mc_next_disabled mc_next_frame mc_next_frame_disabled mc_next_off mc_pause
mc_pause_disabled mc_pause_off mc_play mc_play_disabled mc_play_off mc_prev_frame
mc_prev_frame_disabled mc_previous mc_previous_disabled mc_seek_inpoint
mc_seek_inpoint_disabled mc_seek_outpoint mc_seek_outpoint_disabled mc_set_inpoint
mc_set_inpoint_disabled mc_set_outpoint mc_set_outpoint_disabled mc_stop mc_stop_disabled
mc_stop_off
error-12 error-14 error-18 error-32 error-36 info-12 info-14 info-18 info-32 info-36
success-12 success-14 success-18 success-36 warning-12 warning-14 warning-18 warning-32
warning-36 next-12 pause-12 repeat-12 stop-12
crossfade dip direct_cut fade take_from_current take_from_inpoint go_to_clip go_to_clip_off
infinite_duration repeat repeat_off insert_after insert_before insert_end replace_media
drag_add drag_delete drag_forbidden drag_wait
placeholder_audio_large placeholder_audio_small placeholder_image_large
placeholder_image_small placeholder_video_large placeholder_video_small thumbnail_audio
align-center-bottom align-center-left align-center-right align-center-top anchor_bottomcenter
anchor_bottomleft anchor_bottomright anchor_middlecenter anchor_middleleft anchor_middleright
anchor_topcenter anchor_topleft anchor_topright fit-mode-cover fit-mode-fill fit-mode-fit
fit-mode-native flip_vertical geometry logarithmic mirror_horizontal mirror_vertical s_curve
scale-bottomleft scale-bottomright scale-centered scale-clip scale-fit scale-stretch
scale-topleft scale-topright scaling
scroll_down scroll_down_hover scroll_down_pressed scroll_left scroll_left_hover
scroll_left_pressed scroll_right scroll_right_hover scroll_right_pressed scroll_up
scroll_up_hover scroll_up_pressed
adjustments arrow-down arrow-up arrow-upward arrow_down arrow_right arrows-down arrows-up
arrows_left arrows_right zv_logo caveats check check_black circle circle_off circle_on
circuit close collapse collapse_disabled color-picker configuration context_menu copy
diagnostics disconnected-from-server displayport displayport_not_connected drawer drives
duplicate edit eject expand expand_disabled export eyedropper file folder folder_open grid
grid_disabled hamburger image import keyboard keyboard_dark linked list list_disabled lock
mapping media minus modifier move_down move_up muted network new output outputmapping paste
pin pinned plus projector question reboot redo redo_disabled reload reset restore search
vree vree_backplane stack stack_disabled surface tool undo undo_disabled undo_history
undo_history_disabled union unlink unlink_red unlinked unlock unmuted user view_grid
view_gridlines view_list volume volume_muted zoom_fit zoom_in zoom_out
""".split()

PNG_NAMES = ["branch-closed", "branch-end", "branch-more", "branch-open", "vline"]

WHITE = "#FFFFFF"
COLOURS = {
    "_disabled": "#616D75",
    "_off": "#838B91",
    "_hover": "#FFFFFF",
    "_pressed": "#439DE1",
}
STATUS_COLOURS = {"error": "#F64747", "warning": "#F2711C", "success": "#00FF7F", "info": "#2185D0"}


def natural_size(name):
    base = base_name(name)
    for suffix in ("-12", "-14", "-18", "-32", "-36"):
        if base.endswith(suffix):
            n = int(suffix[1:])
            return n, n
    if base in ("scroll_left", "scroll_right"):
        return 6, 8
    if base in ("scroll_up", "scroll_down"):
        return 8, 6
    if base == "zv_logo":
        return 166, 24
    if base == "vree_backplane":
        return 480, 120
    if base.endswith("_large") or base == "thumbnail_audio":
        return 160, 90
    if base.endswith("_small"):
        return 48, 27
    return 24, 24


def base_name(name):
    for suffix in ("_disabled", "_off", "_hover", "_pressed"):
        if name.endswith(suffix):
            return name[: -len(suffix)]
    return name


def colour_of(name):
    for suffix, colour in COLOURS.items():
        if name.endswith(suffix):
            return colour
    if name.startswith("scroll_"):
        return "#B2FFFFFF"
    for prefix, colour in STATUS_COLOURS.items():
        if name.startswith(prefix + "-"):
            return colour
    if name == "unlink_red":
        return "#F64747"
    if name in ("check_black", "keyboard_dark"):
        return "#08141B"
    return WHITE


# Shapes are drawn on a 24 x 24 grid; `s` is a stroke width in grid units.
def line(*pts, s=2):
    d = " ".join(("M" if i == 0 else "L") + f"{x:g} {y:g}" for i, (x, y) in enumerate(pts))
    return f'<path d="{d}" fill="none" stroke="C" stroke-width="{s}" stroke-linecap="round" stroke-linejoin="round"/>'


def poly(*pts):
    return '<polygon points="' + " ".join(f"{x:g},{y:g}" for x, y in pts) + '" fill="C"/>'


def rect(x, y, w, h, r=0, fill=True, s=2):
    if fill:
        return f'<rect x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}" rx="{r:g}" fill="C"/>'
    return (f'<rect x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}" rx="{r:g}" fill="none" '
            f'stroke="C" stroke-width="{s}"/>')


def circle(cx, cy, r, fill=True, s=2):
    if fill:
        return f'<circle cx="{cx:g}" cy="{cy:g}" r="{r:g}" fill="C"/>'
    return f'<circle cx="{cx:g}" cy="{cy:g}" r="{r:g}" fill="none" stroke="C" stroke-width="{s}"/>'


def arc(cx, cy, r, a0, a1, s=2, arrow=False):
    x0, y0 = cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0))
    x1, y1 = cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1))
    large = 1 if abs(a1 - a0) > 180 else 0
    sweep = 1 if a1 > a0 else 0
    out = (f'<path d="M{x0:.2f} {y0:.2f} A{r:g} {r:g} 0 {large} {sweep} {x1:.2f} {y1:.2f}" '
           f'fill="none" stroke="C" stroke-width="{s}" stroke-linecap="round"/>')
    if arrow:
        t = math.radians(a1 + (90 if sweep else -90))
        dx, dy = math.cos(t) * 4, math.sin(t) * 4
        nx, ny = -dy / 2, dx / 2
        out += poly((x1 + dx, y1 + dy), (x1 + nx * 1.2, y1 + ny * 1.2), (x1 - nx * 1.2, y1 - ny * 1.2))
    return out


def chevron(direction, cx=12, cy=12, size=5, s=2):
    pts = {"up": [(-1, 0.5), (0, -0.5), (1, 0.5)], "down": [(-1, -0.5), (0, 0.5), (1, -0.5)],
           "left": [(0.5, -1), (-0.5, 0), (0.5, 1)], "right": [(-0.5, -1), (0.5, 0), (-0.5, 1)]}
    return line(*[(cx + x * size, cy + y * size) for x, y in pts[direction]], s=s)


def arrow(direction, cx=12, cy=12, length=14, s=2):
    dx, dy = {"up": (0, -1), "down": (0, 1), "left": (-1, 0), "right": (1, 0)}[direction]
    x0, y0 = cx - dx * length / 2, cy - dy * length / 2
    x1, y1 = cx + dx * length / 2, cy + dy * length / 2
    return line((x0, y0), (x1, y1), s=s) + line((x1 - dx * 5 - dy * 5, y1 - dy * 5 - dx * 5),
                                                (x1, y1), (x1 - dx * 5 + dy * 5, y1 - dy * 5 + dx * 5), s=s)


def triangle(direction, cx=12, cy=12, size=8):
    if direction == "right":
        return poly((cx - size * 0.8, cy - size), (cx + size, cy), (cx - size * 0.8, cy + size))
    if direction == "left":
        return poly((cx + size * 0.8, cy - size), (cx - size, cy), (cx + size * 0.8, cy + size))
    if direction == "down":
        return poly((cx - size, cy - size * 0.8), (cx + size, cy - size * 0.8), (cx, cy + size))
    return poly((cx - size, cy + size * 0.8), (cx + size, cy + size * 0.8), (cx, cy - size))


def cross(cx=12, cy=12, r=7, s=2.5):
    return line((cx - r, cy - r), (cx + r, cy + r), s=s) + line((cx + r, cy - r), (cx - r, cy + r), s=s)


def plus(cx=12, cy=12, r=8, s=2.5):
    return line((cx - r, cy), (cx + r, cy), s=s) + line((cx, cy - r), (cx, cy + r), s=s)


def magnifier(inner=""):
    return circle(10, 10, 6.5, fill=False) + line((15, 15), (21, 21), s=3) + inner


def chain(broken=False):
    if broken:
        return (rect(2, 8, 9, 8, 4, fill=False) + rect(13, 8, 9, 8, 4, fill=False)
                + line((12, 2), (12, 6)) + line((12, 18), (12, 22)))
    return rect(2, 8, 11, 8, 4, fill=False) + rect(11, 8, 11, 8, 4, fill=False)


def anchor(px, py):
    return rect(3, 3, 18, 18, 2, fill=False, s=1.5) + circle(3 + px * 9, 3 + py * 9, 3.5)


def shape(name):
    if name == "circle_off":
        return circle(12, 12, 8, fill=False)
    b = base_name(name)
    for prefix in ("error", "warning", "success", "info"):
        if b.startswith(prefix + "-"):
            inner = {"error": cross(12, 12, 5, 2.5), "warning": line((12, 6), (12, 13), s=3) + circle(12, 18, 1.8),
                     "success": line((7, 12.5), (10.5, 16), (17, 8.5), s=2.5),
                     "info": line((12, 11), (12, 18), s=3) + circle(12, 6.5, 1.8)}[prefix]
            return circle(12, 12, 10, fill=False) + inner
    mc = {
        "mc_play": triangle("right", 13), "mc_pause": rect(6, 4, 4, 16) + rect(14, 4, 4, 16),
        "mc_stop": rect(5, 5, 14, 14, 1), "mc_next": triangle("right", 10) + rect(17, 4, 3, 16),
        "mc_previous": triangle("left", 14) + rect(4, 4, 3, 16),
        "mc_next_frame": triangle("right", 9, 12, 6) + rect(16, 6, 3, 12),
        "mc_prev_frame": triangle("left", 15, 12, 6) + rect(5, 6, 3, 12),
        "mc_seek_inpoint": line((9, 4), (5, 4), (5, 20), (9, 20)) + triangle("left", 15, 12, 6),
        "mc_seek_outpoint": line((15, 4), (19, 4), (19, 20), (15, 20)) + triangle("right", 9, 12, 6),
        "mc_set_inpoint": line((12, 4), (7, 4), (7, 20), (12, 20), s=3) + circle(16, 12, 2.5),
        "mc_set_outpoint": line((12, 4), (17, 4), (17, 20), (12, 20), s=3) + circle(8, 12, 2.5),
    }
    if b in mc:
        return mc[b]
    small = {"next-12": triangle("right", 10, 12, 7) + rect(18, 5, 3, 14),
             "pause-12": rect(6, 4, 4, 16) + rect(14, 4, 4, 16), "stop-12": rect(5, 5, 14, 14),
             "repeat-12": arc(12, 12, 7, -60, 220, s=3, arrow=True)}
    if b in small:
        return small[b]
    if b.startswith("scroll_"):
        return triangle(b.split("_")[1], 12, 12, 9)
    if b.startswith("anchor_"):
        pos = b.split("_")[1]
        py = {"top": 0, "middle": 1, "bottom": 2}[[k for k in ("top", "middle", "bottom") if pos.startswith(k)][0]]
        px = {"left": 0, "center": 1, "right": 2}[[k for k in ("left", "center", "right") if pos.endswith(k)][0]]
        return anchor(px, py)
    if b.startswith("align-center-"):
        side = b.split("-")[2]
        bar = {"top": rect(3, 3, 18, 2.5), "bottom": rect(3, 18.5, 18, 2.5),
               "left": rect(3, 3, 2.5, 18), "right": rect(18.5, 3, 2.5, 18)}[side]
        return bar + rect(8, 8, 8, 8, 1)
    if b.startswith("scale-") or b.startswith("fit-mode-"):
        kind = b.split("-")[-1]
        frame = rect(2, 4, 20, 16, 1, fill=False, s=1.5)
        inner = {"bottomleft": rect(4, 12, 8, 6), "bottomright": rect(12, 12, 8, 6),
                 "topleft": rect(4, 6, 8, 6), "topright": rect(12, 6, 8, 6), "centered": rect(8, 9, 8, 6),
                 "clip": rect(6, 8, 16, 10) , "fit": rect(6, 6, 12, 12), "stretch": rect(4, 6, 16, 12),
                 "cover": rect(4, 6, 16, 12) + cross(12, 12, 3, 1.5), "fill": rect(4, 6, 16, 12),
                 "native": rect(9, 10, 6, 4)}[kind]
        return frame + inner
    table = {
        "crossfade": line((3, 18), (21, 6)) + line((3, 6), (21, 18)),
        "dip": line((3, 6), (12, 18), (21, 6)), "direct_cut": line((12, 3), (12, 21), s=3),
        "fade": poly((3, 20), (21, 4), (21, 20)),
        "take_from_current": triangle("right", 13) + line((4, 4), (4, 20)),
        "take_from_inpoint": line((9, 4), (5, 4), (5, 20), (9, 20)) + triangle("right", 15, 12, 6),
        "go_to_clip": arrow("right", 11) + rect(17, 5, 4, 14),
        "infinite_duration": arc(8, 12, 4.5, 0, 359) + arc(16, 12, 4.5, 0, 359),
        "repeat": arc(12, 12, 8, -60, 220, arrow=True),
        "insert_after": rect(3, 4, 18, 6, 1, fill=False) + plus(12, 17, 4),
        "insert_before": plus(12, 7, 4) + rect(3, 14, 18, 6, 1, fill=False),
        "insert_end": rect(3, 3, 18, 5, 1) + rect(3, 10, 18, 5, 1) + plus(12, 20, 3),
        "replace_media": arc(12, 12, 8, 200, 340, arrow=True) + arc(12, 12, 8, 20, 160, arrow=True),
        "drag_add": plus(), "drag_delete": line((5, 12), (19, 12), s=3),
        "drag_forbidden": circle(12, 12, 9, fill=False) + line((6, 6), (18, 18)),
        "drag_wait": circle(12, 12, 9, fill=False) + line((12, 7), (12, 12), (16, 14)),
        "thumbnail_audio": rect(3, 3, 18, 18, 2, fill=False) + line((9, 16), (9, 7), (16, 5), (16, 14))
                           + circle(7.5, 16, 2) + circle(14.5, 14, 2),
        "flip_vertical": poly((4, 10), (20, 10), (12, 3)) + line((3, 12), (21, 12), s=1) + rect(4, 14, 16, 5, 0, False, 1.5),
        "mirror_horizontal": poly((10, 4), (10, 20), (3, 12)) + line((12, 3), (12, 21), s=1) + rect(14, 4, 5, 16, 0, False, 1.5),
        "mirror_vertical": poly((4, 10), (20, 10), (12, 3)) + line((3, 12), (21, 12), s=1) + rect(4, 14, 16, 5, 0, False, 1.5),
        "geometry": rect(4, 4, 16, 16, 0, False) + circle(4, 4, 2) + circle(20, 20, 2),
        "logarithmic": line((3, 21), (3, 3)) + line((3, 21), (21, 21)) + arc(21, 3, 18, 180, 90),
        "s_curve": line((3, 21), (3, 3)) + line((3, 21), (21, 21)) + '<path d="M4 20 C12 20 12 4 20 4" fill="none" stroke="C" stroke-width="2"/>',
        "scaling": rect(3, 9, 12, 12, 1, fill=False) + arrow("up", 17, 9, 10),
        "adjustments": line((4, 6), (20, 6)) + circle(9, 6, 2.5) + line((4, 12), (20, 12)) + circle(15, 12, 2.5)
                       + line((4, 18), (20, 18)) + circle(8, 18, 2.5),
        "arrow-down": arrow("down"), "arrow-up": arrow("up"), "arrow-upward": arrow("up", 12, 12, 18),
        "arrow_down": chevron("down"), "arrow_right": chevron("right"),
        "arrows-down": chevron("down", 12, 8) + chevron("down", 12, 15),
        "arrows-up": chevron("up", 12, 9) + chevron("up", 12, 16),
        "arrows_left": chevron("left", 9) + chevron("left", 16),
        "arrows_right": chevron("right", 8) + chevron("right", 15),
        "caveats": poly((12, 2), (23, 21), (1, 21)) + '<rect x="10.8" y="8" width="2.4" height="7" fill="#000000" fill-opacity="0"/>',
        "check": line((5, 12.5), (10, 17.5), (19, 7), s=3), "check_black": line((5, 12.5), (10, 17.5), (19, 7), s=3),
        "circle": circle(12, 12, 9), "circle_on": circle(12, 12, 9),
        "circuit": line((3, 12), (8, 12), (10, 6), (14, 18), (16, 12), (21, 12)),
        "close": cross(), "collapse": chevron("up", 12, 12, 7, 3), "expand": chevron("down", 12, 12, 7, 3),
        "color-picker": circle(12, 12, 9, fill=False) + poly((12, 3), (12, 21), (4, 16), (4, 8)),
        "configuration": circle(12, 12, 4, fill=False) + "".join(
            line((12 + 6 * math.cos(a), 12 + 6 * math.sin(a)), (12 + 9.5 * math.cos(a), 12 + 9.5 * math.sin(a)), s=3)
            for a in [i * math.pi / 4 for i in range(8)]),
        "context_menu": circle(12, 5, 2.2) + circle(12, 12, 2.2) + circle(12, 19, 2.2),
        "copy": rect(8, 8, 12, 13, 1, fill=False) + line((5, 16), (4, 16), (4, 3), (16, 3), (16, 4)),
        "duplicate": rect(8, 8, 12, 13, 1, fill=False) + rect(4, 3, 12, 13, 1, fill=False),
        "diagnostics": line((2, 13), (7, 13), (9, 6), (13, 19), (15, 13), (22, 13)),
        "disconnected-from-server": rect(3, 4, 18, 11, 1, fill=False) + line((9, 20), (15, 20)) + cross(12, 9.5, 3, 2),
        "displayport": poly((3, 6), (21, 6), (21, 15), (18, 18), (3, 18)),
        "displayport_not_connected": '<polygon points="3,6 21,6 21,15 18,18 3,18" fill="none" stroke="C" stroke-width="2"/>',
        "drawer": rect(3, 5, 18, 14, 1, fill=False) + line((3, 13), (8, 13), (9, 15), (15, 15), (16, 13), (21, 13)),
        "drives": rect(3, 4, 18, 7, 1, fill=False) + rect(3, 13, 18, 7, 1, fill=False) + circle(17, 7.5, 1.2) + circle(17, 16.5, 1.2),
        "edit": poly((4, 20), (5, 15), (16, 4), (20, 8), (9, 19)),
        "eject": poly((4, 14), (20, 14), (12, 5)) + rect(4, 17, 16, 3),
        "export": line((4, 14), (4, 20), (20, 20), (20, 14)) + arrow("up", 12, 10, 12),
        "import": line((4, 14), (4, 20), (20, 20), (20, 14)) + arrow("down", 12, 9, 12),
        "eyedropper": line((5, 19), (15, 9), s=3) + circle(17, 7, 3.5),
        "file": '<path d="M6 2 H14 L19 7 V22 H6 Z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>',
        "folder": '<path d="M2 5 H9 L11 7 H22 V20 H2 Z" fill="C"/>',
        "folder_open": '<path d="M2 5 H9 L11 7 H20 V10 H6 L2 20 Z" fill="C"/><path d="M7 11 H23 L19 20 H3 Z" fill="C"/>',
        "grid": rect(3, 3, 8, 8, 1) + rect(13, 3, 8, 8, 1) + rect(3, 13, 8, 8, 1) + rect(13, 13, 8, 8, 1),
        "list": rect(3, 4, 18, 4, 1) + rect(3, 10, 18, 4, 1) + rect(3, 16, 18, 4, 1),
        "stack": rect(6, 3, 12, 4, 1) + rect(4, 9, 16, 5, 1) + rect(2, 16, 20, 5, 1),
        "hamburger": rect(3, 5, 18, 2.5, 1) + rect(3, 11, 18, 2.5, 1) + rect(3, 17, 18, 2.5, 1),
        "image": rect(2, 4, 20, 16, 1, fill=False) + poly((4, 18), (10, 10), (14, 15), (16, 13), (20, 18)) + circle(16, 8, 2),
        "keyboard": rect(2, 6, 20, 12, 2, fill=False) + "".join(rect(5 + 3 * i, 9, 2, 2) for i in range(5)) + rect(7, 14, 10, 2),
        "keyboard_dark": rect(2, 6, 20, 12, 2, fill=False) + "".join(rect(5 + 3 * i, 9, 2, 2) for i in range(5)) + rect(7, 14, 10, 2),
        "linked": chain(), "union": chain(), "unlinked": chain(True), "unlink": chain(True), "unlink_red": chain(True),
        "lock": rect(5, 10, 14, 11, 2) + arc(12, 10, 4.5, 180, 360),
        "unlock": rect(5, 10, 14, 11, 2) + arc(12, 8, 4.5, 180, 330),
        "mapping": circle(5, 6, 2.5) + circle(5, 18, 2.5) + circle(19, 12, 2.5) + line((7, 6), (17, 12), (7, 18)),
        "outputmapping": rect(12, 4, 10, 8, 1, fill=False) + rect(12, 14, 10, 6, 1, fill=False) + circle(4, 12, 2.5) + line((6, 12), (12, 8)) + line((6, 12), (12, 17)),
        "media": rect(3, 4, 18, 16, 1, fill=False) + "".join(rect(5, 6 + 3.2 * i, 2, 1.8) + rect(17, 6 + 3.2 * i, 2, 1.8) for i in range(4)),
        "minus": line((5, 12), (19, 12), s=2.5), "plus": plus(),
        "new": '<path d="M6 2 H14 L19 7 V22 H6 Z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>' + plus(12, 14, 3.5, 2),
        "modifier": circle(12, 12, 3) + arc(12, 12, 8, 30, 150) + arc(12, 12, 8, 210, 330),
        "move_down": arrow("down", 12, 11, 14) + line((5, 21), (19, 21)),
        "move_up": arrow("up", 12, 13, 14) + line((5, 3), (19, 3)),
        "muted": poly((3, 9), (7, 9), (12, 4), (12, 20), (7, 15), (3, 15)) + cross(18, 12, 3, 2),
        "unmuted": poly((3, 9), (7, 9), (12, 4), (12, 20), (7, 15), (3, 15)) + arc(13, 12, 5, -50, 50) + arc(13, 12, 8.5, -50, 50),
        "volume": poly((3, 9), (7, 9), (12, 4), (12, 20), (7, 15), (3, 15)) + arc(13, 12, 5, -50, 50) + arc(13, 12, 8.5, -50, 50),
        "volume_muted": poly((3, 9), (7, 9), (12, 4), (12, 20), (7, 15), (3, 15)) + cross(18, 12, 3, 2),
        "network": circle(12, 4, 2.5) + circle(4, 20, 2.5) + circle(20, 20, 2.5) + line((12, 6), (12, 13), (4, 18)) + line((12, 13), (20, 18)),
        "output": rect(2, 3, 20, 14, 1, fill=False) + line((12, 17), (12, 21)) + line((7, 21), (17, 21)),
        "projector": rect(2, 8, 20, 10, 2, fill=False) + circle(8, 13, 3, fill=False) + line((15, 11), (19, 11)),
        "paste": rect(5, 4, 14, 18, 1, fill=False) + rect(9, 2, 6, 4, 1),
        "pin": poly((9, 3), (15, 3), (14, 10), (18, 14), (6, 14), (10, 10)) + line((12, 14), (12, 22)),
        "pinned": poly((9, 3), (15, 3), (14, 10), (18, 14), (6, 14), (10, 10)) + line((12, 14), (12, 22)) + line((3, 21), (21, 3), s=1.5),
        "question": circle(12, 12, 10, fill=False) + '<path d="M9 9.5 C9 5.5 15 5.5 15 9.5 C15 12 12 12 12 15" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/>' + circle(12, 18.5, 1.4),
        "reboot": arc(12, 13, 8, -60, 240, arrow=True) + line((12, 2), (12, 9)),
        "redo": arc(11, 14, 7, 180, 350, arrow=True) + line((4, 14), (4, 20)),
        "undo": arc(13, 14, 7, 360, 190, arrow=True) + line((20, 14), (20, 20)),
        "undo_history": arc(12, 12, 8, 200, 520, arrow=True) + line((12, 8), (12, 12), (15, 14)),
        "reload": arc(12, 12, 8, -40, 260, arrow=True), "reset": arc(12, 12, 8, 220, -80, arrow=True),
        "restore": rect(3, 8, 13, 13, 1, fill=False) + line((8, 8), (8, 3), (21, 3), (21, 16), (16, 16)),
        "search": magnifier(), "zoom_in": magnifier(plus(10, 10, 3, 2)), "zoom_out": magnifier(line((7, 10), (13, 10))),
        "zoom_fit": magnifier(rect(7, 7, 6, 6, 0, False, 1.5)),
        "vree": rect(2, 6, 20, 12, 2, fill=False) + rect(5, 9, 6, 6, 1) + circle(16, 12, 2),
        "surface": poly((2, 18), (8, 6), (22, 6), (16, 18)),
        "tool": line((5, 19), (14, 10), s=3) + circle(16.5, 7.5, 4, fill=False),
        "user": circle(12, 8, 4.5) + '<path d="M3 22 C3 14 21 14 21 22 Z" fill="C"/>',
        "view_grid": rect(3, 3, 8, 8, 0, False) + rect(13, 3, 8, 8, 0, False) + rect(3, 13, 8, 8, 0, False) + rect(13, 13, 8, 8, 0, False),
        "view_gridlines": rect(3, 3, 18, 18, 0, False) + line((9, 3), (9, 21), s=1) + line((15, 3), (15, 21), s=1) + line((3, 9), (21, 9), s=1) + line((3, 15), (21, 15), s=1),
        "view_list": line((4, 6), (20, 6)) + line((4, 12), (20, 12)) + line((4, 18), (20, 18)),
    }
    if b in table:
        return table[b]
    if b.startswith("placeholder_"):
        kind = b.split("_")[1]
        return shape({"audio": "thumbnail_audio", "image": "image", "video": "media"}[kind])
    raise KeyError(f"no shape for {name}")


def logo_svg():
    # A wordless mark: a slanted bar pair and a long underline, 166 x 24.
    body = (poly((2, 2), (22, 2), (8, 18), (22, 18), (22, 22), (2, 22), (16, 6), (2, 6))
            + poly((28, 2), (33, 2), (40, 16), (47, 2), (52, 2), (42, 22), (38, 22))
            + rect(60, 10, 104, 4, 2))
    return body


def backplane_svg():
    # Schematic back panel: chassis outline, power inlet, four display outputs, network and
    # audio connectors, drawn on a 480 x 120 canvas.
    parts = [rect(2, 2, 476, 116, 6, fill=False, s=3)]
    parts.append(rect(16, 36, 40, 48, 4, fill=False))            # power inlet
    parts.append(rect(26, 50, 6, 18) + rect(40, 50, 6, 18))
    for i in range(4):                                            # display outputs
        x = 96 + i * 64
        parts.append('<polygon points="%g,46 %g,46 %g,66 %g,74 %g,74" fill="none" stroke="C" stroke-width="2"/>'
                     % (x, x + 44, x + 44, x + 36, x))
    parts.append(rect(362, 40, 32, 28, 2, fill=False))            # network
    parts.append(rect(372, 62, 12, 6))
    for i in range(3):                                            # audio
        parts.append(circle(418 + i * 20, 54, 7, fill=False) + circle(418 + i * 20, 54, 2))
    return "".join(parts)


def svg(name):
    w, h = natural_size(name)
    colour = colour_of(name)
    opacity = ""
    if len(colour) == 9:  # #AARRGGBB
        opacity = f' opacity="{int(colour[1:3], 16) / 255:.2f}"'
        colour = "#" + colour[3:]
    if name == "zv_logo":
        body, view = logo_svg(), f"0 0 {w} {h}"
    elif name == "vree_backplane":
        body, view = backplane_svg(), f"0 0 {w} {h}"
    elif w != h:
        # Wide pictograms (placeholders) keep a square drawing centred; small arrows fill theirs.
        body = shape(name)
        if name.startswith("scroll_"):
            # The arrow fills its small canvas exactly.
            view = {"left": "3 3 16.2 18", "right": "4.8 3 16.2 18", "up": "3 3 18 16.2",
                    "down": "3 4.8 18 16.2"}[base_name(name).split("_")[1]]
            view += '" preserveAspectRatio="none'
        else:
            side = 24 * w / h
            view = f"{-(side - 24) / 2:g} 0 {side:g} 24"
    else:
        body, view = shape(name), "0 0 24 24"
    body = body.replace('"C"', f'"{colour}"')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="{view}">'
            f'<g{opacity}>{body}</g></svg>\n')


# --- raster images -----------------------------------------------------------------------------

def raster(size, inside, colour, samples=4):
    """RGBA rows of a picture whose coverage at (x, y) in 0..1 units is given by `inside`."""
    r, g, b = colour
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    if inside((x + (sx + 0.5) / samples) / size, (y + (sy + 0.5) / samples) / size):
                        hits += 1
            row += bytes((r, g, b, round(255 * hits / samples ** 2)))
        rows.append(bytes(row))
    return rows


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def point_in_polygon(x, y, pts):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def branch_image(name):
    grey = (0x83, 0x8B, 0x91)
    half = 0.06

    def vline(x, y):
        return abs(x - 0.5) < half

    def to_end(x, y):
        return (abs(x - 0.5) < half and y < 0.5 + half) or (abs(y - 0.5) < half and x > 0.5 - half)

    def to_more(x, y):
        return vline(x, y) or (abs(y - 0.5) < half and x > 0.5)

    def closed(x, y):
        return point_in_polygon(x, y, [(0.35, 0.25), (0.7, 0.5), (0.35, 0.75)])

    def opened(x, y):
        return point_in_polygon(x, y, [(0.25, 0.35), (0.75, 0.35), (0.5, 0.7)])

    test = {"vline": vline, "branch-end": to_end, "branch-more": to_more,
            "branch-closed": closed, "branch-open": opened}[name]
    colour = (0xFF, 0xFF, 0xFF) if name in ("branch-closed", "branch-open") else grey
    return png(16, 16, raster(16, test, colour))


def logo_rows(size):
    # The window icon: a blue rounded square carrying a white zig-zag mark.
    blue = (0x21, 0x85, 0xD0)
    mark = [(0.25, 0.25), (0.75, 0.25), (0.42, 0.65), (0.75, 0.65), (0.75, 0.77), (0.25, 0.77),
            (0.58, 0.37), (0.25, 0.37)]

    def tile(x, y):
        r = 0.18
        cx = min(max(x, r), 1 - r)
        cy = min(max(y, r), 1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

    back = raster(size, tile, blue)
    front = raster(size, lambda x, y: point_in_polygon(x, y, mark), (0xFF, 0xFF, 0xFF))
    rows = []
    for brow, frow in zip(back, front):
        out = bytearray()
        for i in range(0, len(brow), 4):
            fa = frow[i + 3] / 255
            ba = brow[i + 3] / 255
            a = fa + (1 - fa) * ba
            if a == 0:
                out += b"\0\0\0\0"
                continue
            px = [round((fa * frow[i + c] + (1 - fa) * ba * brow[i + c]) / a) for c in range(3)]
            out += bytes(px + [round(a * 255)])
        rows.append(bytes(out))
    return rows


def ico(sizes):
    """A Windows icon file with one 32-bit DIB image per size."""
    images = []
    for size in sizes:
        rows = logo_rows(size)
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        pixels = b"".join(bytes(v for i in range(0, len(row), 4) for v in (row[i + 2], row[i + 1], row[i], row[i + 3]))
                          for row in reversed(rows))
        mask_stride = ((size + 31) // 32) * 4
        mask = bytes(mask_stride * size)  # alpha decides; the AND mask stays clear
        images.append((size, header + pixels + mask))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for size, blob in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset + len(data))
        data += blob
    return out + entries + data


def main():
    os.makedirs(ICON_DIR, exist_ok=True)
    os.makedirs(IMG_DIR, exist_ok=True)
    if len(SVG_NAMES) != len(set(SVG_NAMES)):
        sys.exit("duplicate icon name")
    for name in SVG_NAMES:
        with open(os.path.join(ICON_DIR, name + ".svg"), "w") as f:
            f.write(svg(name))
    for name in PNG_NAMES:
        with open(os.path.join(ICON_DIR, name + ".png"), "wb") as f:
            f.write(branch_image(name))
    with open(os.path.join(IMG_DIR, "iconlogozv.ico"), "wb") as f:
        f.write(ico([16, 24, 32, 48, 64, 128]))
    print(f"{len(SVG_NAMES)} SVG, {len(PNG_NAMES)} PNG and the window icon written")


if __name__ == "__main__":
    main()
