#pragma once
// Registration of the bridge handlers, run by every start: the GUI-event deliverer with the
// native dialog controllers (id 2), the two settings handlers (ids 4 and 8), then the
// game-server request handlers.
namespace LogicCpp
{

class CppMsgRegister
{
public:
    static void Register();
};

} // namespace LogicCpp
