// The portal's sign-in cookie: the passport's token is put into the page's cookie jar only for an
// https cookie address whose host the common configuration allows, so a misconfigured or
// tampered address never receives a credential. The token and the cookie's value never reach
// the log.
#pragma once

#include <string>

namespace VqGUI::WebView
{
class WebViewComponent;
}

namespace AppLogic::MainScene::Info
{
// The common configuration's keys of the cookie's address (debug and release) and name, and
// of the hosts allowed to receive it.
inline constexpr const char* kTokenCookieUrlKey = "InfoTokenCookieUrl";
inline constexpr const char* kTokenCookieUrlDebugKey = "InfoTokenCookieUrlDebug";
inline constexpr const char* kTokenCookieNameKey = "InfoTokenCookieName";
inline constexpr const char* kCookieAllowedHostsKey = "InfoCookieAllowedHosts";

// Sets the token cookie on the view; false (with one warning naming the host, nothing set) for
// an address that is not https to an allowed host, or a name or token a cookie cannot carry.
bool SetTokenCookie(VqGUI::WebView::WebViewComponent& view, const std::string& cookieUrl, const std::string& cookieName,
                    const std::string& token);
} // namespace AppLogic::MainScene::Info
