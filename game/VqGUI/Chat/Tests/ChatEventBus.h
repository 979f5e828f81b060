// Events the chat tests announce, from a unit of their own.
#pragma once
#include <string>

namespace ChatTesting
{
// Event 30: a system tip text.
void BroadcastSystemTip(const std::string& text);
} // namespace ChatTesting
