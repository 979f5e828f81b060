// A remote-notification payload as JSON: through the reader, the bridge's notice text (which
// must always read back as a JSON object), the engine's remote record and the script face that
// converts its user info into a script dictionary. The first byte wraps the user info in up to
// 127 more dictionaries, deeper than JSON may nest, so the converter's depth bound is reached.
#include "Libraries/Plugins/iOS/PushNotificationHandler.h"
#include "PlatformDependent/iPhonePlayer/Notifications.h"
#include "PlatformDependent/iPhonePlayer/PayloadJSON.h"
#include "Runtime/JSONSerialize/JSONAllocator.h"
#include "scripting-api/RemoteNotification.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int wraps = data[0] & 0x7f;
    PlatformValue payload;
    if (!PlatformValueFromJSON(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), payload))
        return 0;
    const std::string text = PushNoticeText(payload);
    JSONDocument parsed;
    parsed.Parse(text.c_str(), text.size());
    if (parsed.HasParseError() || !parsed.IsObject())
        std::abort();
    iPhoneRemoteNotification record(payload);
    iPhoneRemoteNotification copy(record);
    (void)copy.GetUserInfo();
    if (payload.GetKind() == PlatformValue::Kind::kDictionary)
        (void)PushNotificationHandler::NSDictToNSString(&payload);

    // The script face: a refused tree reads as an empty dictionary, never an escaping exception.
    if (payload.GetKind() == PlatformValue::Kind::kDictionary && wraps > 0)
    {
        PlatformValue nested(payload);
        for (int i = 0; i < wraps; ++i)
            nested = PlatformValue(PlatformValue::Dictionary{{"w", std::move(nested)}});
        payload.Set("wrapped", std::move(nested));
    }
    const OrvaneEngine::iOS::RemoteNotification notification(std::make_unique<iPhoneRemoteNotification>(payload));
    const ScriptUserValue userInfo = notification.get_userInfo();
    if (userInfo.type != ScriptUserValue::Type::kHashtable)
        std::abort();
    (void)notification.get_alertBody();
    return 0;
}
