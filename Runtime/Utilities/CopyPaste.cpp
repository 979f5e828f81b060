/*
 * Keeps one process-wide string, built on first use, that both functions reach through CopyBuffer.
 */
#include "Runtime/Utilities/CopyPaste.h"

namespace
{
std::string& CopyBuffer()
{
    static std::string s_CopyBuffer;
    return s_CopyBuffer;
}
} // namespace

std::string GetCopyBuffer()
{
    return CopyBuffer();
}

void SetCopyBuffer(const std::string& text)
{
    CopyBuffer() = text;
}
