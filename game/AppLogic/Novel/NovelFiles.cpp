/*
 * Loads small XML documents and converts their child values to and from text. LoadRoot chains
 * ReadBounded, ParseComplete through ParseRoot, and the name check, and any failure on the way
 * gives null. The value helpers hold no state and fall back to a default instead of reporting an
 * error.
 */
#include "game/AppLogic/Novel/NovelFiles.h"

#include "game/AppLogic/Novel/NovelJson.h"
#include "game/XMLParse/XML.h"

#include <strings.h>

#include <charconv>
#include <cmath>
#include <fstream>

namespace AppLogic::Novel::Files
{
std::optional<std::string> ReadBounded(const std::string& path, size_t maxBytes)
{
    if (path.empty())
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string text;
    char buffer[16384];
    while (file)
    {
        // The last, short read sets the stream's fail state but gcount still reports its bytes, so
        // they are appended before the loop ends. Only bad() below means a real read error.
        file.read(buffer, sizeof buffer);
        const auto got = static_cast<size_t>(file.gcount());
        // Checked before appending, so the text never grows past the bound. With maxBytes 20000, a
        // file of 20000 bytes passes as 16384 + 3616, and one more byte gives nullopt.
        if (text.size() + got > maxBytes)
            return std::nullopt;
        text.append(buffer, got);
    }
    if (file.bad())
        return std::nullopt;
    return text;
}

XMLParse::XMLTagPtr ParseComplete(const std::string& text)
{
    XMLParse::XMLTagPtr root = XMLParse::XML::parseAsXML(text);
    // Several top-level elements (or none) come back under a made-up root: no document of ours.
    if (!root || root->name.empty() || root->name == XMLParse::kXmlRootName)
        return nullptr;
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' || text[end - 1] == '\n'))
        --end;
    // Compared byte for byte with the parsed name: for a root named Books the text must end in
    // "</Books>", apart from trailing blanks. A self-closing root or a comment after the root is
    // refused too.
    const std::string closing = "</" + root->name + ">";
    if (end < closing.size() || text.compare(end - closing.size(), closing.size(), closing) != 0)
        return nullptr;
    return root;
}

XMLParse::XMLTagPtr ParseRoot(const std::string& text, const char* rootName)
{
    XMLParse::XMLTagPtr root = ParseComplete(text);
    if (!root || strcasecmp(root->name.c_str(), rootName) != 0)
        return nullptr;
    return root;
}

XMLParse::XMLTagPtr LoadRoot(const std::string& path, const char* rootName, size_t maxBytes)
{
    const std::optional<std::string> text = ReadBounded(path, maxBytes);
    return text ? ParseRoot(*text, rootName) : nullptr;
}

std::optional<std::string> ChildText(const XMLParse::XMLTag& tag, const char* name)
{
    const XMLParse::XMLTagPtr child = tag.inside(name);
    if (!child)
        return std::nullopt;
    return child->content;
}

void ReadBool(const XMLParse::XMLTag& tag, const char* name, bool& value)
{
    // Leaves value alone when the child is absent, so callers set their default first.
    const std::optional<std::string> text = ChildText(tag, name);
    if (!text)
        return;
    if (strcasecmp(text->c_str(), "true") == 0)
        value = true;
    else if (strcasecmp(text->c_str(), "false") == 0)
        value = false;
}

const char* BoolText(bool value)
{
    return value ? "True" : "False";
}

std::string FloatText(float value)
{
    char buffer[32];
    // Without a precision argument, to_chars gives the shortest round-trip form, independent of
    // locale: 0.1f becomes "0.1".
    const auto [stop, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, stop) : std::string("0");
}

float ParseFloat(const std::string& text)
{
    const std::string_view digits = Json::NumberText(text);
    float value = 0.0f;
    const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be consumed, so "1.5x" gives 0 rather than 1.5. from_chars also accepts
    // "inf" and "nan", hence the finite check.
    if (error != std::errc() || stop != digits.data() + digits.size() || digits.empty() || !std::isfinite(value))
        return 0.0f;
    return value;
}
} // namespace AppLogic::Novel::Files
