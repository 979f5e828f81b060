#pragma once
// Base of every handler of the library: bridge, application-server and game-server messages.
namespace LogicCpp
{

class MsgHandlerMgr;

class IMsgHandlerBase
{
public:
    IMsgHandlerBase() = default;
    IMsgHandlerBase(const IMsgHandlerBase&) = delete;
    IMsgHandlerBase& operator=(const IMsgHandlerBase&) = delete;
    // Leaves the table it was registered with.
    virtual ~IMsgHandlerBase();

    virtual void Execute(short id, unsigned char* data, short length) = 0;

protected:
    // Whether the table the handler is registered with drops payloads with wire-format errors
    // (the connections' tables, whose bytes come from outside).
    bool OwnerDropsMalformed() const;

private:
    friend class MsgHandlerMgr;
    MsgHandlerMgr* m_Mgr = nullptr; // the table it was last registered with
};

} // namespace LogicCpp
