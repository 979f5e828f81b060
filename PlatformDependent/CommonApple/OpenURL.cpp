#include "PlatformDependent/CommonApple/OpenURL.h"

#include "Platform/URLLoading/URLConnection.h"
#include "Runtime/Utilities/LogAssert.h"

#include <mutex>

namespace
{
struct OpenedURLs
{
    std::mutex mutex;
    std::vector<std::string> urls;
};

OpenedURLs& GetOpened()
{
    static OpenedURLs opened;
    return opened;
}
} // namespace

void OpenURL(const std::string& url)
{
    // A query or fragment can carry a session token: the log shows the address without them.
    printf_console("OpenURL: %s\n", URLLoading::URLForLog(url).c_str());
    OpenedURLs& opened = GetOpened();
    std::lock_guard<std::mutex> lock(opened.mutex);
    opened.urls.push_back(url);
}

std::vector<std::string> GetOpenedURLs()
{
    OpenedURLs& opened = GetOpened();
    std::lock_guard<std::mutex> lock(opened.mutex);
    return opened.urls;
}

void ClearOpenedURLs()
{
    OpenedURLs& opened = GetOpened();
    std::lock_guard<std::mutex> lock(opened.mutex);
    opened.urls.clear();
}

WebViewController* GetWebViewController()
{
    return nullptr;
}
