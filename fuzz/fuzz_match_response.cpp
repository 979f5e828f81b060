// Fuzzes the match-making client's reading of the service's replies. The first byte picks the
// response class (create, join, basic, list, dedicated create); the rest is the reply body as
// the download hands it over. Parsing must end, raising at most the script exceptions the
// readers name, and whatever was filled must print; a create or join reply also becomes the
// connection's match record, whose token text may be refused.
#include "fuzz/FuzzRequire.h"
#include "scripting-api/Transport/Match/MatchInfo.h"
#include "scripting-api/Transport/Match/NetworkMatch.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace MatchResponseFuzz
{
namespace
{
namespace Match = OrvaneEngine::Networking::Match;

template<class T>
void Read(const std::string& body)
{
    const std::optional<T> response = Match::NetworkMatch::ParseText<T>(body);
    if (response)
        FuzzRequire::Require(!response->ToString().empty());
}

template<class T>
void ReadPlacement(const std::string& body)
{
    const std::optional<T> response = Match::NetworkMatch::ParseText<T>(body);
    if (!response)
        return;
    try
    {
        const OrvaneEngine::Networking::MatchInfo info(*response);
        FuzzRequire::Require(info.port == response->port && info.networkId == response->networkId);
    }
    catch (const MonoException&)
    {
    }
}
} // namespace
} // namespace MatchResponseFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace MatchResponseFuzz;
    if (size == 0)
        return 0;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 5)
    {
        case 0: ReadPlacement<Match::CreateMatchResponse>(body); break;
        case 1: ReadPlacement<Match::JoinMatchResponse>(body); break;
        case 2: Read<Match::BasicResponse>(body); break;
        case 3: Read<Match::ListMatchResponse>(body); break;
        default: Read<Match::CreateDedicatedMatchResponse>(body); break;
    }
    return 0;
}
