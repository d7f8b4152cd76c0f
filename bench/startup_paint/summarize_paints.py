#!/usr/bin/env python3
"""Reads the paint logs of run_startup_paint.sh and prints the medians and the ratios.

summarize_paints.py <screen WxH> <folder with floor_N.log and app_N.log>

A log holds "<ns> start", "<ns> paint <drawable> <W>x<H>", "<ns> mark <name>" and
"<ns> rss <name> <kB>" lines (paint_stamp and paint_marks.h). Definitions:
- splash first paint: the first paint after the start;
- splash final paint: the first full-screen paint on the last drawable that got a
  full-screen paint before "Proceed" (a splash that re-makes its window paints again there);
- splash windows: the drawables that got full-screen paints before "Proceed"; intro
  windows: those that got 420x420 paints after it;
- a screen change: from the mark before the click to the last paint of the burst (paints
  less than 40 ms apart) that begins with the first paint of nearly the screen's width;
- the exam's first paint: the first paint of (nearly) the screen's width after the click;
  its final paint: the first full-screen paint after the click;
- "Proceed" to the intro: its first 420x420 paint; to the login page: the first wider paint
  after that.
"""
import glob
import os
import statistics
import sys

BURST_GAP_NS = 40_000_000


def read_log(path):
    paints, marks, rss, start = [], {}, {}, None
    with open(path) as log:
        for line in log:
            parts = line.split()
            if len(parts) < 2:
                continue
            ns = int(parts[0])
            if parts[1] == "start" and start is None:
                start = ns
            elif parts[1] == "paint" and len(parts) == 4:
                w, h = (int(x) for x in parts[3].split("x"))
                paints.append((ns, int(parts[2]), w, h))
            elif parts[1] == "mark":
                marks.setdefault(parts[2], ns)
            elif parts[1] == "rss":
                rss[parts[2]] = int(parts[3])
    return start, paints, marks, rss


def ms(ns):
    return ns / 1e6


def burst_end(paints, after, width):
    """The last paint of the burst that begins with the first paint of nearly `width` (a
    whole page) after `after`."""
    following = [p for p in paints if p[0] > after]
    while following and following[0][2] < 0.9 * width:
        following.pop(0)
    if not following:
        return None
    end = following[0][0]
    for p in following[1:]:
        if p[0] - end > BURST_GAP_NS:
            break
        end = p[0]
    return end


def full_screen(p, size):
    return (p[2], p[3]) == size


def splash_figures(start, paints, marks, size):
    before = marks.get("proceed", marks.get("change"))
    early = [p for p in paints if before is None or p[0] < before]
    if not early:
        return {}
    full = [p for p in early if full_screen(p, size)]
    figures = {"splash_first_paint": ms(early[0][0] - start)}
    if full:
        last_drawable = full[-1][1]
        final = next(p for p in full if p[1] == last_drawable)
        figures["splash_final_paint"] = ms(final[0] - start)
        figures["splash_windows"] = len({p[1] for p in full})
    return figures


def app_figures(path, size):
    start, paints, marks, rss = read_log(path)
    if start is None or "end" not in marks:
        return None
    f = splash_figures(start, paints, marks, size)
    proceed = marks["proceed"]
    intro = next((p for p in paints if p[0] > proceed and (p[2], p[3]) == (420, 420)), None)
    if intro:
        f["proceed_to_intro_paint"] = ms(intro[0] - proceed)
        f["intro_windows"] = len({p[1] for p in paints if p[0] > proceed and (p[2], p[3]) == (420, 420)})
        login = next((p for p in paints if p[0] > intro[0] and p[2] > 420), None)
        if login:
            f["proceed_to_login_paint"] = ms(login[0] - proceed)
    sim = marks["simulation"]
    first = next((p for p in paints if p[0] > sim and p[2] >= 0.9 * size[0]), None)
    final = next((p for p in paints if p[0] > sim and full_screen(p, size)), None)
    if first:
        f["exam_first_paint"] = ms(first[0] - sim)
    if final:
        f["exam_final_paint"] = ms(final[0] - sim)
    for name in ("results", "score_details", "my_progress"):
        end = burst_end(paints, marks[name], size[0])
        if end:
            f[name + "_paint"] = ms(end - marks[name])
    for name, kb in rss.items():
        f["rss_" + name] = kb / 1024
    return f


def floor_figures(path, size):
    start, paints, marks, rss = read_log(path)
    if start is None or "end" not in marks:
        return None
    f = splash_figures(start, paints, marks, size)
    changes = []
    for name in ("change", "change_again"):
        end = burst_end(paints, marks[name], size[0])
        if end:
            changes.append(ms(end - marks[name]))
    if changes:
        f["screen_change_paint"] = min(changes)
    f["rss_floor"] = rss.get("floor", 0) / 1024
    return f


def medians(runs):
    keys = sorted({k for r in runs for k in r})
    return {k: statistics.median([r[k] for r in runs if k in r]) for k in keys}


def main():
    size = tuple(int(x) for x in sys.argv[1].split("x"))
    folder = sys.argv[2]
    apps, floors = [], []
    for path in sorted(glob.glob(os.path.join(folder, "app_*.log"))):
        if (f := app_figures(path, size)) is not None:
            apps.append(f)
    for path in sorted(glob.glob(os.path.join(folder, "floor_*.log"))):
        if (f := floor_figures(path, size)) is not None:
            floors.append(f)
    print(f"runs: {len(apps)} app, {len(floors)} floor")
    if not apps or not floors:
        return 1
    a, fl = medians(apps), medians(floors)
    for k, v in fl.items():
        unit = "MiB" if k.startswith("rss") else ("count" if k.endswith("_windows") else "ms")
        print(f"floor_{k}: {v:.1f} {unit}")
    for k, v in a.items():
        unit = "MiB" if k.startswith("rss") else ("count" if k.endswith("_windows") else "ms")
        print(f"app_{k}: {v:.1f} {unit}")
    change = fl.get("screen_change_paint")
    ratios = [
        ("splash_first_paint", a.get("splash_first_paint"), fl.get("splash_first_paint")),
        ("splash_final_paint", a.get("splash_final_paint"), fl.get("splash_final_paint")),
        ("exam_first_paint", a.get("exam_first_paint"), change),
        ("exam_final_paint", a.get("exam_final_paint"), change),
        ("results_paint", a.get("results_paint"), change),
        ("score_details_paint", a.get("score_details_paint"), change),
        ("my_progress_paint", a.get("my_progress_paint"), change),
        ("rss_login", a.get("rss_login"), fl.get("rss_floor")),
        ("rss_exam", a.get("rss_exam"), fl.get("rss_floor")),
        ("rss_my_progress", a.get("rss_my_progress"), fl.get("rss_floor")),
    ]
    for name, value, floor in ratios:
        if value is not None and floor:
            print(f"ratio_{name}: {value / floor:.2f} x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
