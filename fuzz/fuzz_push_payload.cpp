// A remote-notification payload as JSON: through the reader, the bridge's notice text (which
// must always read back as a JSON object) and the engine's remote record.
#include "Libraries/Plugins/iOS/PushNotificationHandler.h"
#include "PlatformDependent/iPhonePlayer/Notifications.h"
#include "PlatformDependent/iPhonePlayer/PayloadJSON.h"
#include "Runtime/JSONSerialize/JSONAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PlatformValue payload;
    if (!PlatformValueFromJSON(std::string_view(reinterpret_cast<const char*>(data), size), payload))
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
    return 0;
}
