#pragma once
// Every test of the native library starts from fresh services, an empty connection list,
// the system clocks and a private temporary folder that also holds the keychain items.
#include "LogicCpp/Tests/LibraryDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace LogicCpp
{

class LogicTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    static void ResetLibrary();
    // The settings the behaviours push after the first start, with the test's own folder.
    void PushStartSettings() const { LogicCpp::PushStartSettings(m_Folder); }
    const std::string& Folder() const { return m_Folder; }
    // Drains the bridge queue and splits it into records.
    static std::vector<BridgeRecordCopy> DrainBridge();
    // Strings of every CppMsgStrInfo record under id among the records.
    static std::vector<std::vector<std::string>> StrInfos(const std::vector<BridgeRecordCopy>& records, short id);
    // Takes what connection `index` has queued to send.
    static std::vector<unsigned char> DrainSend(int index);
    // The 16-byte signature the stored login gives a frame.
    static std::string Signature(const unsigned char* payload, int length, short id);
    static std::string ReadFile(const std::string& path);
    static void WriteFile(const std::string& path, const std::string& bytes);

private:
    std::string m_Folder;
};

} // namespace LogicCpp
