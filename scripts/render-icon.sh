#!/usr/bin/env bash
# Renders resources/torvane.svg into the icons the builds use, which are committed so that a build needs no renderer:
#   resources/torvane.png                 32 x 32, 8-bit palette with transparency (the classic 256-colour picture)
#   resources/icons/torvane-N.png         N x N, 32-bit RGBA, for N in TORVANE_ICON_SIZES (resources/values.env:
#                                         desktop icon theme sizes, the window icons, the web page and manifest)
#   resources/icons/torvane-maskable-512.png  the picture inside the safe circle on the window's background,
#                                         for launchers that cut icons into their own shape
#   resources/torvane.ico                 the 32 x 32 256-colour picture first, then TORVANE_ICO_ICON_SIZES in
#                                         32-bit colour with alpha and 256 px as PNG (Windows at any scaling)
# Run it again after changing the SVG, and commit all of them together.
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/common.sh
install_missing librsvg2-bin imagemagick python3

# Debian's ImageMagick by its full path: a different program called convert may come earlier on PATH.
imagemagick=/usr/bin/convert
"$imagemagick" -version | grep -q ImageMagick || {
    echo "$imagemagick is not ImageMagick" >&2
    exit 1
}

svg=resources/torvane.svg
work=$(mktemp -d)
on_exit "rm -rf '$work'"

# Each size is drawn from the SVG itself rather than shrunk from a larger picture, so its edges stay sharp.
# No dithering: at this size it only adds speckles. 255 colours keep one palette slot free for the ICO's black.
rsvg-convert --width 32 --height 32 --output "$work/rgba-32.png" "$svg"
"$imagemagick" "$work/rgba-32.png" +dither -colors 255 -type PaletteAlpha -strip \
    -define png:bit-depth=8 "$work/palette-32.png"
cp "$work/palette-32.png" resources/torvane.png

mkdir -p resources/icons
for size in $TORVANE_ICON_SIZES; do
    rsvg-convert --width "$size" --height "$size" --output "$work/rgba-$size.png" "$svg"
    "$imagemagick" "$work/rgba-$size.png" -strip -define png:color-type=6 -define png:bit-depth=8 \
        "resources/icons/torvane-$size.png"
    "$imagemagick" "resources/icons/torvane-$size.png" -depth 8 "BGRA:$work/bgra-$size"
done

# A maskable icon keeps what matters inside the centre circle of 80 % of its width; the rest is background.
rsvg-convert --width 300 --height 300 --output "$work/rgba-300.png" "$svg"
"$imagemagick" -size 512x512 xc:'rgb(192,192,255)' "$work/rgba-300.png" -gravity center -composite \
    -strip -define png:color-type=2 -define png:bit-depth=8 resources/icons/torvane-maskable-512.png

ico_images=()
for size in $TORVANE_ICO_ICON_SIZES; do ico_images+=("$work/bgra-$size"); done
python3 - resources/torvane.ico "$work/palette-32.png" "${ico_images[@]}" resources/icons/torvane-256.png <<'PYTHON'
"""Writes an ICO from an 8-bit palette PNG, raw BGRA pictures (bgra-N, N x N) and a 256 px PNG.

The palette image is 8 bits per pixel with a 256-colour palette.
An 8-bit icon has no alpha channel, only the 1-bit AND mask: pixels at least half opaque show, the rest are
transparent. Windows draws an icon by AND-ing the mask onto the screen and then XOR-ing the colour, so each
transparent pixel must take a black palette entry, or it would tint what lies behind it."""
import struct
import sys
import zlib


def read_palette_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    at, chunks, idat = 8, {}, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at : at + 8])
        body = data[at + 8 : at + 8 + length]
        at += 12 + length
        if kind == b"IDAT":
            idat += body
        else:
            chunks[kind] = body
    width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    if (depth, colour_type, interlace) != (8, 3, 0):
        sys.exit(f"{path}: wanted an 8-bit, non-interlaced palette PNG")
    plte = chunks[b"PLTE"]
    colours = [tuple(plte[i : i + 3]) for i in range(0, len(plte), 3)]
    alphas = list(chunks.get(b"tRNS", b"")) + [255] * (len(colours) - len(chunks.get(b"tRNS", b"")))

    raw, rows, prior = zlib.decompress(idat), [], bytearray(width)
    for y in range(height):
        start = y * (width + 1)
        kind, row = raw[start], bytearray(raw[start + 1 : start + 1 + width])
        for x in range(width):
            left = row[x - 1] if x else 0
            up, up_left = prior[x], prior[x - 1] if x else 0
            if kind == 1:
                row[x] = (row[x] + left) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + up) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - up_left
                pa, pb, pc = abs(guess - left), abs(guess - up), abs(guess - up_left)
                nearest = left if pa <= pb and pa <= pc else up if pb <= pc else up_left
                row[x] = (row[x] + nearest) & 0xFF
            elif kind != 0:
                sys.exit(f"{path}: unknown PNG filter {kind}")
        rows.append(bytes(row))
        prior = row
    return width, height, colours, alphas, rows


def padded(row):
    return row + b"\0" * (-len(row) % 4)


def icon_image(width, height, colours, alphas, rows):
    """One BITMAPINFOHEADER image: header, palette, colour rows and mask rows, both bottom row first."""
    colours = list(colours)
    if (0, 0, 0) not in colours:
        colours.append((0, 0, 0))
    if len(colours) > 256:
        sys.exit("more than 256 colours")
    black = colours.index((0, 0, 0))
    shown = [[alphas[index] >= 128 for index in row] for row in rows]

    xor, mask = b"", b""
    for row, visible in zip(reversed(rows), reversed(shown)):
        xor += padded(bytes(index if on else black for index, on in zip(row, visible)))
        bits = bytearray((width + 7) // 8)
        for x, on in enumerate(visible):
            if not on:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += padded(bytes(bits))

    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 8, 0, len(xor) + len(mask), 0, 0, 256, 0)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in colours) + b"\0" * 4 * (256 - len(colours))
    return header + palette + xor + mask


def alpha_image(size, bgra):
    """One 32-bit image: colour rows with alpha, then the 1-bit mask that pre-XP systems draw with."""
    stride = size * 4
    rows = [bgra[y * stride : (y + 1) * stride] for y in range(size)]
    mask = b""
    for row in reversed(rows):
        bits = bytearray((size + 7) // 8)
        for x in range(size):
            if row[x * 4 + 3] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += padded(bytes(bits))
    xor = b"".join(reversed(rows))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + mask


out_path, palette_path, *bgra_paths, png_path = sys.argv[1:]
width, height, colours, alphas, rows = read_palette_png(palette_path)
images = [(width, height, 8, icon_image(width, height, colours, alphas, rows))]
for path in bgra_paths:
    size = int(path.rsplit("-", 1)[1])
    bgra = open(path, "rb").read()
    if len(bgra) != size * size * 4:
        sys.exit(f"{path}: not {size} x {size} BGRA")
    images.append((size, size, 32, alpha_image(size, bgra)))
# Windows Vista and later read a 256 px image stored as PNG as it is.
images.append((256, 256, 32, open(png_path, "rb").read()))

directory = struct.pack("<HHH", 0, 1, len(images))
offset = len(directory) + 16 * len(images)
entries = b""
for width, height, depth, image in images:
    # Width and height are single bytes, 0 standing for 256; the colour count is 0 for 256 colours and more.
    entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, depth, len(image), offset)
    offset += len(image)
with open(out_path, "wb") as out:
    out.write(directory + entries + b"".join(image for _, _, _, image in images))
PYTHON

echo "Wrote resources/torvane.png, resources/torvane.ico and resources/icons/"
