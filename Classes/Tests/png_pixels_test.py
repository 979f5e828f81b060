#!/usr/bin/env python3
"""The screenshot reader gives back the pixels a PNG was written from: images of random pixels,
RGB and RGBA, of odd sizes, each row written with one of the five row filters (chosen at random,
and every filter in every image), the image data split over several chunks. Written here with
each filter's plain definition (the byte minus its predictor), so a fault in the reader's own
arithmetic shows as a wrong pixel; read with a step, the rows and pixels of that step. A data
stream cut short is refused. The probes' colour comparison agrees with its definition.
usage: png_pixels_test.py"""
import os
import random
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_pixels  # noqa: E402


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def predictor(kind, left, up, corner):
    if kind == 0:
        return 0
    if kind == 1:
        return left
    if kind == 2:
        return up
    if kind == 3:
        return (left + up) // 2
    p = left + up - corner
    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
    return left if pa <= pb and pa <= pc else up if pb <= pc else corner


def encode(width, height, channels, pixels, kinds, data_cut=0):
    """A PNG of the rows of pixels (lists of channel tuples), row y written with filter kinds[y]."""
    raw, previous = bytearray(), bytes(width * channels)
    for y in range(height):
        line = bytes(value for pixel in pixels[y] for value in pixel)
        raw.append(kinds[y])
        for i, value in enumerate(line):
            left = line[i - channels] if i >= channels else 0
            corner = previous[i - channels] if i >= channels else 0
            raw.append((value - predictor(kinds[y], left, previous[i], corner)) & 255)
        previous = line
    data = zlib.compress(bytes(raw[:len(raw) - data_cut]))
    thirds = [data[:len(data) // 3], data[len(data) // 3:2 * len(data) // 3], data[2 * len(data) // 3:]]
    colour = 6 if channels == 4 else 2
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0))
            + b"".join(chunk(b"IDAT", part) for part in thirds) + chunk(b"IEND", b""))


def sparse_reads(path, want, case):
    """The image read with every = 2, 3 and 7: every such row from the first, each with every such
    pixel from the first, as the whole image has them."""
    for every in (2, 3, 7):
        _, _, rows = png_pixels.read_png(path, every)
        if rows != [row[::every] for row in want[::every]]:
            fail("case %d: read with a step of %d, the rows are not rows[::%d], each [::%d]" % (case, every, every, every))


def probe_comparison(draw):
    """demo_servers.near, the probes' colour comparison, against its definition (every channel
    both colours have within the slack): channels at the slack's edges on both sides, colours of
    three and of other lengths."""
    import demo_servers
    for _ in range(3000):
        slack = draw.choice((0, 1, 2, 6, 12))
        want = tuple(draw.randint(0, 255) for _ in range(3))
        got = tuple(min(255, max(0, w + draw.choice((-slack - 1, -slack, 0, slack, slack + 1, draw.randint(-20, 20)))))
                    for w in want)
        for a, b in ((got, want), (got + (7,), want), (got[:2], want), (got, want[:2])):
            if demo_servers.near(a, b, slack) != all(abs(x - y) <= slack for x, y in zip(a, b)):
                fail("near(%s, %s, %d) is %s" % (a, b, slack, demo_servers.near(a, b, slack)))


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def main():
    draw = random.Random(20270102)
    path = os.path.join(os.environ.get("TMPDIR", "/tmp"), "png-pixels-test-%d.png" % os.getpid())
    try:
        for case in range(24):
            channels = 4 if case % 2 else 3
            width, height = draw.randint(1, 70), draw.randint(5, 40)
            # Bytes near 0 and 255 as often as any: the sums that wrap and those that carry.
            pixels = [[tuple(draw.choice((0, 1, 127, 128, 254, 255, draw.randint(0, 255))) for _ in range(channels))
                       for _ in range(width)] for _ in range(height)]
            kinds = [0, 1, 2, 3, 4] + [draw.randint(0, 4) for _ in range(height - 5)]
            draw.shuffle(kinds)
            with open(path, "wb") as f:
                f.write(encode(width, height, channels, pixels, kinds))
            got_width, got_height, rows = png_pixels.read_png(path)
            want = [[pixel[:3] for pixel in row] for row in pixels]
            if (got_width, got_height) != (width, height) or rows != want:
                wrong = next(((x, y) for y in range(height) for x in range(width) if rows[y][x] != want[y][x]), None)
                print("FAIL: case %d (%dx%d, %d channels, filters %s): pixel %s is %s, not %s"
                      % (case, width, height, channels, kinds, wrong, wrong and rows[wrong[1]][wrong[0]],
                         wrong and want[wrong[1]][wrong[0]]))
                sys.exit(1)
            sparse_reads(path, want, case)
        with open(path, "wb") as f:
            f.write(encode(9, 9, 3, [[(1, 2, 3)] * 9] * 9, [2] * 9, data_cut=5))
        try:
            png_pixels.read_png(path)
            print("FAIL: an image whose data ends before its last row was read")
            sys.exit(1)
        except png_pixels.PNGError:
            pass
    finally:
        if os.path.exists(path):
            os.remove(path)
    probe_comparison(draw)
    print("png_pixels: 24 images of every row filter read back as written, whole and with steps; a cut stream refused; the probes' comparison as defined")


main()
