// The network manager's match-making. The transport's match-making client does not exist yet, so
// only what stopping needs is here: the match this manager was started for is forgotten.
#include "scripting-api/networking/components/NetworkManager.h"

namespace OrvaneEngine::Networking
{
void NetworkManager::StopMatchMaker()
{
    matchInfo.reset();
}
} // namespace OrvaneEngine::Networking
