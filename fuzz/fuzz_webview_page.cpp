// The web view stand-in reads whatever a server sends, in whatever charset its content type
// names. Whatever the bytes: the reader never crashes, each block's link names a link of the
// page, every link is an http or https address, and the page paints into its frame.
//
// Input: a content-type line up to the first '\n', then the page's bytes.
#include "Platform/WebView/WebPage.h"
#include "Platform/WebView/WebPagePainter.h"

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t line = input.find('\n');
    const std::string_view contentType = line == std::string_view::npos ? std::string_view() : input.substr(0, line);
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
    const WebView::WebImage image = WebView::PaintWebPage(page, 96, 64, 1.0f);
    if (image.rgba.size() != 96u * 64u * 4u)
        abort();
    return 0;
}
