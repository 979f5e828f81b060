#pragma once
// The text script of the TCP face, one directive a line ('#' starts a comment):
//   sn <device serial>                     the serial the client signs with
//   phone <number> <sms code> [session]    a known phone and its stored session
//   reply <request id> <reply id> <hex>    answer each request of that id with this frame
//   keyerr <code>                          error code of the key-exchange replies
//   time <seconds>                         server time stamp of the key-exchange replies
#include <string>

namespace AppServerSim
{

class AppServer;
struct SimSettings;

// Reads the settings lines of a script (sn, time) into settings; false with a message on the
// first malformed line.
bool ReadScriptSettings(const std::string& text, SimSettings& settings, std::string& error);
// Applies the phone, reply and keyerr lines to a server.
bool ApplyScript(const std::string& text, AppServer& server, std::string& error);

} // namespace AppServerSim
