#pragma once
// A started native library with its application connection linked to the in-process
// simulated application server, and helpers to read what reached the behaviours.
#include "LogicCpp/Tests/AppServerLink.h"
#include "LogicCpp/Tests/LogicTestFixture.h"
#include "tools/appserver-sim/AppServerSim.h"

#include <memory>
#include <string>
#include <vector>

namespace google::protobuf
{
class MessageLite;
}

namespace LogicCpp
{

class AppServerTest : public LogicTest
{
protected:
    static constexpr const char* kPhone = "13800138000";
    static constexpr const char* kCode = "246810";

    void SetUp() override;
    void TearDown() override;

    AppServerSim::AppServer& Server() { return *m_Server; }
    AppServerLink& Link() { return *m_Link; }

    static int CountId(const std::vector<BridgeRecordCopy>& records, short id);
    // Gives the library a stored login whose session the server knows.
    void StoreLogin(const std::string& session);
    // Connects and runs the key exchange and any automatic login; returns what reached the
    // behaviours meanwhile.
    std::vector<BridgeRecordCopy> ConnectAndDrain();
    // The frames of one id the server received.
    std::vector<AppServerSim::SimFrame> ServerFrames(uint16_t id) const;
    std::string ErrorLog() const;

    // A GUI event from the behaviours (bridge id 2).
    static void Gui(int ctrlId, int type, const std::vector<std::string>& strings);
    // The server's next answer to a request id.
    void Answer(uint16_t request, uint16_t reply, const google::protobuf::MessageLite& message);
    // Sends the event, lets the server answer and returns what reached the behaviours.
    std::vector<BridgeRecordCopy> Run(int ctrlId, int type, const std::vector<std::string>& strings);
    // A server push; returns what reached the behaviours.
    std::vector<BridgeRecordCopy> Push(uint16_t id, const google::protobuf::MessageLite& message);

private:
    std::unique_ptr<AppServerSim::AppServer> m_Server;
    std::unique_ptr<AppServerLink> m_Link;
};

} // namespace LogicCpp
