#pragma once
// The two things every application-server handler does with the application connection:
// register one new handler object for its reply id, and send a request. Both do nothing
// while no application connection exists.
#include <memory>

namespace google::protobuf
{
class MessageLite;
}

namespace LogicCpp
{

class IMsgHandlerBase;

void RegisterAppHandler(short id, std::unique_ptr<IMsgHandlerBase> handler);
void SendAppRequest(short id, const google::protobuf::MessageLite& request, bool connectionMessage = false);

template<typename Handler>
void RegisterAppHandler()
{
    RegisterAppHandler(Handler::kMsgId, std::make_unique<Handler>());
}

} // namespace LogicCpp
