#pragma once
// Notification payloads as JSON texts, the form in which the push service carries them: the
// test API injects payloads this way and the fuzz target feeds them in. Integers become 64-bit
// numbers, other numbers doubles, objects dictionaries in member order.
#include "Platform/Application/PlatformValue.h"

#include <string>
#include <string_view>

// Deeper payloads are refused: nothing the service sends nests more than a few levels.
constexpr int kMaxPayloadDepth = 64;
// Largest payload text accepted; the service's own limit is a few kilobytes.
constexpr size_t kMaxPayloadBytes = 256 * 1024;

// False, with the reason in `error`, for malformed, oversized or too deeply nested text; the
// value is then null.
bool PlatformValueFromJSON(std::string_view text, PlatformValue& value, std::string* error = nullptr);
