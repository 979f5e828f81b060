/*
 * Turns the network manager's current state into key shortcuts and a page of buttons, labels and
 * text fields. Awake finds the manager on the same game object, and Update and Layout do nothing
 * without one. OnGUI has Layout build the page from the state of that moment and passes it to
 * DrawControls; the controls carry lambdas that call the manager or write its fields. The page
 * itself is not kept between frames: apart from the host-choice flag, what it shows is derived
 * again from the manager, the server and the client scene.
 */
#include "scripting-api/networking/components/NetworkManagerHUD.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Input.h"
#include "scripting-api/Transport/Match/NetworkMatch.h"
#include "scripting-api/networking/ManagedBase.h"
#include "scripting-api/networking/NetworkPlatform.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"

#include <string>
#include <utility>

namespace OrvaneEngine::Networking
{
// No match service exists for this system: the third host lies under the reserved domain, as the
// manager's default does.
const char* const NetworkManagerHUD::kStagingMatchHost = "staging-match.orvane.invalid";

void NetworkManagerHUD::Awake()
{
    // A missing manager leaves the pointer null, which Update and Layout test before they call
    // IsIdle or HasNoConnection.
    const ObjectRef<NetworkManager> found = ComponentRef(this).get_gameObject().GetComponent<NetworkManager>();
    manager = found ? found.GetWrapper() : nullptr;
}

// Reads through manager without a test, so callers must have ruled out null. A match-maker counts
// as activity: switching match-making on takes the start buttons and start keys away.
bool NetworkManagerHUD::IsIdle() const
{
    return !manager->IsClientConnected() && !NetworkServer::get_active() && !manager->matchMaker;
}

bool NetworkManagerHUD::HasNoConnection() const
{
    // The order guards the dereferences: the client is tested before its connection, and the
    // connection before its id. An id of -1 counts as no connection, although the connection
    // object exists.
    return manager->client == nullptr || manager->client->get_connection() == nullptr ||
           manager->client->get_connection()->connectionId == -1;
}

void NetworkManagerHUD::Update()
{
    if (!showGUI || manager == nullptr)
        return;
    if (IsIdle())
    {
        // The platform without a server loses the server and host keys; the client key below still
        // works there.
        if (NetworkPlatform() != kPlatformWithoutServer)
        {
            if (Input::GetKeyDown(kKeyServer))
                manager->StartServer();
            if (Input::GetKeyDown(kKeyHost))
                manager->StartHost();
        }
        if (Input::GetKeyDown(kKeyClient))
            manager->StartClient();
    }
    if (NetworkServer::get_active() && manager->IsClientConnected() && Input::GetKeyDown(kKeyStop))
        manager->StopHost();
}

// Places controls with a running cursor: x stays fixed and y grows by 24 after a row, which is 20
// of height and a gap of 4. With both offsets 0, a disconnected idle page has Host at y 40, Client
// at 64 and Server only at 88; y is then 112, and the extra 10 further down puts Match-making at
// 122.
std::vector<NetworkManagerHUD::Control> NetworkManagerHUD::Layout()
{
    std::vector<Control> page;
    if (!showGUI || manager == nullptr)
        return page;
    using Kind = Control::Kind;
    // The handlers capture this local by value, so those that touch the manager alone need no
    // this.
    NetworkManager* const m = manager;
    // The returned reference is for use in the same statement, as with the pressed and edited
    // assignments below; a later add can make the vector reallocate and leave it dangling.
    const auto add = [&page](Kind kind, float x, float y, float w, float h, std::string text) -> Control& {
        return AddControl(page, kind, x, y, w, h, std::move(text));
    };
    const bool restricted = NetworkPlatform() == kPlatformWithoutServer;
    const int x = offsetX + 10;
    int y = offsetY + 40;
    const bool noConnection = HasNoConnection();
    const bool idle = IsIdle();

    // Idle splits in two: nothing started yet, or a client that has a connection but is not
    // connected, which gets the Connecting page. With a match-maker and no server or client,
    // neither status line applies and the page goes straight on to the match section at y 50 for
    // zero offsets.
    if (idle)
    {
        if (noConnection)
        {
            if (!restricted)
            {
                add(Kind::Button, x, y, 200, 20, "Host (H)").pressed = [m] { m->StartHost(); };
                y += 24;
            }
            add(Kind::Button, x, y, 105, 20, "Client (C)").pressed = [m] { m->StartClient(); };
            // An edit goes straight into the manager's field, so the next page shows the new text.
            add(Kind::TextField, x + 100, y, 95, 20, m->networkAddress).edited = [m](const std::string& text) {
                m->networkAddress = text;
            };
            y += 24;
            // Notice and button fill the same row, so the rows below keep their place on either
            // platform.
            if (restricted)
                add(Kind::Box, x, y, 200, 25, "(no server on this platform)");
            else
                add(Kind::Button, x, y, 200, 20, "Server only (S)").pressed = [m] { m->StartServer(); };
            y += 24;
        }
        else
        {
            add(Kind::Label, x, y, 200, 20,
                "Connecting to " + m->networkAddress + ":" + std::to_string(m->networkPort) + "..");
            y += 24;
            add(Kind::Button, x, y, 200, 20, "Cancel").pressed = [m] { m->StopClient(); };
        }
    }
    else
    {
        // The two status lines are tested separately because a host is server and client at once
        // and shows both.
        if (NetworkServer::get_active())
        {
            std::string text = "Server on port " + std::to_string(m->networkPort);
            if (m->useWebSockets)
                text += " over web sockets";
            add(Kind::Label, x, y, 300, 20, text);
            y += 24;
        }
        if (m->IsClientConnected())
        {
            add(Kind::Label, x, y, 300, 20,
                "Client of " + m->networkAddress + " on port " + std::to_string(m->networkPort));
            y += 24;
        }
    }
    if (m->IsClientConnected() && !ClientScene::get_ready())
    {
        add(Kind::Button, x, y, 200, 20, "Ready").pressed = [m] {
            // The client is tested again because the press runs after the page was laid out.
            if (m->client == nullptr)
                return;
            // The connection is made ready before a player is requested on it, and player 0 is
            // requested only if there are no local players yet.
            ClientScene::Ready(m->client->get_connection());
            if (ClientScene::get_localPlayers().empty())
                ClientScene::AddPlayer(m->client->get_connection(), 0);
        };
        y += 24;
    }
    if (NetworkServer::get_active() || m->IsClientConnected())
    {
        add(Kind::Button, x, y, 200, 20, "Stop (X)").pressed = [m] { m->StopHost(); };
        y += 24;
    }
    // Match-making is offered only with no server, no connected client and no connection under
    // way, so the Connecting page does not show it.
    if (!NetworkServer::get_active() && !m->IsClientConnected() && noConnection)
    {
        y += 10;
        if (restricted)
        {
            add(Kind::Box, x - 5, y, 220, 25, "(no match-making on this platform)");
            return page;
        }
        // Returning here guarantees a match-maker for the rest of the page, which the Match host
        // label dereferences.
        if (!m->matchMaker)
        {
            add(Kind::Button, x, y, 200, 20, "Match-making").pressed = [m] { m->StartMatchMaker(); };
            return page;
        }
        if (!m->matchInfo)
        {
            // An unset list means no reply has been stored yet, so Create and Find are shown. A
            // stored list replaces them with Join buttons, and an empty one leaves no row here at
            // all. StopMatchMaker resets the list and so brings the first form back.
            if (!m->matches)
            {
                add(Kind::Button, x, y, 200, 20, "Create match").pressed = [m] {
                    // The reply comes back through a callback that drops it if the manager is gone
                    // by then.
                    if (m->matchMaker)
                        m->matchMaker.GetWrapper()->CreateMatch(m->matchName, m->matchSize, true, "",
                                                                m->MatchCreateCallback());
                };
                y += 24;
                add(Kind::Label, x, y, 100, 20, "Room name:");
                add(Kind::TextField, x + 100, y, 100, 20, m->matchName).edited = [m](const std::string& text) {
                    m->matchName = text;
                };
                y += 24;
                y += 10;
                add(Kind::Button, x, y, 200, 20, "Find matches").pressed = [m] {
                    if (m->matchMaker)
                        m->matchMaker.GetWrapper()->ListMatches(0, 20, "", m->MatchListCallback());
                };
                y += 24;
            }
            else
            {
                for (const Match::MatchDesc& match : *m->matches)
                {
                    // The press copies what it needs: a list that arrives meanwhile replaces this one.
                    const std::string name = match.name;
                    const int currentSize = match.currentSize;
                    const Types::NetworkID networkId = match.networkId;
                    add(Kind::Button, x, y, 200, 20, "Join " + name).pressed = [m, name, currentSize, networkId] {
                        // The chosen match's name and size overwrite the manager's own before the
                        // join is sent.
                        m->matchName = name;
                        m->matchSize = static_cast<uint32_t>(currentSize);
                        if (m->matchMaker)
                            m->matchMaker.GetWrapper()->JoinMatch(networkId, "", m->MatchJoinedCallback());
                    };
                    y += 24;
                }
            }
        }
        // No step follows this button; the choices below step before they draw, and one shared
        // step comes after them. With the button at y 122 the Match host label lands at 146, or
        // with the choices open they take 146, 170 and 194 and the label 218.
        add(Kind::Button, x, y, 200, 20, "Change match host").pressed = [this] { showServerChoice = !showServerChoice; };
        if (showServerChoice)
        {
            y += 24;
            add(Kind::Button, x, y, 100, 20, "Local").pressed = [this, m] {
                // SetMatchHost replaces this default address with the machine's name, and false
                // selects the plain http scheme. Like the other two choices, this one closes the
                // list after use.
                m->SetMatchHost(NetworkManager::kDefaultNetworkAddress, kLocalMatchPort, false);
                showServerChoice = false;
            };
            y += 24;
            add(Kind::Button, x, y, 100, 20, "Default").pressed = [this, m] {
                m->SetMatchHost(NetworkManager::kDefaultMatchHost, NetworkManager::kDefaultMatchPort, true);
                showServerChoice = false;
            };
            y += 24;
            add(Kind::Button, x, y, 100, 20, "Staging").pressed = [this, m] {
                m->SetMatchHost(kStagingMatchHost, NetworkManager::kDefaultMatchPort, true);
                showServerChoice = false;
            };
        }
        y += 24;
        add(Kind::Label, x, y, 300, 20, "Match host: " + m->matchMaker.GetWrapper()->get_baseUri());
        y += 24;
        add(Kind::Button, x, y, 200, 20, "Disable match-making").pressed = [m] { m->StopMatchMaker(); };
    }
    return page;
}

void NetworkManagerHUD::OnGUI()
{
    // The page is laid out before anything acts, so a press changes the next frame's page only.
    DrawControls(Layout());
}

MonoClass* NetworkManagerHUD::Register(MonoImage* image)
{
    // Binds the entry points under their managed names. Awake has to run before the other two can
    // do anything, since manager is null until then.
    return ManagedClassBuilder(image, "OrvaneEngine.Networking", "NetworkManagerHUD")
        .Parent(MonoBehaviourBaseClass())
        .Sealed()
        .CppType<NetworkManagerHUD>()
        .Method<&NetworkManagerHUD::Awake>("Awake", METHOD_ATTRIBUTE_PRIVATE)
        .Method<&NetworkManagerHUD::Update>("Update", METHOD_ATTRIBUTE_PRIVATE)
        .Method<&NetworkManagerHUD::OnGUI>("OnGUI", METHOD_ATTRIBUTE_PRIVATE);
}
} // namespace OrvaneEngine::Networking
