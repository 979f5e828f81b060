#pragma once
// The script's push and demo lines:
//   push <after id> 106 <type> <passport> <time> <param> [<type> <passport> <time> <param>...]
//                                  security notices sent after each answer to request <after id>
//   push <after id> 109 <kind> <text...>
//                                  a message box of that kind (the rest of the line is its text)
//   push <after id> 150            the device-information question
//   keepsession <phone>            the phone's hand login grants its scripted session again
//   learnsn                        without an "sn" line, the first hand login's device serial
//                                  becomes the known one
#include <string>
#include <vector>

namespace AppServerSim
{

class AppServer;

bool IsPushLine(const std::string& word);
// One push or demo line as words; false when it is malformed.
bool ApplyPushLine(const std::vector<std::string>& words, AppServer& server);

} // namespace AppServerSim
