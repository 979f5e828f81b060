/*
 * Packs strings into a BitStream as a 16-bit count followed by the raw characters, and unpacks
 * them again. The pointer and buffer overloads wrap the std::string ones, so clipping and length
 * checking each live in one place. The class holds no data, so one shared instance serves all
 * callers.
 */
#include "Platform/Transport/StringCompressor.h"

#include "Platform/Transport/BitStream.h"

#include <cstring>

namespace PeerKit
{
StringCompressor* StringCompressor::Instance()
{
    static StringCompressor s_Instance;
    return &s_Instance;
}

void StringCompressor::EncodeString(const char* input, int maxCharsToWrite, BitStream* output)
{
    const size_t length = input != nullptr ? std::strlen(input) : 0;
    EncodeString(std::string(input != nullptr ? input : "", length), maxCharsToWrite, output);
}

void StringCompressor::EncodeString(const std::string& input, int maxCharsToWrite, BitStream* output)
{
    // The smaller limit wins and a negative one counts as zero, so the count is at most 4096 and
    // fits its 16-bit field.
    int limit = maxCharsToWrite < kMaxCharacters ? maxCharsToWrite : kMaxCharacters;
    if (limit < 0)
        limit = 0;
    const size_t count = input.size() < static_cast<size_t>(limit) ? input.size() : static_cast<size_t>(limit);
    output->Write(static_cast<uint16_t>(count));
    output->Write(input.data(), count);
}

bool StringCompressor::DecodeString(std::string& output, int maxCharsToWrite, BitStream* input)
{
    const uint32_t start = input->GetReadOffset();
    uint16_t count = 0;
    if (!input->Read(count))
        return false;
    // The length is checked against the bytes left before anything is allocated.
    if (count > input->GetNumberOfUnreadBits() / 8)
    {
        input->SetReadOffset(start);
        return false;
    }
    std::string text(count, '\0');
    // The check above left at least count whole bytes. All are consumed even if the text is then
    // cut, so the next read starts after the string: "network" with a limit of 4 takes 7 bytes and
    // yields "netw".
    input->Read(text.data(), count);
    const size_t keep = maxCharsToWrite < 0 ? 0 : static_cast<size_t>(maxCharsToWrite);
    if (text.size() > keep)
        text.resize(keep);
    output = std::move(text);
    return true;
}

bool StringCompressor::DecodeString(char* output, int maxCharsToWrite, BitStream* input)
{
    if (maxCharsToWrite <= 0)
        return false;
    std::string text;
    if (!DecodeString(text, maxCharsToWrite - 1, input))
        return false;
    std::memcpy(output, text.data(), text.size());
    output[text.size()] = '\0';
    return true;
}
} // namespace PeerKit
