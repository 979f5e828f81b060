#include "LogicCpp/Tests/LibraryDriver.h"

#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/OrvaneInterface/BridgeRecordReader.h"
#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"
#include "MsgCommon.pb.h"

namespace LogicCpp
{

void PushSetting(const std::string& key, const std::string& value)
{
    CppMsgKeyValuePair pair;
    pair.set_strkey(key);
    pair.set_strvalue(value);
    std::string bytes = pair.SerializeAsString();
    SendReqToCpp(CppMsgId_PushInfoToCpp, reinterpret_cast<unsigned char*>(bytes.data()),
                 static_cast<short>(bytes.size()));
}

void PushConnectionSettings(int network, int sendSlot, int recvSlot, const SettingPusher& push)
{
    push("AppNetworkIndex", std::to_string(network));
    push("AppSendEncryptorIndex", std::to_string(sendSlot));
    push("AppRecvEncryptorIndex", std::to_string(recvSlot));
}

void PushStartSettings(const std::string& folder, const SettingPusher& push)
{
    push("persistentDataPath", folder);
    push("logFilePath", folder);
    push("isDebugBuild", "true");
    push("BinVersion", "1.0.3");
    push("ResVersion", "7");
}

std::vector<BridgeRecordCopy> DrainBridgeRecords(bool* failed)
{
    std::vector<unsigned char> block(static_cast<size_t>(GetReqBufSize()));
    GetReqFromCpp(block.data());
    std::vector<BridgeRecordCopy> records;
    BridgeRecordReader reader(block.data(), block.size());
    BridgeRecord record;
    while (reader.Next(record))
        records.push_back({record.id, std::string(reinterpret_cast<const char*>(record.payload),
                                                  static_cast<size_t>(record.payloadLength))});
    if (failed != nullptr)
        *failed = reader.Failed();
    return records;
}

} // namespace LogicCpp
