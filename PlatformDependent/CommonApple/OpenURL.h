#pragma once
// Opening a URL with the system. This host has no system browser to hand it to, so the request
// is logged and handed to the platform's system services, which keep the record.
#include <string>
#include <vector>

void OpenURL(const std::string& url);

// The URLs asked for, in order, as far back as the platform's record reaches (its last few
// entries since start or the last clear).
std::vector<std::string> GetOpenedURLs();
void ClearOpenedURLs();

// The full-screen web page controller; this host has none, so it is always null.
class WebViewController;
WebViewController* GetWebViewController();
