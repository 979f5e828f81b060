// The rows of the connection log: one login (server, region, time, device, the newest marked
// online), the separators between days and years, and the information view of one login.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/Base/DateTimeValue.h"

#include <cstdint>
#include <functional>
#include <string>

struct MonoImage;
struct MonoClass;

namespace AppLogic::MainScene::ConnectionLog
{
class AppConnectionLogItem : public OrvaneEngine::MonoBehaviour
{
public:
    using ClickCallback = std::function<void(AppConnectionLogItem&)>;

    void SetData(const std::string& serverName, const std::string& ip, const std::string& timeStamp, int device,
                 const std::string& location, bool online, const std::string& passportName,
                 const std::string& deviceModel, int channel);
    // Shows as many characters as the location rectangle holds at 24 per character.
    void SetLocationText(const std::string& text);
    void OnClick();
    void SetClickCallback(ClickCallback callback) { m_Click = std::move(callback); }

    std::string ServerName;
    std::string IpAddress;
    std::string Location;
    int64_t TimeStampLong = 0;
    int Device = 0;
    bool Online = false;
    std::string PassportName;
    std::string DeviceName;
    int Channel = 0;

    // The first count characters (code points) of a UTF-8 text.
    static std::string FirstCharacters(const std::string& text, size_t count);
    static size_t CharacterCount(const std::string& text);

    static constexpr float kCharacterWidth = 24.0f;
    static constexpr const char* kLocationCut = "|";
    static constexpr const char* kTimePattern = "yyyy-MM-dd HH:mm";
    static constexpr int kChannelOneServerText = 20046;
    static constexpr const char* kServerPart = "ServerText";
    static constexpr const char* kLocationPart = "LocationText";
    static constexpr const char* kTimePart = "TimeText";
    static constexpr const char* kDevicePhonePart = "DevicePhone";
    static constexpr const char* kDevicePhoneOnlinePart = "DevicePhoneOnline";
    static constexpr const char* kDeviceTabletPart = "DeviceTablet";
    static constexpr const char* kDeviceTabletOnlinePart = "DeviceTabletOnline";

    static MonoClass* Register(MonoImage* image);

private:
    ClickCallback m_Click;
};

class AppConnectionLogSpliter : public OrvaneEngine::MonoBehaviour
{
public:
    // The day group of a local date, against the local date of today.
    void SetData(const Base::DateTimeValue& date);
    void SetYear(int year);

    // What a day separator shows: a relative text for today, yesterday and two days ago in this
    // month, else month and day; highlighted for today.
    static std::string DayText(const Base::DateTimeValue& date, const Base::DateTimeValue& today, bool& relative,
                               bool& highlighted);

    static constexpr const char* kRelativePart = "RelativeText";
    static constexpr const char* kMonthDayPart = "MonthDayText";
    static constexpr const char* kYearPart = "YearText";
    static constexpr const char* kToday = "Today";
    static constexpr const char* kYesterday = "Yesterday";
    static constexpr const char* kTwoDaysAgo = "Two days ago";
    static constexpr const char* kMonthDayPattern = "MM-dd";

    static MonoClass* Register(MonoImage* image);
};

class AppConnectionLogInformationDlg : public OrvaneEngine::MonoBehaviour
{
public:
    void SetData(const AppConnectionLogItem& row);
    void ShowDeviceModel(const AppConnectionLogItem& row);
    void HideDeviceModel();
    void OnBtnReturn();
    void Lockdown();
    void SetLockCallback(std::function<void(const std::string&)> callback) { m_Lock = std::move(callback); }
    bool IsModelShown() const;

    static constexpr const char* kDefaultPassport = "-";
    static constexpr const char* kAddressSeparator = " ";
    static constexpr const char* kTimePart = "InfoTime";
    static constexpr const char* kPassportPart = "InfoPassport";
    static constexpr const char* kAddressPart = "InfoAddress";
    static constexpr const char* kServerPart = "InfoServer";
    static constexpr const char* kModelRowPart = "ModelRow";
    static constexpr const char* kModelNamePart = "ModelNameRow";
    static constexpr const char* kModelTextPart = "ModelText";

    static MonoClass* Register(MonoImage* image);

private:
    std::string m_Passport;
    std::function<void(const std::string&)> m_Lock;
};
} // namespace AppLogic::MainScene::ConnectionLog
