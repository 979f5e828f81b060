/*
 * Puts the address check in front of the cookie write: a refused address returns before the view
 * is touched, and for an accepted one the result is the view's own.
 */
#include "game/AppLogic/MainScene/Info/InfoTokenCookie.h"

#include "Platform/WebView/WebView.h"
#include "game/AppLogic/Novel/NovelRequestManager.h"
#include "game/Global/LogModule.h"
#include "game/VqGUI/WebView/WebViewComponent.h"

namespace AppLogic::MainScene::Info
{
bool SetTokenCookie(VqGUI::WebView::WebViewComponent& view, const std::string& cookieUrl, const std::string& cookieName,
                    const std::string& token)
{
    // The check needs somewhere to put a host; on refusal the value is replaced before it is
    // logged.
    std::string host;
    if (!AppLogic::Novel::NovelRequestManager::IsAllowedAddress(cookieUrl, host, kCookieAllowedHostsKey))
    {
        // The host alone: a user part of the address may hold a password.
        host = ::WebView::WebAddressHost(cookieUrl);
        LogModule::Warn("GuiInfoDlg: no sign-in cookie for host \"{0}\": the address must be https to an allowed host",
                        host);
        return false;
    }
    return view.SetCookie(cookieUrl, cookieName, token);
}
} // namespace AppLogic::MainScene::Info
