#include "scripting-api/networking/NetworkingRegistration.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "scripting-api/networking/messages/LogFilter.h"

void RegisterNetworkingClasses()
{
    mono_orvane_register_image("OrvaneEngine.Networking.dll");
}

void ResetNetworkingForTests()
{
    OrvaneEngine::Networking::LogFilter::ResetForTests();
}
