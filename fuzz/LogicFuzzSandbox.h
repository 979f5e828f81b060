#pragma once
// Shared set-up of the logic library's fuzz targets: the library runs with its files in a
// private temporary folder, and inputs may not move the log or data folder elsewhere (the
// fuzzer would otherwise create files wherever a random path points).
#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "MsgCommon.pb.h"
#include "Platform/Keychain/Keychain.h"

#include <cstdlib>
#include <filesystem>
#include <google/protobuf/stubs/logging.h>
#include <string>

inline const std::string& LogicFuzzFolder()
{
    static const std::string folder = []
    {
        char pattern[] = "/tmp/orvane-logic-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr)
            abort();
        return std::string(made);
    }();
    return folder;
}

inline void LogicFuzzStart()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    // Registered once the folder's name exists, so the clean-up runs before the name is
    // destroyed at exit.
    LogicFuzzFolder();
    atexit([] { std::filesystem::remove_all(LogicFuzzFolder()); });
    // Missing required fields are expected here; the runtime's complaint per input is noise.
    google::protobuf::SetLogHandler(nullptr);
    KeychainSetFolder(LogicFuzzFolder() + "/state");
    AppStart();
    LogicCpp::Singleton<LogicCpp::AppManager>::Instance()->SetPersistentDataPath(LogicFuzzFolder().c_str());
    // A folder that does not exist: error lines are formatted but not written, so long runs
    // do not fill the disk.
    LogicCpp::Singleton<LogicCpp::LogModule>::Instance()->SetLogFilePath(LogicFuzzFolder() + "/no-log");
}

// Whether a settings record would move one of the library's folders.
inline bool LogicFuzzMovesAFolder(short id, const unsigned char* data, size_t size)
{
    std::string key;
    if (id == 4)
    {
        CppMsgKeyValuePair pair;
        pair.ParseFromArray(data, static_cast<int>(size));
        key = pair.strkey();
    }
    else if (id == 8)
    {
        CppMsgKeyBytesPair pair;
        pair.ParseFromArray(data, static_cast<int>(size));
        key = pair.strkey();
    }
    return key == "persistentDataPath" || key == "logFilePath";
}

// Hands one bridge message to the library as the behaviours would, then drains the queue.
inline void LogicFuzzSend(short id, const unsigned char* data, size_t size)
{
    if (size > 0x7FFF || LogicFuzzMovesAFolder(id, data, size))
        return;
    SendReqToCpp(id, const_cast<unsigned char*>(data), static_cast<short>(size));
    std::string drained(static_cast<size_t>(GetReqBufSize()), '\0');
    GetReqFromCpp(reinterpret_cast<unsigned char*>(drained.data()));
}
