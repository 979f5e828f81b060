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
#include <cstring>
#include <filesystem>
#include <google/protobuf/stubs/logging.h>
#include <string>

inline const char* LogicFuzzFolder()
{
    // Plain storage: the clean-up at exit runs after every static object has gone.
    static char folder[64] = "";
    if (folder[0] == '\0')
    {
        strcpy(folder, "/tmp/orvane-logic-fuzz-XXXXXX");
        if (mkdtemp(folder) == nullptr)
            abort();
        atexit(
            []
            {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            });
    }
    return folder;
}

inline void LogicFuzzStart()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    // Missing required fields are expected here; the runtime's complaint per input is noise.
    google::protobuf::SetLogHandler(nullptr);
    KeychainSetFolder(std::string(LogicFuzzFolder()) + "/state");
    AppStart();
    LogicCpp::Singleton<LogicCpp::AppManager>::Instance()->SetPersistentDataPath(LogicFuzzFolder());
    // A folder that does not exist: error lines are formatted but not written, so long runs
    // do not fill the disk.
    LogicCpp::Singleton<LogicCpp::LogModule>::Instance()->SetLogFilePath(std::string(LogicFuzzFolder()) + "/no-log");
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
