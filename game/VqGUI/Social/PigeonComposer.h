// The pigeon composer's rules apart from its window: what a typed character, an emotion, a
// picked link or a booth number does to the text, the checks before sending, the message sent
// and the overlay that draws the input's visible text with the link decorated. Every refusal is
// the id of the tip to show (0 for none); the text stays as it was.
//
// The player's own text never carries a marker or a tag: typed, pasted and picked texts have
// '<', '{' and '}' replaced by look-alikes, so the one picked link is the only link that travels.
#pragma once

#include "game/GameLogic/PigeonSend.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <functional>
#include <optional>

namespace GameLogic
{
class Item;
class SocialDataBase;
} // namespace GameLogic

namespace VqGUI::Social
{
// The string-table texts of the composer.
namespace PigeonTips
{
constexpr int kPresentSuffix = 30520;
constexpr int kRankOneSuffix = 30521;
constexpr int kBoothEmpty = 30522;
constexpr int kBoothRange = 30523;
constexpr int kBoothLinkFormat = 30524;
constexpr int kTooLong = 30525;
constexpr int kSecondLink = 30526;
constexpr int kNotAffordable = 30527;
constexpr int kEmpty = 30528;
constexpr int kLevelTooLow = 30529;
constexpr int kCostFree = 30530;
constexpr int kCostToken = 30531;
constexpr int kCostMoney = 30532;
constexpr int kCostLabelFormat = 30533;
constexpr int kCostLabelVip = 30534;
constexpr int kBoothDigit = 30535;
constexpr int kConfirmTitle = 10077;
constexpr int kConfirmOk = 30066;
constexpr int kConfirmCancel = 30067;
} // namespace PigeonTips

// What the send check needs of the hero.
struct PigeonHero
{
    uint32_t level = 0;
    uint32_t vipLevel = 0;
    uint32_t money = 0;      // m_EMoney
    uint32_t tokenMoney = 0; // m_TokenMoney
    uint64_t userId = 0;
};

class PigeonComposer
{
public:
    static constexpr size_t kMaxBytes = 80;
    static constexpr uint32_t kPigeonPrice = 5;
    static constexpr uint32_t kVipNoTokenLevel = 4;
    static constexpr uint32_t kMinLevel = 50;
    static constexpr int kMaxBoothNumber = 98;
    static constexpr int32_t kEnemyColour = 0xFF0000;
    static constexpr int32_t kPlainColour = 0xFFFFFF;
    static constexpr int32_t kRankOneColour = 0xFFC71A;

    // Bytes of a text in the game servers' code page.
    static size_t ByteLength(std::string_view text);

    explicit PigeonComposer(GameLogic::PigeonSend& data) : m_Data(&data) {}
    void SetData(GameLogic::PigeonSend& data) { m_Data = &data; }
    GameLogic::PigeonSend& Data() const { return *m_Data; }

    // The input's full text.
    std::string text;
    // Links appended since the link was last found deleted.
    int linkCount = 0;

    // A character about to be typed into `current`: the one to insert (a look-alike for a
    // marker or tag opener), or 0 to drop it; `tip` is set when the text is full.
    char16_t ValidateInput(const std::string& current, char16_t added, int& tip) const;
    // Text pasted or set as a whole, as the input keeps it.
    static std::string NeutraliseTyped(std::string_view typed);

    // An emotion code appended when it fits; the tip otherwise.
    int AddEmotion(const std::string& code);
    // Appends a link's text when no other link is in the text and it fits.
    bool AddInfoText(const std::string& linkText, int& tip);
    // Appends and records one link (the text neutralised first); the tip of a refusal.
    int AddLink(GameLogic::PIGEON_MSG_INFO_TYPE type, int32_t id, const std::string& linkText, int32_t colour);

    // The link texts of a picked item, creature or enemy, and their colours.
    static std::string ItemLinkText(const GameLogic::Item& item, int32_t& colour);
    static std::string PetLinkText(const GameLogic::Item& pet, int32_t& colour);
    int PickItem(const GameLogic::Item& item);
    int PickPet(const GameLogic::Item& pet);
    int PickEnemy(const GameLogic::SocialDataBase& enemy);
    // The booth pad's number; `hasNavigation` tells whether the booth table has an entry at it.
    int SetBoothNumber(const std::string& number, const std::function<bool(int)>& hasNavigation);

    // False (with its tip) when the link's text occurs more than once.
    bool CheckMsgInfo(const std::string& message, int& tip) const;

    bool Affordable(const PigeonHero& hero) const;
    struct SendPlan
    {
        int tip = 0;              // a refusal; nothing else is set
        std::string display;      // the message with the link decorated
        int costLine = 0;         // 30530, 30531 or 30532
        std::string pendingText;  // what goes to the server
    };
    SendPlan PlanSend(const PigeonHero& hero) const;
    // The cost label: 30534 from VIP level 4, else 30533 with the token-paid pigeons left.
    int CostLabelText(uint32_t vipLevel) const { return vipLevel >= kVipNoTokenLevel ? PigeonTips::kCostLabelVip
                                                                                      : PigeonTips::kCostLabelFormat; }

    // The overlay of the input's visible text `shown` (the tail of `text` when scrolled).
    struct Overlay
    {
        std::string overlay;   // what the overlay label shows
        std::string lastShown; // the plain text it mirrors
    };
    Overlay BuildOverlay(const std::string& shown) const;

private:
    GameLogic::PigeonSend* m_Data;
};
} // namespace VqGUI::Social
