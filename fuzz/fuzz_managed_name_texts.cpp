// Name messages as other players shape them through the game server: any type, numbers and
// texts, handed to the handler against the minimal game data.
#include "GameMessages.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/GameLog.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/MsgName.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
// The types the handler acts on, so that most inputs reach a branch.
constexpr uint16_t kNameFuzzTypes[] = {3, 11, 16, 25, 30, 38, 60, 113, 125, 190, 191, 300, 308, 628, 641, 662};

uint32_t TakeNameFuzzWord(const uint8_t*& data, size_t& size)
{
    uint32_t value = 0;
    const size_t n = size < 4 ? size : 4;
    memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    SetGameLogSink([](GameLogLevel, const std::string&) {});
    auto msg = std::make_shared<CppMsg::CppMsgName>();
    const uint32_t head = TakeNameFuzzWord(data, size);
    msg->usType = (head & 0x8000u) != 0 ? (head >> 16) : kNameFuzzTypes[(head >> 16) % std::size(kNameFuzzTypes)];
    msg->dwData = TakeNameFuzzWord(data, size);
    msg->usPosX = head & 0xFFu;
    msg->usPosY = (head >> 8) & 0x7Fu;
    // Texts separated by zero bytes, as GB bytes; the record's length bytes keep each below 256.
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i)
    {
        if (i == size || data[i] == 0)
        {
            msg->szBufs.emplace_back(text + start, std::min<size_t>(i - start, 255));
            start = i + 1;
        }
    }
    Network::StructMsg::MsgName::HandleStructMsg(msg);
    // A fresh game data now and then, so that state from earlier inputs does not pile up.
    if ((head & 0x40u) != 0)
    {
        Singleton<GameLogic::GameManager>::Release();
        MessageHelper::ResetForTests();
    }
    return 0;
}
