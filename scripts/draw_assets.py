#!/usr/bin/python3
"""Draws the QUELVO PRO image assets into assets/.

Run with Debian's own interpreter, which has python3-pil:
    /usr/bin/python3 scripts/draw_assets.py [output folder]

Everything is drawn here from circles, lines and text; shapes are drawn at four times the
final size and reduced with a Lanczos filter, which gives clean anti-aliased edges.
"""

import math
import random
import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFilter, ImageFont

NAVY = (11, 16, 32)  # #0b1020
GREEN = (46, 125, 50)  # #2e7d32
LIGHT_GREEN = (102, 187, 106)
WHITE = (255, 255, 255)
SS = 4  # supersampling factor

FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def font(size):
    try:
        return ImageFont.truetype(FONT_BOLD, size)
    except OSError:
        print(f"[WARN] {FONT_BOLD} not found: using Pillow's built-in font", file=sys.stderr)
        return ImageFont.load_default()


def circle(draw, cx, cy, r, fill=None, outline=None, width=1):
    draw.ellipse((cx - r, cy - r, cx + r, cy + r), fill=fill, outline=outline, width=width)


def tick(draw, cx, cy, size, width, fill):
    """A check mark centred on (cx, cy), `size` wide, with rounded ends and joint."""
    points = [(-0.42, 0.02), (-0.14, 0.30), (0.42, -0.26)]
    xy = [(cx + px * size, cy + py * size) for px, py in points]
    draw.line(xy, fill=fill, width=width, joint="curve")
    for x, y in (xy[0], xy[-1]):
        circle(draw, x, y, width / 2, fill=fill)


def text_centered(draw, cx, cy, text, fnt, fill):
    draw.text((cx, cy), text, font=fnt, fill=fill, anchor="mm")


def arc_text(image, cx, cy, radius, text, fnt, fill, start_deg, spread_deg):
    """Writes `text` along the top of a circle, letters upright towards the outside."""
    step = spread_deg / max(len(text) - 1, 1)
    for i, ch in enumerate(text):
        if ch == " ":
            continue
        angle = math.radians(start_deg + i * step)  # measured clockwise from straight up
        x = cx + radius * math.sin(angle)
        y = cy - radius * math.cos(angle)
        size = int(fnt.size * 1.6)
        glyph = Image.new("RGBA", (size, size), (0, 0, 0, 0))
        ImageDraw.Draw(glyph).text((size / 2, size / 2), ch, font=fnt, fill=fill, anchor="mm")
        glyph = glyph.rotate(-math.degrees(angle), resample=Image.Resampling.BICUBIC)
        image.alpha_composite(glyph, (int(x - size / 2), int(y - size / 2)))


def reduce(image, size):
    return image.resize((size, size), Image.Resampling.LANCZOS)


def draw_logo(size=512):
    """The full emblem: a white-edged green ring carrying the name, a navy disc with "QP"
    and a white tick. Corners are fully transparent."""
    s = size * SS
    image = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    c = s / 2
    r = s * 0.484
    circle(draw, c, c, r, fill=WHITE)
    circle(draw, c, c, r * 0.965, fill=GREEN)
    circle(draw, c, c, r * 0.77, fill=WHITE)
    circle(draw, c, c, r * 0.75, fill=NAVY)
    circle(draw, c, c, r * 0.69, outline=GREEN, width=int(s * 0.006))
    arc_text(image, c, c, r * 0.868, "QUELVO PRO", font(int(s * 0.062)), WHITE, -62, 124)
    # Two small stars close the ring at the bottom.
    for side in (-1, 1):
        angle = math.radians(180 + side * 42)
        star(draw, c + r * 0.868 * math.sin(angle), c - r * 0.868 * math.cos(angle),
             s * 0.022, WHITE)
    text_centered(draw, c, c - r * 0.16, "QP", font(int(s * 0.25)), WHITE)
    tick(draw, c, c + r * 0.36, r * 0.52, int(s * 0.042), WHITE)
    return reduce(image, size)


def draw_icon(size):
    """The simplified emblem for icons: ring, navy disc and a white tick (no lettering, which
    would not read at 16 px)."""
    s = max(size, 64) * SS
    image = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    c = s / 2
    r = s * 0.49
    circle(draw, c, c, r, fill=WHITE)
    circle(draw, c, c, r * 0.93, fill=GREEN)
    circle(draw, c, c, r * 0.72, fill=NAVY)
    tick(draw, c, c + r * 0.03, r * 0.95, int(r * 0.2), WHITE)
    return reduce(image, size)


def star(draw, cx, cy, r, fill):
    """A four-pointed sparkle."""
    points = []
    for i in range(8):
        angle = math.pi / 4 * i
        radius = r if i % 2 == 0 else r * 0.32
        points.append((cx + radius * math.sin(angle), cy - radius * math.cos(angle)))
    draw.polygon(points, fill=fill)


def draw_backdrop(width=1920, height=1080):
    """A calm navy-to-teal diagonal gradient with faint outlined shapes."""
    rng = random.Random(2026)
    top = (20, 32, 62)
    bottom = (24, 92, 102)
    # Gradient computed at a small size and enlarged: smooth, and cheap to make.
    small = Image.new("RGB", (192, 108))
    px = small.load()
    for y in range(108):
        for x in range(192):
            t = min(1.0, max(0.0, 0.62 * x / 191 + 0.38 * y / 107))
            t = t * t * (3 - 2 * t)
            px[x, y] = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
    image = small.resize((width, height), Image.Resampling.BICUBIC).convert("RGBA")

    shapes = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    draw = ImageDraw.Draw(shapes)
    for _ in range(9):  # large soft rings
        cx, cy = rng.uniform(0, width), rng.uniform(0, height)
        r = rng.uniform(120, 420)
        circle(draw, cx, cy, r, outline=(255, 255, 255, rng.randint(10, 18)),
               width=rng.randint(2, 5))
    for _ in range(7):  # hexagon outlines
        cx, cy = rng.uniform(0, width), rng.uniform(0, height)
        r = rng.uniform(60, 200)
        turn = rng.uniform(0, math.pi / 3)
        hexagon = [(cx + r * math.cos(turn + k * math.pi / 3),
                    cy + r * math.sin(turn + k * math.pi / 3)) for k in range(7)]
        draw.line(hexagon, fill=(160, 230, 220, rng.randint(12, 20)), width=3)
    for _ in range(5):  # filled discs, very faint
        cx, cy = rng.uniform(0, width), rng.uniform(0, height)
        circle(draw, cx, cy, rng.uniform(80, 260), fill=(255, 255, 255, rng.randint(4, 7)))
    # Dot grid in the top-right corner.
    for gy in range(8):
        for gx in range(12):
            circle(draw, width - 80 - gx * 34, 70 + gy * 34, 3, fill=(255, 255, 255, 22))
    shapes = shapes.filter(ImageFilter.GaussianBlur(1.2))
    image.alpha_composite(shapes)
    return image.convert("RGB")


def draw_thank_you(width=300, height=120, frames=24):
    """ "Thank you!" with letters rising in a travelling wave and sparkles twinkling around
    them, on the goodbye screen's navy."""
    text = "Thank you!"
    fnt = font(40 * SS)
    rng = random.Random(7)
    # Sparkles keep to the bands above and below the words, so they never cover a letter.
    sparkles = [(rng.uniform(12, width - 12),
                 rng.choice([rng.uniform(9, 27), rng.uniform(height - 27, height - 9)]),
                 rng.uniform(0, 1), rng.choice([WHITE, LIGHT_GREEN, (255, 214, 102),
                                                (128, 222, 234)]))
                for _ in range(16)]
    probe = ImageDraw.Draw(Image.new("RGB", (1, 1)))
    advances = [probe.textlength(ch, font=fnt) for ch in text]
    x0 = (width * SS - sum(advances)) / 2
    result = []
    for f in range(frames):
        phase = 2 * math.pi * f / frames
        image = Image.new("RGB", (width * SS, height * SS), NAVY)
        draw = ImageDraw.Draw(image)
        for sx, sy, offset, colour in sparkles:
            glow = math.sin(2 * math.pi * (f / frames + offset))
            if glow <= 0:
                continue
            r = (2 + 6 * glow) * SS
            mix = tuple(round(n + (c - n) * math.sqrt(glow)) for n, c in zip(NAVY, colour))
            star(draw, sx * SS, sy * SS, r, mix)
        x = x0
        for i, ch in enumerate(text):
            lift = math.sin(phase - i * 0.6)
            y = height * SS / 2 - lift * 7 * SS
            shade = 0.5 + 0.5 * lift  # raised letters turn from white to green
            colour = tuple(round(w + (g - w) * shade * 0.55) for w, g in zip(WHITE, LIGHT_GREEN))
            draw.text((x, y), ch, font=fnt, fill=colour, anchor="lm")
            x += advances[i]
        result.append(image.resize((width, height), Image.Resampling.LANCZOS))
    # One shared palette keeps the colours steady from frame to frame.
    palette = result[0].quantize(colors=48, method=Image.Quantize.MEDIANCUT)
    return [frame.quantize(palette=palette, dither=Image.Dither.NONE) for frame in result]


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "assets"
    out.mkdir(parents=True, exist_ok=True)

    logo = draw_logo()
    for name in ("quelvo_logo.png", "logo.png"):
        logo.save(out / name, optimize=True)

    icon_sizes = [16, 24, 32, 48, 64, 128, 256]
    icons = [draw_icon(n) for n in icon_sizes]
    icons[-1].save(out / "quelvoproiconultra.png", optimize=True)
    icons[-1].save(out / "quelvo_pro_icon.ico", sizes=[(n, n) for n in icon_sizes],
                   append_images=icons[:-1])

    draw_backdrop().save(out / "exam_bg.jpg", quality=85, optimize=True, progressive=False)

    frames = draw_thank_you()
    frames[0].save(out / "thank_you.gif", save_all=True, append_images=frames[1:], duration=60,
                   loop=0, optimize=False)

    for name in ("quelvo_logo.png", "logo.png", "quelvo_pro_icon.ico", "quelvoproiconultra.png",
                 "exam_bg.jpg", "thank_you.gif"):
        print(f"[INFO] Wrote {out / name} ({(out / name).stat().st_size} bytes)")


if __name__ == "__main__":
    main()
