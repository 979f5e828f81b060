// A web page as the stand-in shows it: its title and its text in blocks, each block either
// plain text or a link. No styles, images or scripts are read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace WebView
{
// Larger pages are refused before they are read.
constexpr size_t kMaxPageBytes = 2u << 20;

struct WebPageBlock
{
    std::string text;
    int link = -1; // index into WebPage::links, -1 for plain text
    bool heading = false;
};

struct WebPage
{
    std::string title;
    std::vector<WebPageBlock> blocks;
    std::vector<std::string> links; // the targets, absolute
};

// The charset of a Content-Type value ("text/html; charset=GBK" gives "GBK"); empty when none.
std::string CharsetOf(std::string_view contentType);
// Reads the bytes as HTML in the given charset (empty: as the page declares, else UTF-8); the
// texts come out as UTF-8 and links are resolved against base. False with a reason for bytes
// that are too many or no page at all.
bool ReadWebPage(std::string_view bytes, const std::string& charset, const std::string& base, WebPage& page,
                 std::string& error);
// A link target made absolute against base: http and https only, else empty.
std::string ResolveLink(const std::string& base, const std::string& href);
} // namespace WebView
