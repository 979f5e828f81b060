// The novel reader's small XML files: read whole with a size bound, and taken only when their
// root element has the expected name (ignoring case) and the text ends with that element's
// closing tag, so a file cut short by a crash or a full disk reads as absent, not as half a
// catalogue.
#pragma once

#include "game/XMLParse/XMLTag.h"

#include <optional>
#include <string>

namespace AppLogic::Novel::Files
{
// The whole file; nullopt when it is missing, unreadable or above maxBytes.
std::optional<std::string> ReadBounded(const std::string& path, size_t maxBytes);
// The root element of a complete document (one that ends with its root's closing tag), whatever
// its name; null otherwise.
XMLParse::XMLTagPtr ParseComplete(const std::string& text);
// The root element of a complete document named rootName; null otherwise.
XMLParse::XMLTagPtr ParseRoot(const std::string& text, const char* rootName);
// ReadBounded, then ParseRoot.
XMLParse::XMLTagPtr LoadRoot(const std::string& path, const char* rootName, size_t maxBytes);

// A child's content, nullopt when the child is missing.
std::optional<std::string> ChildText(const XMLParse::XMLTag& tag, const char* name);
// "True"/"False" as written; any other text leaves the value.
void ReadBool(const XMLParse::XMLTag& tag, const char* name, bool& value);
const char* BoolText(bool value);
// The shortest decimal text that reads back as the same float.
std::string FloatText(float value);
// The platform float parse of a text; 0 when it does not parse (a non-finite value included).
float ParseFloat(const std::string& text);
} // namespace AppLogic::Novel::Files
