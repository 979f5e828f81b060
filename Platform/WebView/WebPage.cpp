/*
 * Turns the bytes of an HTML page into a title, text blocks and link targets, with libxml2 as the
 * parser. ReadWebPage parses the bytes into a tree and hands the root to a Reader, which walks it
 * depth first, gathers text in one buffer and cuts that buffer into a block at block elements and
 * links. ResolveLink decides which anchors count as links. Input size, nesting depth and text
 * length all have limits: too many bytes are refused, while deep or long content is cut.
 */
#include "Platform/WebView/WebPage.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <libxml/uri.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace WebView
{
namespace
{
// Real pages nest far less; a deeper tree is walked no further.
constexpr int kMaxDepth = 256;
// A page this long in text is cut: the painter could not show more in any frame.
constexpr size_t kMaxTextBytes = 256u << 10;

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

bool NameIs(const xmlNode* node, const char* name)
{
    return node->name != nullptr && xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

bool IsBlockElement(const xmlNode* node)
{
    static const char* const kBlocks[] = {"p",       "div",    "br",     "li",         "tr",  "h1",    "h2", "h3",
                                          "h4",      "h5",     "h6",     "ul",         "ol",  "dt",    "dd", "section",
                                          "article", "header", "footer", "blockquote", "pre", "table", "hr", "form"};
    for (const char* name : kBlocks)
        if (NameIs(node, name))
            return true;
    return false;
}

// The tests run left to right and stop at the terminating zero, so a bare "h" is not read past its
// end. "hr" fails on the digit and "h12" on the length.
bool IsHeading(const xmlNode* node)
{
    return node->name != nullptr && (node->name[0] == 'h' || node->name[0] == 'H') && node->name[1] >= '1' &&
           node->name[1] <= '6' && node->name[2] == 0;
}

// Collapses runs of white space to one space, as a browser shows text.
void AppendCollapsed(std::string& out, const char* text)
{
    for (const char* c = text; *c != 0 && out.size() < kMaxTextBytes; ++c)
    {
        const bool space = *c == ' ' || *c == '\n' || *c == '\r' || *c == '\t' || *c == '\f';
        if (space)
        {
            // Looking at the end of out, not at the previous character, also collapses white space
            // that spans two text nodes. Leading white space is dropped while out is empty.
            if (!out.empty() && out.back() != ' ')
                out.push_back(' ');
        }
        else
            out.push_back(*c);
    }
}

// Only spaces need trimming, because AppendCollapsed has already turned the other white space into
// spaces.
std::string Trimmed(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    const size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

// Holds references to the caller's page and base, so it must not outlive them.
struct Reader
{
    WebPage& page;
    const std::string& base;
    std::string current;
    bool currentHeading = false;
    // Counts closed blocks only; text still in current is not in it yet, so the sum can pass the
    // limit before the walk stops.
    size_t totalText = 0;

    // Closes the gathered text as one block. Blank text adds nothing, so it can be called at every
    // boundary without making empty blocks.
    void EndBlock(int link = -1)
    {
        std::string text = Trimmed(std::move(current));
        // A moved-from string has no specified content, so it is emptied before the next text is
        // added.
        current.clear();
        if (text.empty())
            return;
        totalText += text.size();
        page.blocks.push_back(WebPageBlock{std::move(text), link, currentHeading});
    }

    // Flattens all text below a node without cutting blocks, so a link that wraps a div still
    // becomes one block.
    void TextOf(const xmlNode* node, std::string& out, int depth)
    {
        for (const xmlNode* child = node->children; child != nullptr && depth < kMaxDepth; child = child->next)
        {
            if (child->type == XML_TEXT_NODE && child->content != nullptr)
                AppendCollapsed(out, reinterpret_cast<const char*>(child->content));
            else if (child->type == XML_ELEMENT_NODE)
                TextOf(child, out, depth + 1);
        }
    }

    // The loop runs along siblings and the recursion goes down to children, so depth counts
    // nesting and not page length.
    void Walk(const xmlNode* node, int depth)
    {
        for (const xmlNode* child = node; child != nullptr; child = child->next)
        {
            // This leaves one level only; the callers' loops stop at the same test on their next
            // sibling.
            if (totalText >= kMaxTextBytes)
                return;
            if (child->type == XML_TEXT_NODE && child->content != nullptr)
            {
                AppendCollapsed(current, reinterpret_cast<const char*>(child->content));
                continue;
            }
            if (child->type != XML_ELEMENT_NODE)
                continue;
            if (NameIs(child, "script") || NameIs(child, "style") || NameIs(child, "noscript") ||
                NameIs(child, "template"))
                continue;
            if (NameIs(child, "title"))
            {
                // The first title with text wins; later ones are skipped along with their content.
                if (page.title.empty())
                {
                    std::string title;
                    TextOf(child, title, depth + 1);
                    page.title = Trimmed(std::move(title));
                }
                continue;
            }
            if (NameIs(child, "a"))
            {
                xmlChar* href = xmlGetProp(child, reinterpret_cast<const xmlChar*>("href"));
                const std::string target =
                    href != nullptr ? ResolveLink(base, reinterpret_cast<const char*>(href)) : std::string();
                xmlFree(href);
                // An anchor without a usable target falls through and is walked as inline content,
                // so its text stays in the surrounding block.
                if (!target.empty())
                {
                    // Text before the link is closed first, as plain text. The target is then
                    // stored before the link's own block closes, so the third link gets index 2. A
                    // link without text leaves a target but no block.
                    EndBlock();
                    TextOf(child, current, depth + 1);
                    page.links.push_back(target);
                    EndBlock(static_cast<int>(page.links.size()) - 1);
                    continue;
                }
            }
            const bool block = IsBlockElement(child);
            if (block)
                EndBlock();
            const bool heading = IsHeading(child);
            if (heading)
                currentHeading = true;
            if (depth < kMaxDepth)
                Walk(child->children, depth + 1);
            // Closed while currentHeading is still set, or the heading's text would be stored as
            // plain text.
            if (block)
                EndBlock();
            if (heading)
                currentHeading = false;
        }
    }
};
} // namespace

// The search runs on a lower-case copy of equal length, so the position also fits the original,
// from which the value is cut with its case kept. A quoted "GBK" followed by a semicolon gives
// GBK.
std::string CharsetOf(std::string_view contentType)
{
    const std::string lower = Lower(contentType);
    const size_t at = lower.find("charset=");
    if (at == std::string::npos)
        return std::string();
    std::string value(contentType.substr(at + 8));
    const size_t end = value.find_first_of("; \t");
    if (end != std::string::npos)
        value.resize(end);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    // A charset name is short and plain; anything else is ignored.
    if (value.empty() || value.size() > 40 ||
        !std::all_of(value.begin(), value.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == ':'; }))
        return std::string();
    return value;
}

std::string ResolveLink(const std::string& base, const std::string& href)
{
    if (href.empty() || href.size() > 8192)
        return std::string();
    xmlChar* joined =
        xmlBuildURI(reinterpret_cast<const xmlChar*>(href.c_str()), reinterpret_cast<const xmlChar*>(base.c_str()));
    if (joined == nullptr)
        return std::string();
    std::string absolute(reinterpret_cast<const char*>(joined));
    xmlFree(joined);
    const std::string lower = Lower(absolute.substr(0, 8));
    // Length of the scheme's name without the colon: 5 for https, 4 for http, 0 for anything else,
    // which is refused.
    const size_t scheme = lower.rfind("https://", 0) == 0 ? 5 : lower.rfind("http://", 0) == 0 ? 4 : 0;
    if (scheme == 0)
        return std::string();
    // The scheme in lower case, as the view compares it.
    absolute.replace(0, scheme, lower.substr(0, scheme));
    return absolute;
}

bool ReadWebPage(std::string_view bytes, const std::string& charset, const std::string& base, WebPage& page,
                 std::string& error)
{
    // Cleared first, so a reused page holds nothing old when reading fails.
    page = WebPage();
    // This limit also keeps the size within int for the casts below.
    if (bytes.size() > kMaxPageBytes)
    {
        error = "page too large";
        return false;
    }
    // Once for the process, before any thread parses.
    static const bool initialised = []
    {
        xmlInitParser();
        return true;
    }();
    (void)initialised;
    // The parser never fetches anything itself: no network, no external entities.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                        HTML_PARSE_NOBLANKS | HTML_PARSE_COMPACT;
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), base.c_str(),
                       charset.empty() ? nullptr : charset.c_str(), options),
        &xmlFreeDoc);
    // A charset that yields no document is dropped, and the parser gets a second try with its own
    // detection.
    if (!document && !charset.empty())
        document.reset(htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), base.c_str(), nullptr, options));
    const xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (root == nullptr)
    {
        error = "no page";
        return false;
    }
    Reader reader{page, base, std::string(), false, 0};
    reader.Walk(root, 0);
    // Text after the last block boundary is still in the buffer and would otherwise be lost.
    reader.EndBlock();
    return true;
}
} // namespace WebView
