#pragma once
// OrvaneEventQueueSystem: event-identifier texts for payload names. The engine has no global
// event queue.
#include <string>
#include <string_view>

namespace OrvaneEngine
{
struct OrvaneEventQueueSystem
{
    // A fresh random GUID's 16 bytes in order, then the payload name.
    static std::string GenerateEventIdForPayload(std::string_view eventPayloadName);
    static void* GetGlobalEventQueue() { return nullptr; }
    // The internal call "OrvaneEngine.OrvaneEventQueueSystem::GetGlobalEventQueue".
    static void Register();
};
} // namespace OrvaneEngine
