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

private:
    friend class MsgHandlerMgr;
    MsgHandlerMgr* m_Mgr = nullptr; // the table it was last registered with
};

} // namespace LogicCpp
