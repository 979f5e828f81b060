#pragma once
// Strings inside bit streams: a 16-bit length in network order, then the characters. The
// writer keeps at most the given number of characters; the reader checks the length against
// the bits left before it takes anything.
#include <string>

namespace PeerKit
{
class BitStream;

class StringCompressor
{
public:
    static constexpr int kMaxCharacters = 4096;

    static StringCompressor* Instance();

    // Writes the first maxCharsToWrite characters of input (at most kMaxCharacters).
    void EncodeString(const char* input, int maxCharsToWrite, BitStream* output);
    void EncodeString(const std::string& input, int maxCharsToWrite, BitStream* output);
    // Reads one string; a string longer than maxCharsToWrite is read whole and cut. False, with
    // output unchanged and the stream where it was, when the stream ends inside the string.
    bool DecodeString(std::string& output, int maxCharsToWrite, BitStream* input);
    // Into a buffer of maxCharsToWrite bytes, NUL-terminated (so at most maxCharsToWrite - 1
    // characters).
    bool DecodeString(char* output, int maxCharsToWrite, BitStream* input);
};
} // namespace PeerKit
