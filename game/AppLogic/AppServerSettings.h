// Where the application server is, as the app's settings give it. Debug builds read a text
// file of two lines (the address, then the port in decimal) under the persistent data path;
// other builds read a text asset "address|port" (a third part, such as a comment, is
// ignored). Both texts come from outside the program: these functions only parse, so that a
// fuzz target can feed them, and a text they refuse changes nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace AppLogic
{
struct AppServerEndpoint
{
    std::string ip;
    int port = 0;
};

enum class AppServerSettingsRead
{
    Read,    // the endpoint was filled
    Absent,  // the text holds no endpoint (too few lines); not an error
    Refused, // the text is malformed; the reason is in error
};

// The file's and the asset's names, and the asset's separator.
inline constexpr const char* kAppServerDebugFile = "appserver.txt";
inline constexpr const char* kAppServerAsset = "appserver";
inline constexpr const char* kAppServerSeparator = "|";
// Larger settings files are refused whole: two short lines are all they ever hold.
inline constexpr size_t kMaxAppServerSettingsBytes = 4096;

// A port as decimal digits only, 1 to 65535; spaces around it are allowed.
bool ParseAppServerPort(std::string_view text, int& port);
// A text split into lines at "\n", a "\r" before it dropped.
std::vector<std::string> SplitSettingsLines(std::string_view text);
// The debug file's lines: line 1 the address, line 2 the port; fewer than two lines are Absent.
AppServerSettingsRead ReadAppServerLines(const std::vector<std::string>& lines, AppServerEndpoint& endpoint,
                                         std::string& error);
// The asset's text split on the separator into at most three parts: fewer than two are
// Refused.
AppServerSettingsRead ReadAppServerAsset(std::string_view text, AppServerEndpoint& endpoint, std::string& error);
} // namespace AppLogic
