#pragma once
// Parsing of HTML colour strings ("#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" and 22 names).
#include <string>

struct ColorRGBA32;

// out is set to opaque white first, so a failed parse leaves white. False when the text is
// neither a known name nor a well-formed hexadecimal colour.
bool TryParseHtmlColor(const std::string& text, ColorRGBA32& out);
