// The web view stand-in: the page reader (titles in two charsets, blocks, links, what it skips),
// the painter (white page, dark text, blue links), and the view against a local HTTP server
// (load, 404, redirect, back and forward, refused schemes, too large a page, destroy during a
// slow load).
#include "Platform/WebView/WebView.h"
#include "Platform/WebView/WebViewOverlay.h"
#include "Runtime/Testing/HangGuard.h"
#include "tools/httptest/TestServer.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace
{
using namespace WebView;

// The events of one view, waited for with a bound.
struct EventLog
{
    // Guards the events, because the sink may run on another thread while the test waits.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<WebViewEvent> events;

    WebViewStandIn::Sink Sink()
    {
        // The sink keeps a pointer to this log, so the log must outlive the view that holds the
        // sink.
        return [this](const WebViewEvent& event)
        {
            const std::lock_guard<std::mutex> hold(lock);
            events.push_back(event);
            changed.notify_all();
        };
    }
    bool WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> hold(lock);
        // Counts events since the log was made, not new ones, so a test asks for 1, then 2, then
        // 3. An event that has already come satisfies the wait at once, and running out of time
        // gives false.
        return changed.wait_for(hold, HangGuard::kLimit, [&] { return events.size() >= count; });
    }
    size_t Count()
    {
        const std::lock_guard<std::mutex> hold(lock);
        return events.size();
    }
    WebViewEvent Last()
    {
        // Needs at least one event, so call it after a successful WaitFor. The result is a copy
        // and stays valid when more events arrive.
        const std::lock_guard<std::mutex> hold(lock);
        return events.back();
    }
};

std::string Html(const std::string& title, const std::string& body = std::string())
{
    // Nothing is escaped, so the body can carry markup for the reader to parse.
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

std::string ToGbk(const std::string& utf8)
{
    iconv_t convert = iconv_open("GBK", "UTF-8");
    // Twice the input is ample: the four Chinese characters used below take 12 bytes in UTF-8 and
    // 8 in GBK.
    std::string out(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* to = out.data();
    size_t outLeft = out.size();
    iconv(convert, &in, &inLeft, &to, &outLeft);
    iconv_close(convert);
    // iconv lowers outLeft as it writes, so the difference is the length written: a 24-byte buffer
    // with 16 left is cut to 8.
    out.resize(out.size() - outLeft);
    return out;
}

TEST(WebPageReader, TitleBlocksAndLinksComeOutAsUtf8)
{
    WebPage page;
    std::string error;
    // One body mixes what must be kept, joined or dropped: runs of spaces and a line break, script
    // and style contents, a relative link, and two links whose schemes the reader does not follow.
    const std::string body = "<h1>Help</h1><p>First   line\n of text.</p><script>alert(1)</script>"
                             "<style>p{}</style><p>See <a href='faq.html'>the questions</a> and "
                             "<a href='javascript:x()'>no link</a>.</p><a href='ftp://h/x'>ftp</a>";
    ASSERT_TRUE(ReadWebPage(Html("Orvane help", body), "", "http://127.0.0.1:8/web/help.html", page, error)) << error;
    EXPECT_EQ(page.title, "Orvane help");
    // The relative address replaces the last part of the page's own, so help.html becomes faq.html
    // under /web/.
    ASSERT_EQ(page.links, (std::vector<std::string>{"http://127.0.0.1:8/web/faq.html"}));
    std::vector<std::string> texts;
    for (const WebPageBlock& block : page.blocks)
        texts.push_back(block.text + (block.link >= 0 ? " [link]" : "") + (block.heading ? " [h]" : ""));
    // A followed link becomes a block of its own and splits its paragraph in three. The text of a
    // refused link stays and joins the words around it, as in "and no link."
    EXPECT_EQ(texts, (std::vector<std::string>{"Help [h]", "First line of text.", "See", "the questions [link]",
                                               "and no link.", "ftp"}));

    const std::string chinese = "\xE5\xB8\xAE\xE5\x8A\xA9\xE4\xB8\xAD\xE5\xBF\x83"; // 帮助中心
    // The whole page is converted, but its ASCII markup has the same bytes in GBK. Passing the
    // charset through CharsetOf tests the two functions together, and reusing the page shows that
    // the old title is replaced.
    ASSERT_TRUE(ReadWebPage(ToGbk(Html(chinese)), CharsetOf("text/html; charset=GBK"), "http://h/", page, error));
    EXPECT_EQ(page.title, chinese);
}

TEST(WebPageReader, CharsetsOfContentTypes)
{
    // Quotes are removed, a semicolon ends the value, and a value with angle brackets counts as
    // none. The parameter's name matches in either case, while the value keeps the case it came
    // in.
    const std::pair<const char*, const char*> cases[] = {
        {"text/html; charset=GBK", "GBK"},
        {"text/html;charset=\"utf-8\"", "utf-8"},
        {"text/html", ""},
        {"text/html; charset=a;b", "a"},
        {"text/html; charset=<x>", ""},
        {"TEXT/HTML; CHARSET=gb2312", "gb2312"},
    };
    for (const auto& [type, charset] : cases)
        EXPECT_EQ(CharsetOf(type), charset) << type;
}

TEST(WebPageReader, RefusesWhatIsTooLargeAndSurvivesDeepNesting)
{
    WebPage page;
    std::string error;
    // One byte over the limit, so the limit itself is what refuses it.
    EXPECT_FALSE(ReadWebPage(std::string(kMaxPageBytes + 1, 'x'), "", "http://h/", page, error));
    EXPECT_EQ(error, "page too large");
    std::string deep;
    // The 5000 elements are never closed, so the reader has to cope with both the depth and the
    // missing end tags.
    for (int i = 0; i < 5000; ++i)
        deep += "<div>";
    deep += "deep";
    EXPECT_TRUE(ReadWebPage(Html("t", deep), "", "http://h/", page, error));
    EXPECT_EQ(page.title, "t");
}

TEST(WebPagePainter, AWhitePageWithDarkTextAndBlueLinks)
{
    WebPage page;
    page.title = "Title";
    // Each block gives its text, an index into the page's links (-1 for none) and whether it is a
    // heading. The second block points at the one link below.
    page.blocks = {{"Some text that wraps across the narrow frame of the page", -1, false}, {"A link", 0, false}};
    page.links = {"http://h/x"};
    const WebImage image = PaintWebPage(page, 240, 600, 2.0f);
    ASSERT_EQ(image.rgba.size(), 240u * 600u * 4u);
    int white = 0, dark = 0, blue = 0;
    for (size_t i = 0; i < image.rgba.size(); i += 4)
    {
        const uint8_t r = image.rgba[i], g = image.rgba[i + 1], b = image.rgba[i + 2];
        // Each comparison adds 0 or 1. The smoothed edges of letters can fall between the limits
        // and count as no colour, so the checks below ask for rough amounts rather than exact
        // ones.
        white += r == 255 && g == 255 && b == 255;
        dark += r < 80 && g < 80 && b < 80;
        blue += b > 150 && r < 80 && g < 80;
    }
    EXPECT_GT(white, 240 * 600 / 2) << "mostly white page";
    EXPECT_GT(dark, 100) << "the title and text are inked";
    EXPECT_GT(blue, 20) << "the link is blue";
    // No width, or a scale that is not a number, gives an empty image rather than a failure to
    // handle.
    EXPECT_TRUE(PaintWebPage(page, 0, 10, 1.0f).rgba.empty());
    EXPECT_TRUE(PaintWebPage(page, 10, 10, std::nanf("")).rgba.empty());
}

// A page of one word far longer than the frame holds, in the app's frame: the word is measured
// no further than a line and drawn no further than the frame's bottom, and a character is
// measured once however often it comes.
TEST(WebPagePainter, ALongWordCostsWhatTheFrameShowsNotItsLength)
{
    WebPage page;
    page.title = "Long";
    std::string word;
    // Makes a word of 524,288 characters with no place to break.
    for (int i = 0; i < 64 * 1024; ++i)
        word += "abcdefgh";
    page.blocks = {{word, -1, false}, {"after", -1, false}};
    WebPaintCounts counts;
    const WebImage image = PaintWebPage(page, 750, 1334, 2.0f, &counts);
    ASSERT_EQ(image.rgba.size(), 750u * 1334u * 4u);
    // About 40 glyphs a line and 30 lines fit the frame.
    EXPECT_LT(counts.drawn, 3000u);
    // The title, the word and the last block use 13 different characters between them, so 64
    // leaves room for measuring some at more than one size, yet not for measuring by length.
    EXPECT_LT(counts.measured, 64u);
    int dark = 0;
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        dark += image.rgba[i] < 80 && image.rgba[i + 1] < 80 && image.rgba[i + 2] < 80;
    // That is 20,010 dark pixels, far more than the title alone would ink.
    EXPECT_GT(dark, 750 * 1334 / 50) << "the word fills the frame's lines";
    // The bottom lines are inked too: the word runs to the frame's end.
    int bottomDark = 0;
    // Starts at row 1250, so only the last 84 of the 1334 rows are counted.
    for (size_t i = static_cast<size_t>(750) * 1250 * 4; i < image.rgba.size(); i += 4)
        bottomDark += image.rgba[i] < 80;
    EXPECT_GT(bottomDark, 100);
}

class WebViewLoadTest : public ::testing::Test
{
protected:
    // The order of these members matters: they are destroyed in reverse, so the view ends before
    // the log its sink writes to and the server it loads from.
    HttpTest::TestServer server;
    EventLog log;
    WebViewStandIn view{log.Sink()};
    std::string Url(const std::string& path) { return server.BaseURL() + path; }
};

TEST_F(WebViewLoadTest, LoadsFailsRedirectsAndWalksItsHistory)
{
    server.Fixed("/a", 200, Html("Page A", "<a href='/b'>to b</a>"), {{"Content-Type", "text/html"}});
    server.Fixed("/b", 200, Html("Page B"), {{"Content-Type", "text/html; charset=utf-8"}});
    server.Fixed("/missing", 404, "nothing");
    server.Redirect("/moved", 302, "/b");

    ASSERT_TRUE(view.Load(Url("/a")));
    // Loads finish later, so each step waits for one more event before it reads the page. Going
    // back and forward are loads too and add their own events.
    ASSERT_TRUE(log.WaitFor(1));
    EXPECT_TRUE(log.Last().success);
    EXPECT_EQ(view.Page().title, "Page A");
    EXPECT_FALSE(view.CanGoBack());

    // Follows the page's only link, whose address "/b" is resolved against the server's.
    ASSERT_TRUE(view.FollowLink(0));
    ASSERT_TRUE(log.WaitFor(2));
    EXPECT_EQ(view.Page().title, "Page B");
    EXPECT_TRUE(view.CanGoBack());
    view.GoBack();
    ASSERT_TRUE(log.WaitFor(3));
    EXPECT_EQ(view.Page().title, "Page A");
    EXPECT_TRUE(view.CanGoForward());
    view.GoForward();
    ASSERT_TRUE(log.WaitFor(4));
    EXPECT_EQ(view.CurrentURL(), Url("/b"));

    ASSERT_TRUE(view.Load(Url("/missing")));
    ASSERT_TRUE(log.WaitFor(5));
    // A load that was accepted reports its failure through the event; Load itself returned true.
    EXPECT_FALSE(log.Last().success);
    EXPECT_EQ(log.Last().text, "HTTP 404");
    EXPECT_FALSE(view.CanGoForward());

    ASSERT_TRUE(view.Load(Url("/moved")));
    // The redirect and its target together give a single event, the sixth.
    ASSERT_TRUE(log.WaitFor(6));
    EXPECT_TRUE(log.Last().success);
    EXPECT_EQ(view.Page().title, "Page B");
}

TEST_F(WebViewLoadTest, OtherSchemesAndTooLargePagesAreRefused)
{
    // These are refused by Load's return value, before any request is made. The last has an
    // accepted scheme but no host.
    for (const char* address :
         {"ftp://127.0.0.1/x", "file:///etc/passwd", "javascript:alert(1)", "about:blank", "", "http://"})
        EXPECT_FALSE(view.Load(address)) << address;
    EXPECT_EQ(log.Count(), 0u) << "refused unseen: no event";
    EXPECT_TRUE(server.Seen("/etc/passwd").empty());
    // 3,145,728 bytes. Load accepts the address because the size shows only as the page arrives,
    // so this refusal comes as an event.
    server.Fixed("/huge", 200, std::string(3u << 20, 'x'));
    ASSERT_TRUE(view.Load(Url("/huge")));
    ASSERT_TRUE(log.WaitFor(1));
    EXPECT_FALSE(log.Last().success);
    EXPECT_EQ(log.Last().text, "page too large");
}

TEST_F(WebViewLoadTest, ConcurrentDestroyOfASlowLoadSendsNoEvent)
{
    server.Slow("/slow", 4096, 64, 50);
    server.Fixed("/fast", 200, Html("fast"));
    ASSERT_TRUE(view.Load(Url("/slow")));
    // Called while the slow page is still on its way, so the cancelled load must end without
    // reaching the sink.
    view.Destroy();
    EXPECT_FALSE(view.Load(Url("/fast"))) << "a destroyed view loads nothing";
    // Another view's load through the same transport finishes after the cancelled one.
    EventLog other;
    // Declared after its log, so it is destroyed first.
    WebViewStandIn second(other.Sink());
    ASSERT_TRUE(second.Load(Url("/fast")));
    // Waiting for this load gives a late event from the destroyed view time to show up before the
    // count is checked.
    ASSERT_TRUE(other.WaitFor(1));
    view.SendKeyCode(4);
    EXPECT_EQ(log.Count(), 0u);
    // The same key sent to a living view does produce an event, so the silence above comes from
    // the destruction and not from the key.
    second.SendKeyCode(4);
    ASSERT_TRUE(other.WaitFor(2));
    EXPECT_EQ(other.Last().kind, WebViewEventKind::KeyCode);
    EXPECT_EQ(other.Last().keyCode, 4);
}

// The shell's painting of the shown view follows its page: white while none has come, the
// page's dark text once it has, and painted anew after each load.
TEST_F(WebViewLoadTest, TheShownViewIsPaintedAnewWhenItsPageArrives)
{
    // This fixture does not reset the overlay as the overlay tests do, so the test does it itself
    // at both ends.
    ResetOverlayForTests();
    server.Fixed("/p", 200, Html("Painted", "<p>Some words to paint on the page.</p>"),
                 {{"Content-Type", "text/html"}});
    const auto darkPixels = [](const WebImage& image)
    {
        int dark = 0;
        // Counts pixels with all three colours under half brightness, so a plain white page gives
        // exactly 0.
        for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
            dark += image.rgba[i] < 128 && image.rgba[i + 1] < 128 && image.rgba[i + 2] < 128;
        return dark;
    };
    view.Show();
    OverlayFrame frame;
    ASSERT_TRUE(PaintShownView(300, 400, 1.0f, frame));
    EXPECT_EQ(darkPixels(*frame.image), 0) << "no page yet";
    ASSERT_TRUE(view.Load(Url("/p")));
    ASSERT_TRUE(log.WaitFor(1));
    ASSERT_TRUE(log.Last().success);
    // Size, scale and view are the same as in the first paint, so only the arrival of the page can
    // cause a new painting.
    ASSERT_TRUE(PaintShownView(300, 400, 1.0f, frame));
    EXPECT_GT(darkPixels(*frame.image), 50) << "the title and the text";
    view.Hide();
    EXPECT_FALSE(PaintShownView(300, 400, 1.0f, frame));
    ResetOverlayForTests();
}
} // namespace

namespace
{
// The Cookie header a route saw on its last request; "-" when it saw none.
std::string LastCookie(const HttpTest::TestServer& server, const std::string& path)
{
    // A route never asked for gives "-", so a test that expects an empty string also proves that
    // the request arrived.
    const std::vector<HttpTest::SeenRequest> seen = server.Seen(path);
    if (seen.empty())
        return "-";
    return HttpTest::TestServer::HeaderValue(seen.back(), "Cookie");
}

TEST_F(WebViewLoadTest, CookiesGoToTheirHostOnlyAndAreReplacedByName)
{
    server.Fixed("/p", 200, Html("P"), {{"Content-Type", "text/html"}});
    const std::string host = Url("/");
    // The path in the address plays no part: this cookie belongs to the whole host, and the next
    // call replaces its value.
    ASSERT_TRUE(view.SetCookie(host + "any/path", "token", "first"));
    ASSERT_TRUE(view.SetCookie(host, "token", "second"));
    ASSERT_TRUE(view.SetCookie(host, "lang", "en"));
    // Another host's and an https-only cookie for this host stay behind on plain http.
    ASSERT_TRUE(view.SetCookie("http://localhost:1/", "other", "x"));
    ASSERT_TRUE(view.SetCookie("https://127.0.0.1/", "secure", "y"));
    // The four are token, lang, other and secure; the repeated token counts once.
    EXPECT_EQ(view.CookieCount(), 4u);
    ASSERT_TRUE(view.Load(Url("/p")));
    ASSERT_TRUE(log.WaitFor(1));
    // The replaced cookie keeps its first place, ahead of lang.
    EXPECT_EQ(LastCookie(server, "/p"), "token=second; lang=en");
    // Cookies match by host and not by port, so port 9 gets them too, and https adds the secure
    // one. Below, the scheme and host match in capitals as well.
    EXPECT_EQ(view.CookieHeaderFor("https://127.0.0.1:9/q"), "token=second; lang=en; secure=y");
    EXPECT_EQ(view.CookieHeaderFor("HTTPS://LOCALHOST:5"), "other=x");

    view.ClearCookies();
    view.Reload();
    ASSERT_TRUE(log.WaitFor(2));
    // The reload asks for the same page again, so the empty header is the work of ClearCookies.
    EXPECT_EQ(LastCookie(server, "/p"), "");
}

TEST_F(WebViewLoadTest, CookiesThatAHeaderCannotCarryAreRefused)
{
    struct Case
    {
        const char* url;
        const char* name;
        const char* value;
    };
    // Each case has a single flaw: a scheme that is not http or https, no address, an empty name,
    // or a character that would break the header. A semicolon would start another pair, and a line
    // break would start another header.
    for (const Case& c : std::vector<Case>{{"ftp://127.0.0.1/", "a", "b"},
                                           {"not an address", "a", "b"},
                                           {"http://127.0.0.1/", "", "b"},
                                           {"http://127.0.0.1/", "a=b", "c"},
                                           {"http://127.0.0.1/", "a b", "c"},
                                           {"http://127.0.0.1/", "a", "b; evil=1"},
                                           {"http://127.0.0.1/", "a", "b\r\nX-Injected: 1"},
                                           {"http://127.0.0.1/", "a", "\"quoted\""}})
        EXPECT_FALSE(view.SetCookie(c.url, c.name, c.value)) << c.url << " " << c.name << " " << c.value;
    EXPECT_EQ(view.CookieCount(), 0u);
    // An empty value is allowed, unlike an empty name.
    EXPECT_TRUE(view.SetCookie("http://127.0.0.1/", "a", ""));
}

TEST_F(WebViewLoadTest, ARedirectToAnotherOriginCarriesNoCookie)
{
    // A second server on the same host with a different port, which makes it another origin
    // although cookies do not tell the two apart.
    HttpTest::TestServer other;
    other.Fixed("/landing", 200, Html("Elsewhere"), {{"Content-Type", "text/html"}});
    server.Redirect("/away", 302, other.BaseURL() + "/landing");
    ASSERT_TRUE(view.SetCookie(Url("/"), "token", "secret"));
    ASSERT_TRUE(view.SetCookie(other.BaseURL(), "mine", "ok"));
    ASSERT_TRUE(view.Load(Url("/away")));
    ASSERT_TRUE(log.WaitFor(1));
    EXPECT_EQ(view.Page().title, "Elsewhere");
    // Both cookies reach the first server because they share its host.
    EXPECT_EQ(LastCookie(server, "/away"), "token=secret; mine=ok");
    // The redirected request carries none, not even the cookie that was set with this server's own
    // address.
    EXPECT_EQ(LastCookie(other, "/landing"), "");
}

TEST(WebAddressHost, HostsOfAddresses)
{
    // The host comes out in lower case, without user, port, path or fragment, and an IPv6 address
    // keeps its brackets. Schemes other than http and https give nothing. In the last case
    // everything before the @ is user information, so the host is what follows it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://Example.COM/a", "example.com"},
        {"http://u:p@h.io:8080/x?y", "h.io"},
        {"http://[::1]:80/", "[::1]"},
        {"https://h#frag", "h"},
        {"ftp://h/", ""},
        {"https://", ""},
        {"http://evil.com@good.com/", "good.com"},
    };
    for (const auto& [url, host] : cases)
        EXPECT_EQ(WebAddressHost(url), host) << url;
}
} // namespace
