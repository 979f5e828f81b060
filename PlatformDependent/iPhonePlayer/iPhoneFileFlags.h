#pragma once
// The engine's file flags on this platform: bits 1 and 8 both mean "do not back up".
#include <cstdint>
#include <string>

namespace iphone
{
// Mask without bits 1 and 8: nothing to do, true. Mask bit 8, or flags bit 1 or 8: the
// no-backup attribute is set (flags bit 1 or 8) or cleared, and the result is whether that
// worked. Mask bit 1 alone with neither bit in flags: nothing to do, true.
bool SetFileFlags(const std::string& path, uint32_t mask, uint32_t flags);
} // namespace iphone
