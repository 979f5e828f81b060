/*
 * Binds each passport reply type to its message id at compile time and declares the static Send
 * and Register calls around it. A handler receives its reply only through Process, so its Register
 * has to run before the answer is expected. Reply ids stand here as template arguments, while
 * request ids are literals in the .cpp; where a class has both, the reply is the request plus one,
 * such as 13 and 14 or 34 and 35.
 */
#pragma once
// The passport requests of the dialog controllers and the server's passport replies and
// notices. Replies go to the controller that handles them; the bind-takeover notice and the
// security notices of a confirmed bind or unbind go to the behaviours directly.
#include "LogicCpp/Network/MsgHandlerTemplate.h"

#include <string>

// Only pointers to these messages are used here, so forward declarations are enough and the
// generated protobuf header stays in the .cpp.
class MsgReqPassportS2C;
class MsgPassportLoginS2C;
class MsgCheckPassportVeriCodeS2C;
class MsgPassportKickBindS2C;
class MsgReqBindVeriCodeS2C;
class MsgUnbindPassportS2C;
class MsgReqUnbindVeriCodeS2C;
class MsgCheckUnbindCodeS2C;
class MsgPassportUpdateS2C;
class MsgPassportUnbindS2C;
class MsgChangeDefaultPassportS2C;

namespace LogicCpp
{

// A handler that registers itself for its reply id on the application connection.
template<typename T, short ReplyId>
class AppReplyHandler : public MsgHandlerTemplate<T>
{
public:
    // Each instantiation has its own constant, so AppReplyHandler<MsgReqPassportS2C, 14>::kMsgId
    // is 14. This is all the template adds to its base.
    static constexpr short kMsgId = ReplyId;
};

class MsgReqPassportHandler : public AppReplyHandler<MsgReqPassportS2C, 14>
{
public:
    static void Register();
    static void Send();
    void Process(MsgReqPassportS2C* reply) override;
};

class MsgPassportLoginHandler : public AppReplyHandler<MsgPassportLoginS2C, 16>
{
public:
    static void Register();
    static void Send(const std::string& passport, const std::string& loginResult);
    void Process(MsgPassportLoginS2C* reply) override;
};

// Has no AppReplyHandler base because it handles no reply.
class MsgPassportContinueBindHandler
{
public:
    static void Send(const std::string& passport);
};

class MsgCheckPassportVeriCodeHandler : public AppReplyHandler<MsgCheckPassportVeriCodeS2C, 20>
{
public:
    static void Register();
    static void Send(const std::string& passport, const std::string& code);
    void Process(MsgCheckPassportVeriCodeS2C* reply) override;
};

// Has no Send: message 21 comes from the server without a request from this class.
class MsgPassportKickBindHandler : public AppReplyHandler<MsgPassportKickBindS2C, 21>
{
public:
    static void Register();
    void Process(MsgPassportKickBindS2C* notice) override;
};

class MsgReqBindVeriCodeHandler : public AppReplyHandler<MsgReqBindVeriCodeS2C, 23>
{
public:
    static void Register();
    static void Send(const std::string& passport);
    void Process(MsgReqBindVeriCodeS2C* reply) override;
};

class MsgUnbindPassportHandler : public AppReplyHandler<MsgUnbindPassportS2C, 25>
{
public:
    static void Register();
    static void Send(const std::string& passport);
    void Process(MsgUnbindPassportS2C* reply) override;
};

// Asks for the code that MsgCheckUnbindCodeHandler later submits; both replies go to the same
// controller.
class MsgReqUnbindVeriCodeHandler : public AppReplyHandler<MsgReqUnbindVeriCodeS2C, 27>
{
public:
    static void Register();
    static void Send(const std::string& passport);
    void Process(MsgReqUnbindVeriCodeS2C* reply) override;
};

class MsgCheckUnbindCodeHandler : public AppReplyHandler<MsgCheckUnbindCodeS2C, 29>
{
public:
    static void Register();
    static void Send(const std::string& passport, const std::string& code);
    void Process(MsgCheckUnbindCodeS2C* reply) override;
};

// Receive-only, as is MsgPassportUnbindHandler below, so neither id has a request beside it.
class MsgPassportUpdateHandler : public AppReplyHandler<MsgPassportUpdateS2C, 30>
{
public:
    static void Register();
    void Process(MsgPassportUpdateS2C* notice) override;
};

class MsgPassportUnbindHandler : public AppReplyHandler<MsgPassportUnbindS2C, 31>
{
public:
    static void Register();
    void Process(MsgPassportUnbindS2C* notice) override;
};

class MsgChangeDefaultPassportHandler : public AppReplyHandler<MsgChangeDefaultPassportS2C, 35>
{
public:
    static void Register();
    static void Send(const std::string& passport);
    void Process(MsgChangeDefaultPassportS2C* reply) override;
};

} // namespace LogicCpp
