#pragma once
// The result records the native dialog controllers send to the behaviours: a CppMsgStrInfo
// whose first string is "success", a keyword, or the server's error code as decimal text.
#include <initializer_list>
#include <string>

class CppMsgGuiEvent;
class ErrorMsg;

namespace LogicCpp
{

void SendStrInfo(short bridgeId, std::initializer_list<std::string> strings);
// Code 0 (or no result at all): "success" and the extra strings; else the code and the text.
void SendResult(short bridgeId, const ErrorMsg& result, std::initializer_list<std::string> onSuccess = {});

// The event's control id as the deliverer looks it up: cut to 16 bits.
short CtrlId(const CppMsgGuiEvent& event);

// Whether the event is a command (type 7) whose first string is the keyword.
bool IsCommand(const CppMsgGuiEvent& event, const char* keyword);

} // namespace LogicCpp
