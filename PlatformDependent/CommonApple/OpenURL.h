#pragma once
// Opening a URL with the system. This host has no system browser to hand it to, so the request
// is logged and recorded (tests and the run command read the record).
#include <string>
#include <vector>

void OpenURL(const std::string& url);

// Every URL asked for since start (or the last clear), in order.
std::vector<std::string> GetOpenedURLs();
void ClearOpenedURLs();

// The full-screen web page controller; this host has none, so it is always null.
class WebViewController;
WebViewController* GetWebViewController();
