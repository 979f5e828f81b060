#pragma once
// Typed handler: parses each payload into one cached message and hands it to Process. The
// parse result is not checked: after a failed parse the handler sees the fields read so far.
#include "LogicCpp/Network/IMsgHandlerBase.h"

#include <memory>

namespace LogicCpp
{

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
        // Parsing first clears the message; a negative length reads nothing.
        m_Message->ParseFromArray(data, length > 0 ? length : 0);
        Process(m_Message.get());
    }

    virtual void Process(T* message) = 0;

private:
    std::unique_ptr<T> m_Message;
};

} // namespace LogicCpp
