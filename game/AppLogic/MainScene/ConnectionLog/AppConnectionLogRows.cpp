/*
 * Fills the visible parts of a login row, a day or year separator and the detail view of one
 * login. A row's SetData stores the full values in its public fields and shortens only what it
 * displays; the detail view reads those fields, so a row has to be filled before it is handed
 * over. The parts are reached by object name through ScreenParts. Taps leave through callbacks:
 * the row passes itself, the detail view the passport name it kept.
 */
#include "game/AppLogic/MainScene/ConnectionLog/AppConnectionLogRows.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AccountStoreFile.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/Base/TimeStamp.h"
#include "game/Global/ServerText.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/Resource/AppleDeviceModelIdentifier.h"
#include "scripting-api/Color.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/Text.h"

#include <cmath>

namespace AppLogic::MainScene::ConnectionLog
{
namespace
{
constexpr OrvaneEngine::Color kTodayColour(0.88f, 0.435f, 0.134f, 1.0f);

MonoClass* BehaviourClass()
{
    return mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour));
}

Base::DateTimeValue LocalDateOf(int64_t seconds)
{
    // The conversion takes a stamp as text, so the number is written out in decimal first.
    return Base::TimeStamp::StampToDateTime(std::to_string(seconds));
}

// The two device kinds' icons: 0 and 2 the phone, 1 the tablet; others none.
void ShowDevice(const ScreenParts& parts, int device, bool online, const char* phone, const char* phoneOnline,
                const char* tablet, const char* tabletOnline)
{
    const bool isPhone = device == 0 || device == 2;
    const bool isTablet = device == 1;
    parts.Show(phone, isPhone);
    // The online mark comes in addition to the plain one: device 2 online shows both phone and
    // phoneOnline. All four parts are set on each call, so a refilled row keeps no mark of its
    // former login.
    parts.Show(phoneOnline, isPhone && online);
    parts.Show(tablet, isTablet);
    parts.Show(tabletOnline, isTablet && online);
}
} // namespace

// ---- A login ----

size_t AppConnectionLogItem::CharacterCount(const std::string& text)
{
    size_t count = 0;
    // In UTF-8 a byte of the form 10xxxxxx continues a character, so only the other bytes are
    // counted: a character of three bytes adds one.
    for (const unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

std::string AppConnectionLogItem::FirstCharacters(const std::string& text, size_t count)
{
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        // Tested at the start of a character, so the cut never splits one. For "aéb" and count 2,
        // the é takes bytes 1 and 2, and the b at byte 3 ends the copy with "aé". A text with no
        // more than count characters is returned whole.
        if (seen == count)
            return text.substr(0, i);
        ++seen;
    }
    return text;
}

void AppConnectionLogItem::SetData(const std::string& serverName, const std::string& ip, const std::string& timeStamp,
                                   int device, const std::string& location, bool online,
                                   const std::string& passportName, const std::string& deviceModel, int channel)
{
    // On channel 1 the name passed in is ignored and a fixed text from the string table stands in
    // for it.
    if (channel == 0)
        ServerName = serverName;
    else if (channel == 1)
        ServerName = ZQ::GET_STR(kChannelOneServerText);
    IpAddress = ip;
    Location = location;
    int64_t stamp = 0;
    // A stamp that does not parse counts as 0, so the row shows the date of the epoch instead of
    // failing.
    TimeStampLong = AccountStoreFile::ParseInt64(timeStamp, stamp) ? stamp : 0;
    Device = device;
    Online = online;
    PassportName = passportName;
    DeviceName = deviceModel;
    Channel = channel;
    const ScreenParts parts(this);
    parts.SetText(kServerPart, ServerText::Plain(ServerName));

    // Only this copy is cut, at the first "|": "A|B" shows "A", while Location keeps the whole
    // text for the detail view. A text that begins with the mark is not cut, as nothing would be
    // left of it.
    std::string shown = ServerText::WellFormed(location);
    const size_t cut = shown.find(kLocationCut);
    if (cut != std::string::npos && cut > 0)
        shown.resize(cut);
    SetLocationText(shown);
    parts.SetText(kTimePart, LocalDateOf(TimeStampLong).ToString(kTimePattern));
    ShowDevice(parts, device, online, kDevicePhonePart, kDevicePhoneOnlinePart, kDeviceTabletPart,
               kDeviceTabletOnlinePart);
}

void AppConnectionLogItem::SetLocationText(const std::string& text)
{
    const ScreenParts parts(this);
    const OrvaneEngine::GameObjectRef location = parts.Object(kLocationPart);
    const OrvaneEngine::RectTransformRef rect =
        location ? OrvaneEngine::RectTransformRef::From(location.get_transform()) : OrvaneEngine::RectTransformRef();
    // With no rectangle there is nothing to measure, and the label keeps its text.
    if (!rect)
        return;
    const float width = rect.get_rect().get_width();
    const size_t characters = CharacterCount(text);
    // With a width of 100, five characters need 120, so floor(100 / 24) = 4 are shown; at exactly
    // 96, four still fit. A width of zero or less leaves an empty text, and one that is not finite
    // shows the text uncut.
    if (std::isfinite(width) && width < kCharacterWidth * static_cast<float>(characters))
    {
        const float fits = width > 0.0f ? std::floor(width / kCharacterWidth) : 0.0f;
        parts.SetText(kLocationPart, ServerText::Plain(FirstCharacters(text, static_cast<size_t>(fits))));
        return;
    }
    parts.SetText(kLocationPart, ServerText::Plain(text));
}

void AppConnectionLogItem::OnClick()
{
    if (m_Click)
        m_Click(*this);
}

MonoClass* AppConnectionLogItem::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "AppConnectionLogItem")
        .Parent(BehaviourClass())
        .CppType<AppConnectionLogItem>()
        .Method<&AppConnectionLogItem::OnClick>("OnClick");
}

// ---- Separators ----

std::string AppConnectionLogSpliter::DayText(const Base::DateTimeValue& date, const Base::DateTimeValue& today,
                                             bool& relative, bool& highlighted)
{
    relative = false;
    highlighted = false;
    // The days of the month are subtracted, which is only meaningful within one month, hence the
    // test of month and year. On March 1, a login of February 28 therefore gets "02-28" and not
    // "Yesterday"; on March 10, one of March 8 gives 2.
    const int d = today.Day() - date.Day();
    if (date.Month() == today.Month() && date.Year() == today.Year() && d < 3)
    {
        relative = true;
        highlighted = d == 0;
        switch (d)
        {
        case 0:
            return kToday;
        case 1:
            return kYesterday;
        case 2:
            return kTwoDaysAgo;
        default:
            return std::string(); // a date after today sets no text
        }
    }
    return date.ToString(kMonthDayPattern);
}

void AppConnectionLogSpliter::SetData(const Base::DateTimeValue& date)
{
    bool relative = false;
    bool highlighted = false;
    // Today is read at the moment of this call, so a separator keeps its wording past midnight
    // until it is filled again.
    const std::string text = DayText(date, Base::TimeStamp::LocalNow(), relative, highlighted);
    const ScreenParts parts(this);
    parts.Show(kRelativePart, relative);
    parts.Show(kMonthDayPart, !relative);
    parts.Show(kYearPart, false);
    parts.SetText(relative ? kRelativePart : kMonthDayPart, text);
    if (relative && highlighted)
        if (auto* label = parts.Get<OrvaneEngine::UI::Text>(kRelativePart))
            label->set_color(kTodayColour);
}

void AppConnectionLogSpliter::SetYear(int year)
{
    const ScreenParts parts(this);
    // The three parts share one object, so the two day parts are hidden here, just as SetData
    // hides the year.
    parts.Show(kRelativePart, false);
    parts.Show(kMonthDayPart, false);
    parts.Show(kYearPart, true);
    parts.SetText(kYearPart, std::to_string(year));
}

MonoClass* AppConnectionLogSpliter::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "AppConnectionLogSpliter")
        .Parent(BehaviourClass())
        .CppType<AppConnectionLogSpliter>();
}

// ---- The information view ----

void AppConnectionLogInformationDlg::SetData(const AppConnectionLogItem& row)
{
    const ScreenParts parts(this);
    for (const char* mark : {AppConnectionLogItem::kDevicePhonePart, AppConnectionLogItem::kDevicePhoneOnlinePart,
                             AppConnectionLogItem::kDeviceTabletPart, AppConnectionLogItem::kDeviceTabletOnlinePart})
        parts.Show(mark, false);
    parts.SetText(kTimePart, LocalDateOf(row.TimeStampLong).ToString(AppConnectionLogItem::kTimePattern));
    // The name is kept as it came, because Lockdown needs the real one; the label gets only the
    // form made by TransForShow.
    m_Passport = row.PassportName;
    // The dash stays when no passport is current.
    std::string passport = kDefaultPassport;
    if (Singleton<PassportInfoMgr>::Get()->GetCurrPassport())
        passport = PassportInfoMgr::TransForShow(row.PassportName);
    parts.SetText(kPassportPart, passport);
    parts.SetText(kAddressPart, ServerText::Plain(row.IpAddress + kAddressSeparator + row.Location));
    parts.SetText(kServerPart, ServerText::Plain(row.ServerName));
    ShowDevice(parts, row.Device, row.Online, AppConnectionLogItem::kDevicePhonePart,
               AppConnectionLogItem::kDevicePhoneOnlinePart, AppConnectionLogItem::kDeviceTabletPart,
               AppConnectionLogItem::kDeviceTabletOnlinePart);
    // The model row belongs to channel 0 logins from device 1; a phone login, or any on channel 1,
    // hides it.
    if (row.Channel == 0)
    {
        if (row.Device == 1)
            ShowDeviceModel(row);
        else
            HideDeviceModel();
    }
    else if (row.Channel == 1)
    {
        HideDeviceModel();
    }
}

void AppConnectionLogInformationDlg::ShowDeviceModel(const AppConnectionLogItem& row)
{
    const ScreenParts parts(this);
    parts.Show(kModelRowPart, true);
    parts.Show(kModelNamePart, true);
    std::string name;
    // With no table, or a model the table does not know, the name stays empty and the identifier
    // from the login is shown instead.
    if (auto* table = VqGUI::Resource::AppleDeviceModelIdentifier::GetInstance())
        name = table->GetModelName(row.DeviceName).value_or(std::string());
    parts.SetText(kModelTextPart, ServerText::Plain(name.empty() ? row.DeviceName : name));
}

void AppConnectionLogInformationDlg::HideDeviceModel()
{
    const ScreenParts parts(this);
    parts.Show(kModelRowPart, false);
    parts.Show(kModelNamePart, false);
}

bool AppConnectionLogInformationDlg::IsModelShown() const
{
    // ScreenParts takes a non-const pointer, hence the cast; the object is only read.
    const OrvaneEngine::GameObjectRef row =
        ScreenParts(const_cast<AppConnectionLogInformationDlg*>(this)).Object(kModelRowPart);
    return row && row.get_activeSelf();
}

void AppConnectionLogInformationDlg::OnBtnReturn()
{
    // Hides the view without destroying it, so the parts and m_Passport stay until the next
    // SetData.
    OrvaneEngine::MonoBehaviourRef(this).get_gameObject().SetActive(false);
}

void AppConnectionLogInformationDlg::Lockdown()
{
    // Without a callback the tap does nothing.
    if (m_Lock)
        m_Lock(m_Passport);
}

MonoClass* AppConnectionLogInformationDlg::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "AppConnectionLogInformationDlg")
        .Parent(BehaviourClass())
        .CppType<AppConnectionLogInformationDlg>()
        .Method<&AppConnectionLogInformationDlg::OnBtnReturn>("OnBtnReturn")
        .Method<&AppConnectionLogInformationDlg::Lockdown>("Lockdown");
}
} // namespace AppLogic::MainScene::ConnectionLog
