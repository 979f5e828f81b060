// What the game-server message classes share: their table on the native-message receiver, the
// sending of requests as bridge messages, the texts, the hero test and the creature notices.
#pragma once

#include "game/CppInterface/CppMsgReceiver.h"
#include "game/Global/Singleton.h"
#include "game/Network/MessageHandlerMgr.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class IExtensible;

namespace GameLogic
{
class GameManager;
class HeroData;
} // namespace GameLogic

namespace Network::StructMsg
{
class StructMsgBase
{
public:
    StructMsgBase() = default;
};

// The handler table of the native-message receiver.
Network::MessageHandlerMgr& NativeMsgHandlers();

// Registers a static handler of the bridge type T for the id on the receiver's table.
template<class T, void (*Handler)(std::shared_ptr<T>)>
void RegisterStructHandler(int16_t id)
{
    NativeMsgHandlers().RegisterDelegate<T>(id, HandleMsgDelegate<T>::template Bind<Handler>());
}

// Hands a request to the native library under the struct message's id; a secret one is zeroed
// in the send buffer once handed over.
void SendStructMsg(const IExtensible& msg, int16_t id, bool secret = false);

// GB bytes to text and back; empty bytes are the empty text.
std::string DecodeGbText(const std::string& bytes);
// A single text field that may be absent: absent is the empty text.
std::string DecodeGbText(const std::optional<std::string>& bytes);
std::string EncodeGbText(const std::string& text);
// Entry index of a list of GB texts, decoded; the empty text when the list is shorter.
std::string TextAt(const std::vector<std::string>& texts, size_t index);

// The parts of a text that packs values: split on single spaces.
std::vector<std::string> SplitNameText(const std::string& text);
// The invariant decimal parsers: white space around the number and one leading sign allowed
// ("+5", " 5 ", "-0" for an unsigned value); false for anything else (no digits, other
// characters, a negative unsigned value, overflow).
bool ParseInt32(const std::string& text, int32_t& value);
bool ParseUInt32(const std::string& text, uint32_t& value);
bool ParseUInt64(const std::string& text, uint64_t& value);

GameLogic::GameManager& Game();
GameLogic::HeroData& Hero();
bool IsForHero(uint32_t userId);

// While a game login is under way, a line naming the message and its action or channel number
// goes to the game-login log.
void AddLoginLogLine(const char* message, uint32_t number);

// Event 93 (merge window) and event 94 (creature package windows) with their notices.
void RaiseMergeNotice(int32_t kind, int32_t value);
void RaisePackageNotice(int32_t kind, int32_t value);
// Event 92 with the argument.
void RaiseItemPackage(int value);
// Event 97 with the argument.
void RaisePlayerWindow(int value);
// The events that follow a change of an item of the package type.
void RaisePackageTypeEvents(int packageType);
} // namespace Network::StructMsg
