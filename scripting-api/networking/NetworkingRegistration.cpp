#include "scripting-api/networking/NetworkingRegistration.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/transport/ChannelBuffer.h"
#include "scripting-api/networking/transport/HostLookup.h"
#include "scripting-api/networking/transport/NetworkClient.h"

void RegisterNetworkingClasses()
{
    mono_orvane_register_image("OrvaneEngine.Networking.dll");
}

void ResetNetworkingForTests()
{
    using namespace OrvaneEngine::Networking;
    LogFilter::ResetForTests();
    ChannelBuffer::ResetForTests();
    NetworkClient::ResetForTests();
    ClientScene::ResetForTests();
    HostLookup::SetLookupForTests(nullptr);
}
