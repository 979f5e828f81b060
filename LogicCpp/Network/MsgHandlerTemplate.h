#pragma once
// Typed handler: parses each payload into one cached message and hands it to Process. T is a
// protocol-buffer message or a game-server record class (derived from StructMsgBase).
//
// A record longer than the record area is dropped with a log entry rather than handed on as
// the previous record. On a server connection's table a protocol-buffer payload with
// wire-format errors is dropped likewise; one that merely lacks a required field is still
// processed (the runtime logs the missing field itself). Bridge payloads from the behaviours
// are processed with the fields read before an error, as the behaviours expect.
#include "LogicCpp/Network/IMsgHandlerBase.h"
#include "LogicCpp/Network/StructMsgBase.h"

#include <memory>
#include <type_traits>

namespace LogicCpp
{

// Logs a dropped payload (kept out of line so the template stays light).
void LogUnreadablePayload(short id, short length, const char* kind);

template<typename T>
class MsgHandlerTemplate : public IMsgHandlerBase
{
public:
    void Execute(short id, unsigned char* data, short length) override
    {
        if (data == nullptr)
        {
            Process(nullptr);
            return;
        }
        if (m_Message == nullptr)
            m_Message = std::make_unique<T>();
        if (!Parse(data, length))
        {
            LogUnreadablePayload(id, length, std::is_base_of_v<StructMsgBase, T> ? "record" : "message");
            return;
        }
        Process(m_Message.get());
    }

    virtual void Process(T* message) = 0;

protected:
    T* CachedMessage() const { return m_Message.get(); }

private:
    bool Parse(const unsigned char* data, short length)
    {
        if constexpr (std::is_base_of_v<StructMsgBase, T>)
        {
            return m_Message->StructMsgBase::ParseFromArray(data, length);
        }
        else
        {
            if (length < 0)
                return false;
            if (m_Message->ParseFromArray(data, length))
                return true;
            if (!OwnerDropsMalformed())
                return true;
            // Either the bytes are malformed or a required field is missing; only the second
            // parses without the initialisation check.
            return m_Message->ParsePartialFromArray(data, length);
        }
    }

    std::unique_ptr<T> m_Message;
};

} // namespace LogicCpp
