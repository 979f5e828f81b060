#pragma once
// Registration of the application-server and game-server message handlers on their
// connections, and the start of the key exchange once the application connection is up.
namespace LogicCpp
{

class NetMsgRegister
{
public:
    // Registers the application-server reply handlers on the application connection; nothing
    // (after the connection lookup's error line) while no application connection is known.
    static void RegisterAppMsg();
    // Registers one fresh handler per game-server message on the game connection.
    static void RegisterGameMsg();
    // Called each time the application connection has been (re-)established.
    static void OnAppConnected();
};

} // namespace LogicCpp
