"""Reading the app's screenshots: the pixels of an 8-bit RGB or RGBA, non-interlaced PNG."""
import struct
import zlib


class PNGError(Exception):
    pass


def read_png(path):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA, non-interlaced PNG."""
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
    rows, previous = [], bytes(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)]
        if kind == 2:
            line = _add_bytes(line, previous)
        elif kind != 0:
            line = _unfilter(kind, bytearray(line), previous, channels)
        # Each pixel's (r, g, b), the alpha of an RGBA image left out.
        rows.append(list(zip(line[0::channels], line[1::channels], line[2::channels])))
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
    """A row of the Sub, Average or Paeth filter, byte by byte: each byte depends on the one before it."""
    for i in range(len(line)):
        left = line[i - channels] if i >= channels else 0
        up = previous[i]
        corner = previous[i - channels] if i >= channels else 0
        if kind == 1:
            line[i] = (line[i] + left) & 255
        elif kind == 3:
            line[i] = (line[i] + (left + up) // 2) & 255
        elif kind == 4:
            p = left + up - corner
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
            line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        else:
            raise PNGError("unknown PNG row filter %d" % kind)
    return bytes(line)
