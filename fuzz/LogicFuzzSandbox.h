#pragma once
// Shared set-up of the logic library's fuzz targets: the library's folders point at a private
// path, and inputs may not move the log or data folder elsewhere (the fuzzer would otherwise
// create files wherever a random path points).
#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/GameLogic/GameManager/GameManager.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "MsgCommon.pb.h"
#include "Platform/Keychain/Keychain.h"

#include <cstdlib>
#include <cstring>
#include <google/protobuf/stubs/logging.h>
#include <string>
#include <unistd.h>

inline const char* LogicFuzzFolder()
{
    // A unique path that does not exist: nothing the inputs trigger can create files in it,
    // and libFuzzer's exit leaves nothing behind.
    static char folder[64] = "";
    if (folder[0] == '\0')
    {
        strcpy(folder, "/tmp/orvane-logic-fuzz-XXXXXX");
        if (mkdtemp(folder) == nullptr)
            abort();
        rmdir(folder);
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

// The started library's game connection, created once, with the game-record handlers on it.
inline int LogicFuzzGameConnection()
{
    static int index = -1;
    if (index < 0)
    {
        LogicFuzzStart();
        index = CreateNetWork(true, false, false);
        LogicCpp::Singleton<LogicCpp::GameManager>::Instance()->SetNetworkIndex(std::to_string(index));
    }
    return index;
}
