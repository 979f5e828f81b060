"""Reading the app's screenshots: the pixels of an 8-bit RGB or RGBA, non-interlaced PNG."""
import itertools
import struct
import zlib


class PNGError(Exception):
    pass


def read_png(path, every=1):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA, non-interlaced PNG. With
    every above 1, only every every-th row from the first, each with every every-th pixel from the
    first (rows[::every], each row[::every]): a look at the whole image that does not pay for a
    million pixels' tuples."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise PNGError("%s is not a PNG file" % path)
    at, idat, header = 8, b"", None
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    if header is None:
        raise PNGError("%s has no header" % path)
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise PNGError("%s: unexpected PNG form (depth %d, colour type %d, interlace %d)" % (path, depth, colour, interlace))
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    if len(raw) < height * (stride + 1):
        raise PNGError("%s: the image data ends before its last row" % path)
    rows, previous, step = [], bytes(stride), channels * every
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)]
        if kind == 2:
            line = _add_bytes(line, previous)
        elif kind != 0:
            line = _unfilter(kind, line, previous, channels)
        if y % every == 0:
            # Each pixel's (r, g, b), the alpha of an RGBA image left out.
            rows.append(list(zip(line[0::step], line[1::step], line[2::step])))
        previous = line
    return width, height, rows


# Bytewise sums modulo 256 of two rows at once, as whole numbers: the low seven bits of each byte
# are added without a carry into the next byte, and each byte's top bit is the exclusive or of the
# two top bits and that sum's carry into it.
_LOW, _HIGH = {}, {}


def _add_bytes(a, b):
    """The bytes a[i] + b[i] modulo 256 (the Up filter's row: the row above added to each byte)."""
    n = len(a)
    if n not in _LOW:
        _LOW[n] = int.from_bytes(b"\x7f" * n, "big")
        _HIGH[n] = int.from_bytes(b"\x80" * n, "big")
    x, y = int.from_bytes(a, "big"), int.from_bytes(b, "big")
    total = ((x & _LOW[n]) + (y & _LOW[n])) ^ ((x ^ y) & _HIGH[n])
    return total.to_bytes(n, "big")


def _unfilter(kind, line, previous, channels):
    """A row of the Sub, Average or Paeth filter. Each byte depends on the one a pixel before it, so
    each channel is undone on its own as a run through the row: the row's bytes of that channel,
    the previous row's above them, and the result so far. An RGBA image's alpha bytes, which no
    channel's predictor reads and no caller gets, are left as zero: a quarter of the work."""
    if kind not in (1, 3, 4):
        raise PNGError("unknown PNG row filter %d" % kind)
    out = bytearray(len(line))
    for channel in range(3):
        raw, above = line[channel::channels], previous[channel::channels]
        if kind == 1:
            # The left neighbour's sum, byte by byte: a running sum modulo 256.
            out[channel::channels] = bytes(itertools.accumulate(raw, lambda left, x: (left + x) & 255))
            continue
        done, left, corner = bytearray(len(raw)), 0, 0
        if kind == 3:
            for i, (x, up) in enumerate(zip(raw, above)):
                left = done[i] = (x + ((left + up) >> 1)) & 255
        else:
            for i, (x, up) in enumerate(zip(raw, above)):
                # The Paeth predictor: of left, up and corner the one nearest left + up - corner,
                # ties to left, then up.
                pa, pb = up - corner, left - corner
                pc = pa + pb
                pa, pb, pc = -pa if pa < 0 else pa, -pb if pb < 0 else pb, -pc if pc < 0 else pc
                if pa <= pb and pa <= pc:
                    left = done[i] = (x + left) & 255
                elif pb <= pc:
                    left = done[i] = (x + up) & 255
                else:
                    left = done[i] = (x + corner) & 255
                corner = up
        out[channel::channels] = done
    return bytes(out)
