// The simulated application server's readers: the script text of its TCP face, then the
// client byte stream (enciphered here with the default cipher, so the server deciphers the
// fuzzer's plain frames), with built-in and scripted answers.
//
// Input: u16 little-endian length of the script text, the script, then the plain stream.
#include "LogicCpp/Network/WireSettings.h"
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/SimCrypto.h"
#include "tools/appserver-sim/SimScript.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <google/protobuf/stubs/logging.h>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    google::protobuf::SetLogHandler(nullptr);
    if (size < 2)
        return 0;
    const size_t scriptLength = std::min<size_t>(data[0] | (data[1] << 8), size - 2);
    const std::string script(reinterpret_cast<const char*>(data + 2), scriptLength);
    AppServerSim::SimSettings settings;
    memcpy(settings.defaultSeed, LogicCpp::kDefaultCipherSeed, sizeof(settings.defaultSeed));
    settings.fixedPrivateKey = 0x1234567u;
    std::string error;
    if (!AppServerSim::ReadScriptSettings(script, settings, error))
        return 0;
    AppServerSim::AppServer server(settings);
    if (!AppServerSim::ApplyScript(script, server, error))
        return 0;
    server.OnConnect();

    std::string stream(reinterpret_cast<const char*>(data + 2 + scriptLength), size - 2 - scriptLength);
    AppServerSim::SimCipher cipher = AppServerSim::SimCipher::FromSeed(LogicCpp::kDefaultCipherSeed);
    cipher.Encrypt(reinterpret_cast<uint8_t*>(stream.data()), stream.size());
    // In two pieces: frames split across reads must come out the same.
    const size_t half = stream.size() / 2;
    server.FeedFromClient(reinterpret_cast<const uint8_t*>(stream.data()), half);
    server.FeedFromClient(reinterpret_cast<const uint8_t*>(stream.data()) + half, stream.size() - half);
    server.TakeToClient();
    return 0;
}
