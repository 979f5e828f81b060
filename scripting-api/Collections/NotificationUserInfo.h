#pragma once
// Notification user info between the platform's value trees and script values, both ways.
// Unsupported values raise the script exception "Invalid key/value type."; nesting deeper
// than kMaxUserInfoDepth raises it too, so a hostile payload cannot exhaust the stack.
#include "scripting-api/Collections/ScriptUserValue.h"

#include "Platform/Application/PlatformValue.h"

#include <optional>

class iPhoneLocalNotification;
class iPhoneRemoteNotification;

constexpr int kMaxUserInfoDepth = 64;
constexpr const char* kInvalidKeyValueTypeMessage = "Invalid key/value type.";
// Ticks (100 ns) from 0001-01-01 to 2001-01-01, the platform's reference date.
constexpr int64_t kTicksAtReferenceDate = 631139040000000000;

// DateTime.ToUniversalTime of a script date: a UTC time stays, any other is taken as local time.
int64_t UniversalTicksOf(const ScriptUserValue& date);

// Platform value to script value; none for a value that converts to nothing (a number of an
// unknown type code, null).
std::optional<ScriptUserValue> IdToMono(const PlatformValue& value, int depth = 0);
ScriptUserValue NSDictionaryToMono(const PlatformValue& dictionary, int depth = 0);
// Script value to platform value; none for a null.
std::optional<PlatformValue> MonoToId(const ScriptUserValue& value, int depth = 0);
PlatformValue MonoToNSDictionary(const ScriptUserValue& dictionary, int depth = 0);

// The bindings' user-info members: a record without user info gives null (local) or an empty
// Hashtable (remote).
ScriptUserValue GetLocalNotificationUserInfo(const iPhoneLocalNotification& notification);
void SetLocalNotificationUserInfo(iPhoneLocalNotification& notification, const ScriptUserValue& userInfo);
ScriptUserValue GetRemoteNotificationUserInfo(const iPhoneRemoteNotification& notification);
