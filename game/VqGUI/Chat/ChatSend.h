// Sending what the player typed into a chat input: the checks, a typed private address, the
// talk message, and the record the window files for its own message. Every refusal shows its
// tip for two seconds and leaves the input as it was.
#pragma once
#include <string>

namespace VqGUI::Chat
{
struct ChatSendResult
{
    bool sent = false;
    // The receiver split off a typed address (kept even when the send is refused).
    std::string receiver;
};

// `shownChannel` is the channel the window shows, `sendChannel` the one it sends into.
ChatSendResult SendChatInput(int shownChannel, int sendChannel, const std::string& input);
} // namespace VqGUI::Chat
