// What the account stores share: reading and writing their small XML files under the
// persistent data path, the decimal fields inside them, and the clock and intervals of the
// request throttles. A file that exists but is not one of ours (it does not parse, it is too
// large, or its root has another name) is renamed aside with a log line, so the next write
// cannot destroy what it held.
#pragma once

#include "game/XMLParse/XMLTag.h"

#include <cstdint>
#include <optional>
#include <string>

namespace AppLogic::AccountStoreFile
{
// Larger files are no store of ours.
constexpr int64_t kMaxStoreFileBytes = 1 << 20;

// The root of the file when it exists and is ours (root name compared ignoring case); null
// otherwise, the file set aside when it was there but not ours. store names the log lines.
XMLParse::XMLTagPtr Read(const std::string& path, const char* rootName, const char* store);
// The same checks on a text already read (the fuzz targets start here); nothing is set aside.
XMLParse::XMLTagPtr Parse(const std::string& text, const char* rootName, const char* store);
// Replaces the file in one step (old or new, never a mix); false with a log line.
bool Write(const std::string& path, const XMLParse::XMLTag& root, const char* store);
// Renames the file to "<path>.unreadable" (numbered when taken); the new name or empty.
std::string SetAside(const std::string& path, const char* store);

// Appends a child element holding text.
void AddChild(XMLParse::XMLTag& parent, const char* name, const std::string& text);
// The text of the first child of that name, or nothing when there is none.
std::optional<std::string> ChildText(const XMLParse::XMLTagPtr& parent, const char* name);
// Whole decimal texts within the type's range (an optional sign, no spaces, nothing after).
bool ParseInt64(const std::string& text, int64_t& value);
bool ParseInt32(const std::string& text, int32_t& value);
bool ParseInt16(const std::string& text, int16_t& value);
bool ParseUInt32(const std::string& text, uint32_t& value);
// "True" or "False", in any letter case.
bool ParseBool(const std::string& text, bool& value);
bool EqualsIgnoreCase(const std::string& a, const std::string& b);

// ---- Throttles ----
constexpr int64_t kTicksPerSecond = 10000000;
// Now in UTC ticks (100 ns since 0001-01-01): a change of the zone or of daylight saving moves
// no recorded request.
int64_t UtcTicksNow();
// The common table's integer of key, in seconds, as ticks (0 without a table or a row).
int64_t IntervalTicks(const char* key);
// Seconds left of interval after a request at last: 0 when it has passed, never more than the
// interval.
float LeaveSeconds(int64_t last, int64_t interval, int64_t now);
// A request recorded after now (the clock was set back) counts as made now, so it blocks for
// one interval rather than until the clock comes back; true when last was moved.
bool Reanchor(int64_t& last, int64_t now);
// A left time this small or less allows the request.
constexpr float kAllowedLeave = 0.00001f;
} // namespace AppLogic::AccountStoreFile
