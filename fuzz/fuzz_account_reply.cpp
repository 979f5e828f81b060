// The account site's replies into the login client's three reply readers, as the network
// could deliver them. Input: the first byte picks the reader (initialisation, passport login,
// check-code refresh), the rest is the reply. A reader either ends with a result or throws;
// it never reads past the reply, and an image never outgrows it.
#include "fuzz/FuzzGameFolders.h"
#include "game/Base/PassportOlvic/PassPortOlvicLogin.h"
#include "game/Global/GameLog.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietGameFolders();
    SetGameLogSink([](GameLogLevel, const std::string&) {});
    if (size < 1 || size > 70000)
        return 0;
    const std::vector<uint8_t> reply(data + 1, data + size);
    Base::PassportOlvic::PassPortOlvicLogin login;
    login.SetSessionForTests("S1000001", "k0000001");
    try
    {
        switch (data[0] % 3)
        {
        case 0:
            login.HandleInitReply(reply);
            break;
        case 1:
            login.HandleLoginReply(reply);
            break;
        default:
            login.HandleCheckCodeReply(reply);
            break;
        }
    }
    catch (const std::exception&)
    {
    }
    if (login.checkCodeImageBytes() && login.checkCodeImageBytes()->size() > reply.size())
        std::abort();
    if (login.SessionId() && login.SessionId()->size() > 8)
        std::abort();
    return 0;
}
