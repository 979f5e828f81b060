#pragma once
// ASTC LDR blocks into 32-bit RGBA pixels through the packaged ASTC codec. Each thread keeps
// one decompress-only context per block size (a context is never used by two threads at once);
// the first decode of the process checks, once, that the codec runs on this processor.
#include <cstddef>
#include <cstdint>

class ASTCCodec
{
public:
    // True when the codec can decode here; the check runs once, under a lock, and every later
    // call only reads its result.
    static bool EnsureInitialized();
};

// The bytes of width x height pixels in square blocks of blockSize (4, 5, 6, 8, 10 or 12).
size_t CalculateASTCBlockBytes(int width, int height, int blockSize);
// Decodes the blocks in linear LDR and writes min(destHeight, height) rows of min(destWidth,
// width) pixels, rows destWidth pixels apart. False, with the destination untouched, for a bad
// block size, short data or a codec failure.
bool DecompressASTC(const uint8_t* source, size_t sourceSize, int width, int height, int blockSize, int destWidth,
                    int destHeight, uint8_t* destination);

// The codec's failure report: one console line; the caller carries on.
void astc_codec_internal_error(const char* file, int line);
