/*
 * Hands callers the platform layer's fallback font list exactly as it comes.
 */
#include "Classes/Orvane/Filesystem.h"

#include "Platform/Fonts/PlatformFonts.h"

const char** OrvaneFontFallbacks()
{
    return PlatformShellFontFallbacks();
}
