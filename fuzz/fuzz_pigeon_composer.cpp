// A player types, pastes and picks whatever they like into a pigeon, and link names come from the
// game server: any bytes drive the composer's typing check, emotions, links, booth numbers,
// deletions, the overlay of a scrolled input and the send. Whatever is sent is read back as the
// world channel reads it: at most one link, no tag the player wrote, the text within 80 bytes of
// the game's code page plus the one link's marker.
#include "game/GameLogic/ChatHistory.h"
#include "game/GameLogic/ChatMarkupScan.h"
#include "game/GameLogic/PigeonSend.h"
#include "game/GameLogic/SocialData.h"
#include "game/Global/GameLog.h"
#include "game/Network/StructMsg/PigeonText.h"
#include "game/VqGUI/Social/PigeonComposer.h"

#include "Runtime/Utilities/UTF8.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace PigeonComposerFuzz
{
using VqGUI::Social::PigeonComposer;

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint32_t Word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | Byte();
        return v;
    }
    std::string Bytes()
    {
        const size_t n = Byte();
        const size_t take = n < size - at ? n : size - at;
        std::string out(reinterpret_cast<const char*>(data + at), take);
        at += take;
        return out;
    }
};

size_t Count(const std::string& text, const char* what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

void CheckSent(const PigeonComposer& composer, const std::string& pending)
{
    uint64_t sender = 0;
    std::string body;
    if (!Network::StructMsg::ParsePigeonText(pending, sender, body) || sender != 77)
        __builtin_trap();
    size_t allowance = PigeonComposer::kMaxBytes;
    if (const auto sign = composer.Data().GetPigeonSignInfo())
        allowance += PigeonComposer::ByteLength(
            GameLogic::ChatMarkup::PigeonLinkMarker(sign->signType, sign->signId, 99, sign->signText));
    if (PigeonComposer::ByteLength(body) > allowance)
        __builtin_trap();
    GameLogic::ChatHistoryItem item;
    item.ChannelType = GameLogic::ChatHistoryItem::kWorldChannel;
    item.ContentText = body;
    std::vector<GameLogic::SpecialTextIndexInfo> records;
    const std::string shown = GameLogic::ChatHistoryItem::ParseText(GameLogic::DisplayContentStyleType::ContentOnly,
                                                                    &item, records, std::string());
    size_t links = 0;
    for (const auto& r : records)
        links += r.IsLink() ? 1 : 0;
    // Each link shows its name in the chat's brackets; no other '<' may remain.
    if (links > 1 || Count(shown, "<") != links)
        __builtin_trap();
    if (Count(GameLogic::ChatHistoryItem::LinkMarkup(shown, 0, records), "<a href=") > 1)
        __builtin_trap();
}
} // namespace PigeonComposerFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace PigeonComposerFuzz;
    static const bool quiet = []
    {
        SetGameLogSink([](GameLogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    GameLogic::PigeonSend pigeons;
    PigeonComposer composer(pigeons);
    Reader in{data, size};
    int steps = 0;
    while (in.More() && ++steps < 64)
    {
        switch (in.Byte() % 8)
        {
        case 0: // typing, one UTF-16 unit at a time
        {
            const std::string units = in.Bytes();
            for (size_t i = 0; i + 1 < units.size(); i += 2)
            {
                const char16_t c = static_cast<char16_t>(static_cast<uint8_t>(units[i]) << 8 |
                                                         static_cast<uint8_t>(units[i + 1]));
                int tip = 0;
                const char16_t kept = composer.ValidateInput(composer.text, c, tip);
                if (kept != 0)
                    composer.text += UTF16UnitsToUTF8(std::u16string(1, kept));
            }
            break;
        }
        case 1: // a paste: any bytes, unchecked
            composer.text += in.Bytes();
            break;
        case 2:
            composer.AddEmotion(in.Bytes());
            break;
        case 3:
        {
            const auto type = static_cast<GameLogic::PIGEON_MSG_INFO_TYPE>(in.Byte() % 4);
            const auto id = static_cast<int32_t>(in.Word());
            const auto colour = static_cast<int32_t>(in.Word());
            composer.AddLink(type, id, in.Bytes(), colour);
            break;
        }
        case 4:
        {
            const uint8_t navigation = in.Byte();
            composer.SetBoothNumber(in.Bytes(), [navigation](int n) { return (n + navigation) % 3 == 0; });
            break;
        }
        case 5:
        {
            const size_t cut = in.Byte();
            composer.text.resize(composer.text.size() > cut ? composer.text.size() - cut : 0);
            break;
        }
        case 6:
        {
            const std::u16string units = UTF8ToUTF16Units(composer.text);
            const size_t visible = in.Byte();
            const std::u16string shown = units.substr(units.size() > visible ? units.size() - visible : 0);
            const PigeonComposer::Overlay overlay = composer.BuildOverlay(UTF16UnitsToUTF8(shown));
            (void)overlay;
            break;
        }
        default:
        {
            VqGUI::Social::PigeonHero hero;
            hero.level = in.Byte();
            hero.vipLevel = in.Byte() % 8;
            hero.money = in.Byte();
            hero.tokenMoney = in.Byte();
            hero.userId = 77;
            pigeons.SetPigeonTimesByToken(static_cast<int8_t>(in.Byte()));
            const PigeonComposer::SendPlan plan = composer.PlanSend(hero);
            if (plan.tip == 0)
                CheckSent(composer, plan.pendingText);
            break;
        }
        }
    }
    return 0;
}
