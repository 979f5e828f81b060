#include "scripting-api/networking/objects/NetworkCRC.h"

#include "scripting-api/networking/messages/SystemMessages.h"

namespace OrvaneEngine::Networking
{
bool NetworkCRC::Validate(const std::vector<NetworkSystem::CRCMessageEntry>&, int)
{
    return true;
}
} // namespace OrvaneEngine::Networking
