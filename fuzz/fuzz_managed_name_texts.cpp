// Name, talk and pigeon-page messages as other players shape them through the game server: any
// type or channel, numbers and texts, handed to the handlers against the minimal game data.
#include "GameMessages.h"
#include "fuzz/FuzzGameFolders.h"
#include "game/GameLogic/ChatHistory.h"
#include "game/GameLogic/ChatLogic.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/GameLog.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/MsgMessageList.h"
#include "game/Network/StructMsg/MsgName.h"
#include "game/Network/StructMsg/MsgTalk.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ManagedNameTextsFuzz
{
// The types the handler acts on, so that most inputs reach a branch.
constexpr uint16_t kNameFuzzTypes[] = {3, 11, 16, 25, 30, 38, 60, 113, 125, 190, 191, 300, 308, 628, 641, 662};

// The channels the talk handler acts on.
constexpr uint16_t kTalkFuzzChannels[] = {2001, 2004, 2005, 2009, 2017, 2024, 2101, 2110, 2111, 2112, 2114, 2115};

// Bits of the head word beside the name message's fields.
constexpr uint32_t kTalkBit = 0x80u;
constexpr uint32_t kPageBit = 0x20u;
constexpr uint32_t kHeroNameBit = 0x10u;

uint32_t TakeNameFuzzWord(const uint8_t*& data, size_t& size)
{
    uint32_t value = 0;
    const size_t n = size < 4 ? size : 4;
    memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}
} // namespace ManagedNameTextsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ManagedNameTextsFuzz;
    QuietGameFolders();
    if (size > 4096)
        return 0;
    SetGameLogSink([](GameLogLevel, const std::string&) {});
    const uint32_t head = TakeNameFuzzWord(data, size);
    const uint32_t word = TakeNameFuzzWord(data, size);
    // Texts separated by zero bytes, as GB bytes; the record's length bytes keep each below 256.
    std::vector<std::string> texts;
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i)
    {
        if (i == size || data[i] == 0)
        {
            texts.emplace_back(text + start, std::min<size_t>(i - start, 255));
            start = i + 1;
        }
    }
    if ((head & kHeroNameBit) != 0)
        Singleton<GameLogic::GameManager>::Instance()->GetHeroData().HeroName = "Hero";
    const uint16_t pick = static_cast<uint16_t>(head >> 16);
    if ((head & kTalkBit) == 0)
    {
        auto msg = std::make_shared<CppMsg::CppMsgName>();
        msg->usType = (head & 0x8000u) != 0 ? pick : kNameFuzzTypes[pick % std::size(kNameFuzzTypes)];
        msg->dwData = word;
        msg->usPosX = head & 0x7Fu;
        msg->usPosY = (head >> 8) & 0x7Fu;
        msg->szBufs = std::move(texts);
        Network::StructMsg::MsgName::HandleStructMsg(msg);
    }
    else if ((head & kPageBit) == 0)
    {
        auto msg = std::make_shared<CppMsg::CppMsgTalk>();
        msg->unTxtAttribute = (head & 0x8000u) != 0 ? pick : kTalkFuzzChannels[pick % std::size(kTalkFuzzChannels)];
        msg->dwTime = word;
        msg->dwLookFace = word >> 8;
        msg->dwWordsColor = word * 2654435761u;
        msg->szBufs = std::move(texts);
        Network::StructMsg::MsgTalk::HandleStructMsg(msg);
    }
    else
    {
        // A pigeon page: the texts in pairs of sender and words.
        auto msg = std::make_shared<CppMsg::CppMsgMessageList>();
        msg->usIndex = static_cast<int32_t>(head & 0x3u);
        msg->usAmount = static_cast<int32_t>((head >> 8) & 0x7u);
        msg->nPageNo = static_cast<int32_t>(word);
        for (size_t i = 0; i + 1 < texts.size(); i += 2)
        {
            auto entry = std::make_shared<CppMsg::CppMsgMessageList_Message_t>();
            entry->szName = texts[i];
            entry->szWords = texts[i + 1];
            entry->nAddition = static_cast<int32_t>(word);
            msg->tMessages.push_back((i / 2) % 5 == 4 ? nullptr : entry);
        }
        Network::StructMsg::MsgMessageList::HandleStructMsg(msg);
    }
    // A fresh game data now and then, so that state from earlier inputs does not pile up.
    if ((head & 0x40u) != 0)
    {
        Singleton<GameLogic::GameManager>::Release();
        Singleton<GameLogic::ChatHistory>::Release();
        Singleton<GameLogic::ChatLogic>::Release();
        MessageHelper::ResetForTests();
    }
    return 0;
}
