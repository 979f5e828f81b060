#include "Libraries/Plugins/iOS/PushNotificationHandler.h"

#include "Classes/Orvane/DeviceSettings.h"
#include "Classes/OrvaneAppController.h"
#include "Platform/Application/Application.h"
#include "Platform/Push/PlatformNotifications.h"
#include "Platform/Push/PushClient.h"
#include "PlatformDependent/CommonWebPlugin/WebScripting.h"
#include "Runtime/JSONSerialize/JSONAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>

namespace
{
using JSONStringBuffer = rapidjson::GenericStringBuffer<rapidjson::UTF8<>, JSONAllocator>;
using NoticeWriter = rapidjson::Writer<JSONStringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JSONAllocator>;
using PrettyNoticeWriter =
    rapidjson::PrettyWriter<JSONStringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JSONAllocator>;

// The one delegate; it lives until the process ends.
std::unique_ptr<PushNotificationHandler> s_Handler;

constexpr const char* kNoticeObject = "AppStart";
constexpr int kAllNotificationTypes = 7; // badge, sound, alert

UserNotificationSettings NoticeSettings()
{
    UserNotificationAction accept;
    accept.identifier = "action1_identifier";
    accept.title = "Accept";
    accept.activationMode = 0;
    UserNotificationAction reject;
    reject.identifier = "action2_identifier";
    reject.title = "Reject";
    reject.activationMode = 1;
    reject.authenticationRequired = true;
    reject.destructive = true;

    UserNotificationCategory category;
    category.identifier = "category1";
    category.defaultContextActions = {accept, reject};

    UserNotificationSettings settings;
    settings.types = kAllNotificationTypes;
    settings.categories = {category};
    return settings;
}

template<typename Writer>
bool WriteJSON(Writer& writer, const PlatformValue& value, int depth)
{
    if (depth > 64)
        return false;
    switch (value.GetKind())
    {
    case PlatformValue::Kind::kNull:
        return writer.Null();
    case PlatformValue::Kind::kBool:
        return writer.Bool(value.AsBool());
    case PlatformValue::Kind::kInt:
        return writer.Int64(value.AsInt());
    case PlatformValue::Kind::kReal:
        return writer.Double(value.AsReal());
    case PlatformValue::Kind::kText:
        return writer.String(value.AsText().data(), static_cast<rapidjson::SizeType>(value.AsText().size()));
    case PlatformValue::Kind::kArray:
        writer.StartArray();
        for (const PlatformValue& item : value.AsArray())
        {
            if (!WriteJSON(writer, item, depth + 1))
                return false;
        }
        return writer.EndArray();
    case PlatformValue::Kind::kDictionary:
        writer.StartObject();
        for (const PlatformValue::Entry& entry : value.AsDictionary())
        {
            writer.Key(entry.first.data(), static_cast<rapidjson::SizeType>(entry.first.size()));
            if (!WriteJSON(writer, entry.second, depth + 1))
                return false;
        }
        return writer.EndObject();
    case PlatformValue::Kind::kBytes:
    case PlatformValue::Kind::kDate:
        break;
    }
    return false;
}
} // namespace

// ---- Texts ----

std::string PushNoticeText(const PlatformValue& payload)
{
    JSONStringBuffer buffer;
    NoticeWriter writer(buffer);
    auto member = [&writer](const char* name, const PlatformValue& source)
    {
        const std::string text = PlatformValueDescription(source);
        writer.Key(name);
        writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    };
    writer.StartObject();
    const PlatformValue* aps = payload.Find("aps");
    if (const PlatformValue* alert = aps ? aps->Find("alert") : nullptr)
        member("Text", *alert);
    for (const char* key : {"SecureNotifyType", "timeStamp", "passport", "param"})
    {
        if (const PlatformValue* source = payload.Find(key))
            member(key, *source);
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string PushDeviceTokenText(const PlatformValue& token)
{
    std::string text = PlatformValueDescription(token);
    std::erase(text, '<');
    std::erase(text, '>');
    std::erase(text, ' ');
    return text;
}

std::string MaskDeviceTokenText(const std::string& tokenText)
{
    if (tokenText.size() <= 8)
        return std::string(tokenText.size(), '*');
    return tokenText.substr(0, 4) + std::string(tokenText.size() - 8, '*') + tokenText.substr(tokenText.size() - 4);
}

// ---- Delegate ----

uint32_t PushNotificationHandler::RespondsTo() const
{
    return kDidRegisterForRemoteNotificationsWithDeviceToken | kDidReceiveRemoteNotification;
}

void PushNotificationHandler::DidRegisterForRemoteNotificationsWithDeviceToken(const Notification& notification)
{
    PushClient::Shared().RegisterDeviceToken(notification.userInfo);
    const std::string token = PushDeviceTokenText(notification.userInfo);
    // The token addresses this device for anyone who holds the push key: never log it whole.
    printf_console("deveice-token:%s\n", MaskDeviceTokenText(token).c_str());
    OrvaneSendMessage(kNoticeObject, "DeviceTokenCallbalck", token.c_str());
}

void PushNotificationHandler::DidReceiveRemoteNotification(const Notification& notification)
{
    PushClient::Shared().HandleRemoteNotification(notification.userInfo);
    const std::string text = PushNoticeText(notification.userInfo);
    const bool active = PlatformNotifications::Shared().ApplicationState() == 0;
    OrvaneSendMessage(kNoticeObject, active ? "PushOpenDialg" : "JumpNoticeInfoDlg", text.c_str());
}

std::optional<std::string> PushNotificationHandler::NSDictToNSString(const PlatformValue* dictionary)
{
    if (dictionary == nullptr)
        return std::nullopt;
    JSONStringBuffer buffer;
    PrettyNoticeWriter writer(buffer);
    writer.SetIndent(' ', 2);
    if (dictionary->GetKind() != PlatformValue::Kind::kDictionary || !WriteJSON(writer, *dictionary, 1))
    {
        printf_console("Got an error: %s\n", "the value has no JSON form");
        return std::nullopt;
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}

// ---- Start-up ----

void PushServiceStart(const char* appKey, const PlatformValue& launchOptions)
{
    if (appKey == nullptr || *appKey == '\0' || s_Handler)
        return;
    PushClient& client = PushClient::Shared();
    client.Start(appKey, launchOptions);
    if (CompareSystemVersions(OrvaneSystemVersion(), "8.0") < 0)
        client.RegisterForRemoteNotificationTypes(kAllNotificationTypes);
    else
        client.RegisterRemoteNotification(NoticeSettings());

    s_Handler = std::make_unique<PushNotificationHandler>();
    OrvaneRegisterAppDelegateListener(s_Handler.get());
    client.SetLogEnabled(true);
    client.SetAutoAlert(false);

    if (const PlatformValue* payload = launchOptions.Find(kApplicationLaunchOptionsRemoteNotificationKey))
        OrvaneSendMessage(kNoticeObject, "JumpNoticeInfoDlg", PushNoticeText(*payload).c_str());
}

void ResetPushServiceForTests()
{
    if (s_Handler)
        NotificationCenter::Default().RemoveObserver(s_Handler.get());
    s_Handler.reset();
}
