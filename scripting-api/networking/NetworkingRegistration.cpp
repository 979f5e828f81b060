/*
 * Makes the multiplayer library's classes known to the scripting runtime, and returns the
 * library's process-wide state to its start between tests. Registration creates the library's
 * image first, because nearly all the classes are registered into it. The reset leaves
 * registration alone, so one registration can serve many tests.
 */
#include "scripting-api/networking/NetworkingRegistration.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "scripting-api/Transport/Match/NetworkMatch.h"
#include "scripting-api/networking/NetworkPlatform.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkDiscovery.h"
#include "scripting-api/networking/components/NetworkLobbyManager.h"
#include "scripting-api/networking/components/NetworkLobbyPlayer.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/components/NetworkManagerHUD.h"
#include "scripting-api/networking/components/NetworkMigrationManager.h"
#include "scripting-api/networking/components/NetworkProximityChecker.h"
#include "scripting-api/networking/components/NetworkStartPosition.h"
#include "scripting-api/networking/components/NetworkTransform.h"
#include "scripting-api/networking/components/NetworkAnimator.h"
#include "scripting-api/networking/components/NetworkTransformChild.h"
#include "scripting-api/networking/components/NetworkTransformVisualizer.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/objects/NetworkBehaviour.h"
#include "scripting-api/networking/objects/NetworkCRC.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/ChannelBuffer.h"
#include "scripting-api/networking/transport/HostLookup.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkTime.h"

void RegisterNetworkingClasses()
{
    using namespace OrvaneEngine::Networking;
    // The image is handed to the Register calls below, so it has to exist before them.
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.Networking.dll");
    NetworkBehaviour::Register(image);
    NetworkIdentity::Register(image);
    // The manager adds the engine's match-making client to its object.
    Match::NetworkMatch::Register();
    // Registered after NetworkMatch, which the manager needs for the component it adds.
    NetworkManager::Register(image);
    NetworkManagerHUD::Register(image);
    NetworkDiscovery::Register(image);
    // The lobby manager stores references to lobby players.
    NetworkLobbyPlayer::Register(image);
    NetworkLobbyManager::Register(image);
    NetworkMigrationManager::Register(image);
    NetworkStartPosition::Register(image);
    NetworkProximityChecker::Register(image);
    NetworkTransform::Register(image);
    NetworkTransformChild::Register(image);
    NetworkTransformVisualizer::Register(image);
    NetworkAnimator::Register(image);
}

// Each part of the library clears its own statics here, so a new process-wide value needs its
// reset added to this list or it leaks into the next test.
void ResetNetworkingForTests()
{
    using namespace OrvaneEngine::Networking;
    LogFilter::ResetForTests();
    ChannelBuffer::ResetForTests();
    NetworkClient::ResetForTests();
    // This frees the local clients that the client scene owns, and it does so before the server is
    // reset.
    ClientScene::ResetForTests();
    HostLookup::SetLookupForTests(nullptr);
    NetworkIdentity::ResetForTests();
    NetworkBehaviour::ResetForTests();
    NetworkCRC::ResetForTests();
    // Needed besides the client scene's reset, which clears the local objects of its scene but
    // does not call this.
    NetworkScene::ClearSpawners();
    NetworkServer::ResetForTests();
    SetNetworkScriptTimeForTests(nullptr);
    NetworkManager::ResetForTests();
    // Removes the override, so the platform is the application's own again.
    SetNetworkPlatformForTests(std::nullopt);
    NetworkTransformVisualizer::ResetForTests();
}
