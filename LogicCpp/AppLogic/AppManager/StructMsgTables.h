#pragma once
// The game-server record handlers that every push of the game connection index registers, and
// the bridge request objects that the first start registers, each in registration order with
// the id it takes and the class it makes.
#include <cstddef>
#include <memory>

namespace LogicCpp
{

class IMsgHandlerBase;

struct GameRecordRow
{
    short id;
    const char* handlerClass;
    std::unique_ptr<IMsgHandlerBase> (*make)();
};

struct BridgeRequestRow
{
    short id;
    const char* structClass;
    void (*registerFn)();
};

const GameRecordRow* GameRecordRows(size_t& count);
// The struct classes' rows only; the GUI events and the two settings pushes come first.
const BridgeRequestRow* BridgeRequestRows(size_t& count);

} // namespace LogicCpp
