#!/usr/bin/env python3
"""The app on the camera QR sample: the first camera plays an image folder holding one QR code
of "orvane-qr-test" (drawn by libqrencode), the sample's script reads every new camera frame
through the camera texture as ARGB32 and hands it to the QR decode entry, and the code it reads
is logged once. Run with the OpenGL ES device (frames become textures) and with the null device
(no textures; the CPU reads still work).
usage: app_camera_qr.py APP DATA_DIR"""
import atexit
import ctypes
import os
import shutil
import struct
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
TIMEOUT = demo_servers.hang_guard()
TEXT = "orvane-qr-test"
EXPECTED = "SampleCameraScanner: decoded %d bytes: %s" % (len(TEXT), TEXT)
STATE = demo_servers.own_state("orvane-camera-qr-state-")
FOLDER = tempfile.mkdtemp(prefix="orvane-camera-qr-")
atexit.register(shutil.rmtree, FOLDER, True)


class QRcode(ctypes.Structure):
    _fields_ = [("version", ctypes.c_int), ("width", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte))]


def qr_modules(text):
    """The code's modules (True for dark), row by row, from libqrencode."""
    lib = ctypes.CDLL("libqrencode.so.4")
    lib.QRcode_encodeString8bit.restype = ctypes.POINTER(QRcode)
    lib.QRcode_encodeString8bit.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.c_int]
    lib.QRcode_free.argtypes = [ctypes.POINTER(QRcode)]
    code = lib.QRcode_encodeString8bit(text.encode(), 0, 1)  # any version, level M
    if not code:
        fail("libqrencode could not encode the text")
    width = code.contents.width
    rows = [[bool(code.contents.data[y * width + x] & 1) for x in range(width)] for y in range(width)]
    lib.QRcode_free(code)
    return rows


def write_png(path, rows, scale=6, quiet=4):
    """The modules as an 8-bit grey PNG, `scale` pixels a module, with the quiet zone."""
    size = (len(rows) + 2 * quiet) * scale
    lines = []
    for y in range(size):
        my = y // scale - quiet
        line = bytearray(b"\x00")  # filter: none
        for x in range(size):
            mx = x // scale - quiet
            dark = 0 <= my < len(rows) and 0 <= mx < len(rows) and rows[my][mx]
            line.append(0 if dark else 255)
        lines.append(bytes(line))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 0, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(b"".join(lines))))
        out.write(chunk(b"IEND", b""))


write_png(os.path.join(FOLDER, "code.png"), qr_modules(TEXT))
for gfx in ([], ["--gfx", "null"]):
    proc = demo_servers.run_app("the app's camera run (%s)" % (" ".join(gfx) or "--gfx gles"),
                                [APP, "--data", DATA, "--camera", FOLDER, "--frames", "30"] + gfx, TIMEOUT)
    name = " ".join(gfx) or "--gfx gles"
    if proc.returncode != 0:
        fail("%s: the app exited %d; output:\n%s" % (name, proc.returncode, proc.stdout))
    lines = proc.stdout.splitlines()
    decoded = [line for line in lines if line.startswith("SampleCameraScanner:")]
    if decoded != [EXPECTED]:
        fail("%s: the scanner logged %s; output:\n%s" % (name, decoded, proc.stdout))
    if "Camera folder %s: playing 1 image" % FOLDER not in lines:
        fail("%s: the camera did not play the folder; output:\n%s" % (name, proc.stdout))
print("app camera QR: passed")
