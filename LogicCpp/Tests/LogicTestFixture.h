#pragma once
// Every test of the native library starts from fresh services, an empty connection list,
// the system clocks and a private temporary folder that also holds the keychain items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace LogicCpp
{

// A setting the behaviours push to the library (bridge id 4).
void PushSetting(const std::string& key, const std::string& value);
// The application connection's native index and cipher slots, as the behaviours push them
// before the second start.
void PushConnectionSettings(int network, int sendSlot, int recvSlot);

struct BridgeRecordCopy
{
    short id;
    std::string payload;
};

class LogicTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    static void ResetLibrary();
    // The settings the behaviours push after the first start: folders (the test's own), debug
    // build, versions 1.0.3 and 7.
    void PushStartSettings() const;
    const std::string& Folder() const { return m_Folder; }
    // Drains the bridge queue and splits it into records.
    static std::vector<BridgeRecordCopy> DrainBridge();
    static std::string ReadFile(const std::string& path);
    static void WriteFile(const std::string& path, const std::string& bytes);

private:
    std::string m_Folder;
};

} // namespace LogicCpp
