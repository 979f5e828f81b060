/*
 * Turns what a player types or picks into one pigeon message holding at most one link. The Pick
 * methods and SetBoothNumber build a link's text and colour, and AddLink appends it to `text` and
 * records it in the PigeonSend data. PlanSend and BuildOverlay later find the link again by
 * searching for that recorded text, so the two must match letter for letter. PlanSend sends
 * nothing: it returns either a tip or the finished strings.
 */
#include "game/VqGUI/Social/PigeonComposer.h"

#include "Runtime/Utilities/UTF8.h"
#include "game/GameLogic/ChatLogic.h"
#include "game/GameLogic/ChatMarkupScan.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/SocialData.h"
#include "game/Network/StringEncodingConvert.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/Social/SocialTexts.h"

#include <charconv>

namespace VqGUI::Social
{
namespace CM = GameLogic::ChatMarkup;

namespace
{
// The link's text when it is in the message, else none; an empty link text is no link.
std::optional<GameLogic::SIGN_INFO> LinkIn(const GameLogic::PigeonSend& data, const std::string& message)
{
    // Deleting the link from the input leaves its record in place until the next AddInfoText, so
    // the record alone does not prove a link: its text must still be found.
    std::optional<GameLogic::SIGN_INFO> sign = data.GetPigeonSignInfo();
    // Searching for an empty string succeeds at position 0, hence the separate test for an empty
    // link text.
    if (!sign || sign->signText.empty() || message.find(sign->signText) == std::string::npos)
        return std::nullopt;
    return sign;
}

std::string Decorated(const std::string& linkText)
{
    return FillFormat(kLinkDecoration, {linkText});
}
} // namespace

size_t PigeonComposer::ByteLength(std::string_view text)
{
    // Measured after conversion because the UTF-8 length differs: a common Chinese character takes
    // two bytes in GB and three in UTF-8, so 40 of them fill kMaxBytes.
    return Network::StringEncodingConvert::ConvertToGb(std::string(text)).size();
}

std::string PigeonComposer::NeutraliseTyped(std::string_view typed)
{
    return CM::TypedNeutralised(typed);
}

char16_t PigeonComposer::ValidateInput(const std::string& current, char16_t added, int& tip) const
{
    tip = 0;
    // A character dropped here gives no tip; only a full text does.
    if (!GameLogic::ChatLogic::isEmojiCharacter(added) || added == 0)
        return 0;
    // Measures the text before the character goes in; PlanSend measures the whole message again.
    if (ByteLength(current) >= kMaxBytes)
    {
        tip = PigeonTips::kTooLong;
        return 0;
    }
    return CM::TypedNeutralised(added);
}

// The code is neutralised before it is measured, so the length checked is that of the text really
// appended. Exactly 80 bytes still fit.
int PigeonComposer::AddEmotion(const std::string& code)
{
    const std::string safe = CM::TypedNeutralised(code);
    if (ByteLength(safe) + ByteLength(text) > kMaxBytes)
        return PigeonTips::kTooLong;
    text += safe;
    return 0;
}

// Only changes the text and the count; recording the link is left to AddLink, which does so when
// this returns true.
bool PigeonComposer::AddInfoText(const std::string& linkText, int& tip)
{
    tip = 0;
    if (linkCount > 0)
    {
        const std::optional<GameLogic::SIGN_INFO> sign = m_Data->GetPigeonSignInfo();
        // The count is not lowered when the player edits the text, so a missing link text is how a
        // deletion is noticed.
        if (sign && text.find(sign->signText) == std::string::npos)
        {
            // The player deleted the link: a new one may take its place.
            linkCount = 0;
            m_Data->Clear();
        }
        else
        {
            tip = PigeonTips::kSecondLink;
            return false;
        }
    }
    // Comes after the deleted link's record is cleared: a new link refused for its length leaves
    // no record behind, and linkCount at 0.
    if (ByteLength(text) + ByteLength(linkText) > kMaxBytes)
    {
        tip = PigeonTips::kTooLong;
        return false;
    }
    ++linkCount;
    text += linkText;
    return true;
}

int PigeonComposer::AddLink(GameLogic::PIGEON_MSG_INFO_TYPE type, int32_t id, const std::string& linkText,
                            int32_t colour)
{
    // The neutralised text is both appended and recorded. Recording the raw name would make later
    // searches miss a link whose name holds a replaced character.
    const std::string safe = CM::TypedNeutralised(linkText);
    int tip = 0;
    if (AddInfoText(safe, tip))
        m_Data->AddPigeonSignInfo(type, id, safe, colour);
    return tip;
}

std::string PigeonComposer::ItemLinkText(const GameLogic::Item& item, int32_t& colour)
{
    std::string linkText;
    colour = kPlainColour;
    // Status 1 and anything that is not equipment get the bare name in the plain colour; only the
    // other branch adds quality and additions.
    if (item.TestStatus(1) || !item.IsEquipment())
    {
        linkText = item.GetMonsterName();
    }
    else
    {
        // The parts follow in a fixed order: quality name, god addition, addition, then the
        // present suffix. An addition of 0 adds nothing.
        linkText = item.GetQualityName(true, false, false);
        colour = static_cast<int32_t>(GameLogic::Item::GetQualityColoValuer(item.GetQuality()));
        if (item.GetGodAddition() != 0)
            linkText += item.GetGodAdditionStr();
        if (const uint32_t addition = item.GetAddition(); addition != 0)
            linkText += FillFormat(kAdditionFormat, {std::to_string(addition)});
    }
    if (item.IsSystemPresent() || item.IsCreditBuyItem())
        linkText += ZQ::GET_STR(PigeonTips::kPresentSuffix);
    return linkText;
}

// Rank 1 alone gets a suffix and its own colour; for other ranks the format's third argument is
// empty.
std::string PigeonComposer::PetLinkText(const GameLogic::Item& pet, int32_t& colour)
{
    std::string suffix;
    colour = kPlainColour;
    if (pet.DynamicRank == 1)
    {
        suffix = ZQ::GET_STR(PigeonTips::kRankOneSuffix);
        colour = kRankOneColour;
    }
    return FillFormat(kPetLinkFormat, {pet.GetMonsterName(), pet.GetMonsterQualityLevName(), suffix});
}

int PigeonComposer::PickItem(const GameLogic::Item& item)
{
    int32_t colour = kPlainColour;
    const std::string linkText = ItemLinkText(item, colour);
    return AddLink(GameLogic::PIGEON_MSG_INFO_ITEM, static_cast<int32_t>(item.Id()), linkText, colour);
}

int PigeonComposer::PickPet(const GameLogic::Item& pet)
{
    int32_t colour = kPlainColour;
    const std::string linkText = PetLinkText(pet, colour);
    return AddLink(GameLogic::PIGEON_MSG_INFO_MONSTER, static_cast<int32_t>(pet.Id()), linkText, colour);
}

int PigeonComposer::PickEnemy(const GameLogic::SocialDataBase& enemy)
{
    return AddLink(GameLogic::PIGEON_MSG_INFO_ENEMY, static_cast<int32_t>(enemy.Id), enemy.Name, kEnemyColour);
}

int PigeonComposer::SetBoothNumber(const std::string& number, const std::function<bool(int)>& hasNavigation)
{
    if (number.empty())
        return PigeonTips::kBoothEmpty;
    int n = -1;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), n);
    // The whole string must be a number from 0 to kMaxBoothNumber: "12a" stops the parse before
    // the end and "99" is over 98, so both get the range tip.
    if (error != std::errc() || end != number.data() + number.size() || n < 0 || n > kMaxBoothNumber)
        return PigeonTips::kBoothRange;
    // A valid number without a booth entry adds no link and returns 0, so the caller sees no tip.
    if (!hasNavigation || !hasNavigation(n))
        return 0;
    const std::string linkText = FillFormat(ZQ::GET_STR(PigeonTips::kBoothLinkFormat), {std::to_string(n)});
    return AddLink(GameLogic::PIGEON_MSG_INFO_BOOTH, n, linkText, kPlainColour);
}

bool PigeonComposer::CheckMsgInfo(const std::string& message, int& tip) const
{
    tip = 0;
    const std::optional<GameLogic::SIGN_INFO> sign = m_Data->GetPigeonSignInfo();
    if (!sign || sign->signText.empty())
        return true;
    const size_t first = message.find(sign->signText);
    // The second search starts behind the first hit, so overlapping matches do not count. With the
    // link "ab", "ab x ab" is refused and "ab x" passes.
    if (first == std::string::npos || message.find(sign->signText, first + sign->signText.size()) == std::string::npos)
        return true;
    tip = PigeonTips::kSecondLink;
    return false;
}

bool PigeonComposer::Affordable(const PigeonHero& hero) const
{
    const bool free = m_Data->GetVipFreePigeonTimes(hero.level, hero.vipLevel) > 0;
    const bool money = hero.money >= kPigeonPrice;
    const bool token = hero.tokenMoney >= kPigeonPrice;
    // From this VIP level any one means of paying is enough, whatever number of token-paid pigeons
    // is left.
    if (hero.vipLevel >= kVipNoTokenLevel)
        return free || money || token;
    if (free)
        return true;
    // Tokens count only while token-paid pigeons are left. With none left, 100 tokens and 4 money
    // do not pay the price of 5.
    if (m_Data->GetPigeonTimesByToken() > 0)
        return money || token;
    return money;
}

// Checks run in order: price, empty text, length, repeated link, level. The first to fail decides
// the tip.
PigeonComposer::SendPlan PigeonComposer::PlanSend(const PigeonHero& hero) const
{
    SendPlan plan;
    if (!Affordable(hero))
    {
        plan.tip = PigeonTips::kNotAffordable;
        return plan;
    }
    // Whatever reached the input without passing the typing check (a paste, a set text) is
    // neutralised here too; the look-alikes already in it stay as they are.
    const std::string message = CM::TypedNeutralised(text);
    if (message.empty())
    {
        plan.tip = PigeonTips::kEmpty;
        return plan;
    }
    // Measured on the plain message, before the marker is put in, so the marker's own characters
    // do not use up the player's 80 bytes.
    if (ByteLength(message) > kMaxBytes)
    {
        plan.tip = PigeonTips::kTooLong;
        return plan;
    }
    int tip = 0;
    if (!CheckMsgInfo(message, tip))
    {
        plan.tip = tip;
        return plan;
    }
    std::string encoded = message;
    plan.display = message;
    if (const std::optional<GameLogic::SIGN_INFO> sign = LinkIn(*m_Data, message))
    {
        const size_t at = message.find(sign->signText);
        const std::string prefix = message.substr(0, at);
        const std::string suffix = message.substr(at + sign->signText.size());
        const int colourType = m_Data->GetPigeonLinkColorType(sign->signColor);
        // The marker goes in after neutralising, which would otherwise replace its opener. The
        // server's text gets the marker, the display text the decoration, at the same place.
        encoded = prefix + CM::PigeonLinkMarker(sign->signType, sign->signId, colourType, sign->signText) + suffix;
        plan.display = prefix + Decorated(sign->signText) + suffix;
    }
    if (hero.level < kMinLevel)
    {
        // Starts from an empty plan again, since the display text is already set and a refusal
        // must carry only its tip.
        plan = SendPlan();
        plan.tip = PigeonTips::kLevelTooLow;
        return plan;
    }
    if (m_Data->GetVipFreePigeonTimes(hero.level, hero.vipLevel) > 0)
        plan.costLine = PigeonTips::kCostFree;
    else if (m_Data->GetPigeonTimesByToken() > 0 && hero.tokenMoney >= kPigeonPrice)
        plan.costLine = PigeonTips::kCostToken;
    else
        plan.costLine = PigeonTips::kCostMoney;
    plan.pendingText = FillFormat(kPigeonFormat, {std::to_string(hero.userId), encoded});
    return plan;
}

// Works from the end of the text: what is visible is taken as its tail, so the visible length
// tells how much of suffix, link and prefix to draw.
PigeonComposer::Overlay PigeonComposer::BuildOverlay(const std::string& shown) const
{
    Overlay out;
    out.lastShown = shown;
    out.overlay = CM::TypedNeutralised(shown);
    const std::optional<GameLogic::SIGN_INFO> sign = LinkIn(*m_Data, text);
    if (!sign)
        return out;
    // Lengths count UTF-16 units, as the input's character positions do.
    const std::u16string raw = UTF8ToUTF16Units(text);
    const std::u16string link = UTF8ToUTF16Units(sign->signText);
    const size_t at = raw.find(link);
    if (at == std::u16string::npos)
        return out;
    const std::u16string prefix = raw.substr(0, at);
    const std::u16string suffix = raw.substr(at + link.size());
    const size_t visible = UTF8ToUTF16Units(shown).size();
    // The visible part ends within the suffix: the link is scrolled out and the plain overlay
    // stands. This also keeps the unsigned subtraction below from wrapping.
    if (suffix.size() >= visible)
        return out;
    const size_t k = visible - suffix.size();
    const size_t n = link.size();
    const std::string tail = UTF16UnitsToUTF8(suffix);
    // The view cuts into the link. With a link of 6 units, a suffix of 3 and 7 visible, k is 4 and
    // the link's last 4 units are decorated.
    if (k <= n)
    {
        const std::string part = UTF16UnitsToUTF8(link.substr(n - k));
        out.overlay = Decorated(CM::TypedNeutralised(part)) + CM::TypedNeutralised(tail);
        out.lastShown = part + tail;
        return out;
    }
    const size_t before = k - n;
    // With 12 visible in that example k is 9, so the prefix's last 3 units lead. The test keeps
    // the start position from wrapping when more is visible than the text holds.
    const std::string head = before <= prefix.size() ? UTF16UnitsToUTF8(prefix.substr(prefix.size() - before)) : "";
    out.overlay = CM::TypedNeutralised(head) + Decorated(sign->signText) + CM::TypedNeutralised(tail);
    out.lastShown = head + sign->signText + tail;
    return out;
}
} // namespace VqGUI::Social
