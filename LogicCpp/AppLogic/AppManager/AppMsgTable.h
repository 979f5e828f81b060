#pragma once
// The application-server reply handlers in the order the second start registers them, each
// with the reply id it handles. A row's register function creates one handler and registers
// it on the application connection; rows whose handler class registers nothing (the game-lock
// requests, which only send) have none, and so do handlers still to be written.
#include <cstddef>

namespace LogicCpp
{

struct AppMsgRow
{
    short id; // the reply id; -1 where the class registers nothing
    const char* handlerClass;
    void (*registerFn)();
};

// The rows, in registration order.
const AppMsgRow* AppMsgRows(size_t& count);

} // namespace LogicCpp
