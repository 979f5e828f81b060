// The web view stand-in reads whatever a server sends, in whatever charset its content type
// names. Whatever the bytes: the reader never crashes, each block's link names a link of the
// page, every link is an http or https address, and the page paints into its frame.
//
// Input: a content-type line up to the first '\n', then the page's bytes. A content-type line
// starting with '@' (dropped from the type) paints into the app's frame, 750 x 1334 pixels at
// scale 2, instead of a small one: there a page's cost shows, bounded by what the frame holds.
#include "Platform/WebView/WebPage.h"
#include "Platform/WebView/WebPagePainter.h"

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t line = input.find('\n');
    std::string_view contentType = line == std::string_view::npos ? std::string_view() : input.substr(0, line);
    const bool appFrame = !contentType.empty() && contentType.front() == '@';
    if (appFrame)
        contentType.remove_prefix(1);
    const std::string_view body = line == std::string_view::npos ? input : input.substr(line + 1);
    WebView::WebPage page;
    std::string error;
    if (!WebView::ReadWebPage(body, WebView::CharsetOf(contentType), "http://127.0.0.1/web/page.html", page, error))
    {
        if (error.empty())
            abort();
        return 0;
    }
    for (const WebView::WebPageBlock& block : page.blocks)
        if (block.link < -1 || block.link >= static_cast<int>(page.links.size()) || block.text.empty())
            abort();
    for (const std::string& link : page.links)
        if (link.rfind("http://", 0) != 0 && link.rfind("https://", 0) != 0)
            abort();
    const int width = appFrame ? 750 : 96;
    const int height = appFrame ? 1334 : 64;
    WebView::WebPaintCounts counts;
    const WebView::WebImage image = WebView::PaintWebPage(page, width, height, appFrame ? 2.0f : 1.0f, &counts);
    if (image.rgba.size() != static_cast<size_t>(width) * height * 4u)
        abort();
    // Every glyph drawn advances at least a pixel along a line the frame holds.
    if (counts.drawn > static_cast<size_t>(width) * (height + 2))
        abort();
    return 0;
}
