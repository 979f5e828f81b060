#pragma once
// What the behaviours do to the native library, for tests and benchmarks: push settings
// (bridge id 4) and drain the records the library queued for them. No test framework here, so
// benchmarks can use it too.
#include <functional>
#include <string>
#include <vector>

namespace LogicCpp
{

struct BridgeRecordCopy
{
    short id;
    std::string payload;
};

void PushSetting(const std::string& key, const std::string& value);
// How a setting reaches the library: straight through the entry point, or through the
// behaviours' own bridge sender.
using SettingPusher = std::function<void(const std::string& key, const std::string& value)>;
// The application connection's native index and cipher slots, as the behaviours push them
// before the second start.
void PushConnectionSettings(int network, int sendSlot, int recvSlot, const SettingPusher& push = PushSetting);
// The settings the behaviours push after the first start: both folders, debug build, versions
// 1.0.3 and 7.
void PushStartSettings(const std::string& folder, const SettingPusher& push = PushSetting);
// Drains the bridge queue and splits it into records; *failed tells whether a record was
// damaged.
std::vector<BridgeRecordCopy> DrainBridgeRecords(bool* failed = nullptr);

} // namespace LogicCpp
