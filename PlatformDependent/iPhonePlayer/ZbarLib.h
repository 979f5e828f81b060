#pragma once
// The QR decode entry the QR-code login calls once per camera frame: the frame's raw 32-bit
// pixels in, the first QR symbol's bytes out. Main thread only (one shared scanner, no lock).
#include <cstdint>

enum : int32_t
{
    kDecodeOutSize = 1024, // bytes the caller's output buffer holds
    kDecodeBadImage = 1,   // no image description (also: sizes that do not fit the buffer)
    kDecodeConvertFailed = 2,
    kDecodeScannerSetup = 3, // the scanner refused its QR-only setting
    kDecodeNothingFound = 4,
    kDecodeScanError = 5, // also: a text longer than the output buffer
    kDecodeNoSymbol = 6,
};

// Returns the number of bytes copied into `out` (at most 1024, no terminating zero), or a
// failure code 1 to 6 with `out` untouched. Codes and short texts share the range 1 to 6:
// callers clear `out` first and look at its first bytes.
extern "C" int32_t Decode(int32_t width, int32_t height, const uint8_t* pixels, int32_t size, uint8_t* out);

// Tests only: how many scanners were created, and a fresh start without one.
int DecodeScannerCreationsForTests();
void ResetDecodeScannerForTests();
