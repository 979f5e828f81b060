/*
 * Converts notification user info between platform values and script values, in both directions,
 * by recursive descent. In each direction a dictionary function and a general value function call
 * one another, passing a depth that grows by one per nested container. A value with no counterpart
 * either yields nothing, and its container leaves it out, or raises the invalid key/value
 * exception, which abandons the whole conversion. The bindings at the end start these walks for
 * local and remote notifications.
 */
#include "scripting-api/Collections/NotificationUserInfo.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "PlatformDependent/iPhonePlayer/Notifications.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace
{
using Type = ScriptUserValue::Type;

[[noreturn]] void RaiseInvalidKeyValueType()
{
    throw System::Exception(kInvalidKeyValueTypeMessage);
}

// Bounds the recursion, so that a structure nested too deeply, or a script container holding
// itself, ends in an exception and not in stack exhaustion. A depth equal to the limit is still
// accepted.
void CheckDepth(int depth)
{
    if (depth > kMaxUserInfoDepth)
        RaiseInvalidKeyValueType();
}

constexpr int64_t kTicksPerSecond = 10000000;
// Ticks from 0001-01-01 to 1970-01-01.
constexpr int64_t kTicksAtUnixEpoch = 621355968000000000;

// DateTime.ToUniversalTime: a UTC time stays; any other is taken as local time.
int64_t UniversalTicks(const ScriptUserValue& date)
{
    if (date.dateKind == ScriptUserValue::DateTimeKind::kUtc)
        return date.integer;
    // Rebases the ticks to the Unix epoch and drops fractions of a second; this value only serves
    // to look up the zone offset, so the result keeps its full precision.
    const std::time_t seconds = static_cast<std::time_t>((date.integer - kTicksAtUnixEpoch) / kTicksPerSecond);
    std::tm local{};
    // With no local time available the ticks are returned unshifted.
    if (localtime_r(&seconds, &local) == nullptr)
        return date.integer;
    // tm_gmtoff counts seconds east of UTC, daylight saving included: at two hours east it is
    // 7200, so 72000000000 ticks are taken off.
    return date.integer - static_cast<int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

int64_t TicksFromReferenceSeconds(double seconds)
{
    // Truncated like the runtime's conversion; dates beyond DateTime's range saturate.
    const double ticks = std::trunc(seconds * static_cast<double>(kTicksPerSecond));
    // Leaves room for the reference offset, so the final sum stays near 9.2e18, below the int64
    // maximum of about 9.22e18. Both range tests must come before the casts, as converting an
    // out-of-range double to an integer is undefined.
    const double limit = 9.2e18 - static_cast<double>(kTicksAtReferenceDate);
    // Written as a negated comparison so that NaN, which fails every ordering test, also gives 0.
    if (!(ticks > -static_cast<double>(kTicksAtReferenceDate)))
        return 0;
    if (ticks >= limit)
        return static_cast<int64_t>(limit) + kTicksAtReferenceDate;
    return static_cast<int64_t>(ticks) + kTicksAtReferenceDate;
}
} // namespace

int64_t UniversalTicksOf(const ScriptUserValue& date)
{
    return UniversalTicks(date);
}

// ---- Platform to script ----

ScriptUserValue NSDictionaryToMono(const PlatformValue& dictionary, int depth)
{
    CheckDepth(depth);
    ScriptUserValue table = ScriptUserValue::Hashtable();
    for (const PlatformValue::Entry& entry : dictionary.AsDictionary())
    {
        // An entry whose value converts to nothing is left out together with its key.
        std::optional<ScriptUserValue> value = IdToMono(entry.second, depth + 1);
        if (value)
            table.Add(ScriptUserValue::String(entry.first), std::move(*value));
    }
    return table;
}

std::optional<ScriptUserValue> IdToMono(const PlatformValue& value, int depth)
{
    CheckDepth(depth);
    switch (value.GetKind())
    {
    case PlatformValue::Kind::kDictionary:
        // Passes the same depth, not depth + 1, because the step into this value was already
        // counted by the caller.
        return NSDictionaryToMono(value, depth);
    case PlatformValue::Kind::kArray:
    {
        ScriptUserValue list = ScriptUserValue::ArrayList();
        for (const PlatformValue& item : value.AsArray())
        {
            // Skipped items leave no gap, so later items move to lower indexes than they had in
            // the platform array.
            if (std::optional<ScriptUserValue> converted = IdToMono(item, depth + 1))
                list.Add(std::move(*converted));
        }
        return list;
    }
    case PlatformValue::Kind::kText:
        return ScriptUserValue::String(value.AsText());
    case PlatformValue::Kind::kBytes:
    {
        ScriptUserValue list = ScriptUserValue::ArrayList();
        list.items.reserve(value.AsText().size());
        // The cast through uint8_t keeps bytes of 0x80 and above positive where char is signed:
        // 0xFF becomes 255, not -1.
        for (char byte : value.AsText())
            list.Add(ScriptUserValue::Byte(static_cast<uint8_t>(byte)));
        return list;
    }
    case PlatformValue::Kind::kDate:
        return ScriptUserValue::DateTime(TicksFromReferenceSeconds(value.AsDate()));
    case PlatformValue::Kind::kBool:
    case PlatformValue::Kind::kInt:
    case PlatformValue::Kind::kReal:
    {
        // The boxed number's type code decides; a code of more than one character, or one
        // that names another type, converts to nothing.
        const char* code = value.NumberType();
        if (std::strlen(code) != 1)
            return std::nullopt;
        switch (code[0])
        {
        // This code gives a Boolean, so a number boxed as a char comes back as true or false and
        // its magnitude is lost.
        case 'c':
            return ScriptUserValue::Boolean(value.AsBool());
        case 'd':
            return ScriptUserValue::Double(value.AsReal());
        case 'f':
            return ScriptUserValue::Single(static_cast<float>(value.AsReal()));
        case 'i':
            return ScriptUserValue::Int32(static_cast<int32_t>(value.AsInt()));
        case 'q':
            return ScriptUserValue::Int64(value.AsInt());
        default:
            return std::nullopt;
        }
    }
    case PlatformValue::Kind::kNull:
        break;
    }
    // Reached for a platform null: unlike an unsupported number type, which is dropped, a single
    // null anywhere inside makes the whole conversion raise.
    RaiseInvalidKeyValueType();
}

// ---- Script to platform ----

PlatformValue MonoToNSDictionary(const ScriptUserValue& dictionary, int depth)
{
    CheckDepth(depth);
    PlatformValue result(PlatformValue::Dictionary{});
    for (const ScriptUserValue::Entry& entry : dictionary.entries)
    {
        // Keys must be strings, and the key is checked before its value is converted, so even an
        // entry with a null value raises when its key is of another type.
        if (entry.first.type != Type::kString)
            RaiseInvalidKeyValueType();
        if (std::optional<PlatformValue> value = MonoToId(entry.second, depth + 1))
            result.Set(entry.first.text, std::move(*value));
    }
    return result;
}

std::optional<PlatformValue> MonoToId(const ScriptUserValue& value, int depth)
{
    CheckDepth(depth);
    switch (value.type)
    {
    case Type::kNull:
        // A script null has no platform form here; containers omit it, and the local notification
        // setter substitutes a default value.
        return std::nullopt;
    case Type::kHashtable:
        return MonoToNSDictionary(value, depth);
    case Type::kArrayList:
    {
        // A list that starts with a byte is data, and must then hold bytes only.
        if (!value.items.empty() && value.items[0].type == Type::kByte)
        {
            std::vector<uint8_t> bytes;
            bytes.reserve(value.items.size());
            for (const ScriptUserValue& item : value.items)
            {
                if (item.type != Type::kByte)
                    RaiseInvalidKeyValueType();
                bytes.push_back(static_cast<uint8_t>(item.integer));
            }
            return PlatformValue::Bytes(std::move(bytes));
        }
        // An empty list also comes here, so empty platform data turned into a script list goes
        // back as an empty array, not as data.
        PlatformValue array(PlatformValue::Array{});
        for (const ScriptUserValue& item : value.items)
        {
            if (std::optional<PlatformValue> converted = MonoToId(item, depth + 1))
                array.Append(std::move(*converted));
        }
        return array;
    }
    case Type::kString:
        return PlatformValue(value.text);
    case Type::kDateTime:
        // The inverse of TicksFromReferenceSeconds, after the shift to UTC: 5000000 ticks past the
        // reference date become 0.5 seconds.
        return PlatformValue::Date(static_cast<double>(UniversalTicks(value) - kTicksAtReferenceDate) /
                                   static_cast<double>(kTicksPerSecond));
    case Type::kInt32:
        return PlatformValue::Int32(static_cast<int32_t>(value.integer));
    case Type::kInt64:
        return PlatformValue(static_cast<int64_t>(value.integer));
    case Type::kSingle:
        return PlatformValue::Float(value.single);
    case Type::kDouble:
        return PlatformValue(value.real);
    case Type::kBoolean:
        return PlatformValue(value.boolean);
    // A byte is accepted only in a list that begins with one; alone, as a dictionary value, or
    // after a first item of another type, it raises.
    case Type::kByte:
    case Type::kOther:
        break;
    }
    RaiseInvalidKeyValueType();
}

// ---- Bindings ----

ScriptUserValue GetLocalNotificationUserInfo(const iPhoneLocalNotification& notification)
{
    const PlatformValue* userInfo = notification.GetUserInfo();
    // A notification without user info gives a default script value, the same result as info that
    // converts to nothing.
    if (userInfo == nullptr)
        return ScriptUserValue();
    std::optional<ScriptUserValue> converted = IdToMono(*userInfo);
    return converted ? std::move(*converted) : ScriptUserValue();
}

void SetLocalNotificationUserInfo(iPhoneLocalNotification& notification, const ScriptUserValue& userInfo)
{
    // Converted in full before the notification is touched, so if the conversion raises, the user
    // info it had stays in place.
    std::optional<PlatformValue> converted = MonoToId(userInfo);
    notification.SetUserInfo(converted ? std::move(*converted) : PlatformValue());
}

ScriptUserValue GetRemoteNotificationUserInfo(const iPhoneRemoteNotification& notification)
{
    // Goes straight to the dictionary conversion, so the result is a table, possibly empty, and
    // there is no absent case to handle as there is for local notifications.
    return NSDictionaryToMono(notification.GetUserInfo());
}
