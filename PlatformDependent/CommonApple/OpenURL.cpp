#include "PlatformDependent/CommonApple/OpenURL.h"

#include "Platform/Application/SystemServices.h"
#include "Platform/URLLoading/URLConnection.h"
#include "Runtime/Utilities/LogAssert.h"

void OpenURL(const std::string& url)
{
    // A query or fragment can carry a session token: the log shows the address without them.
    printf_console("OpenURL: %s\n", URLLoading::URLForLog(url).c_str());
    // The platform's system services keep the one record of URLs asked for.
    SystemServices::OpenURL(url);
}

std::vector<std::string> GetOpenedURLs()
{
    static const std::string kOpen = "open:";
    std::vector<std::string> opened;
    for (const std::string& entry : SystemServices::URLRecord())
        if (entry.compare(0, kOpen.size(), kOpen) == 0)
            opened.push_back(entry.substr(kOpen.size()));
    return opened;
}

void ClearOpenedURLs()
{
    SystemServices::ClearURLRecord();
}

WebViewController* GetWebViewController()
{
    return nullptr;
}
