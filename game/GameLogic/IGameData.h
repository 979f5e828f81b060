// A store of the game data pool: initialised once when the pool starts, reset with the pool.
#pragma once

namespace GameLogic
{
class IGameData
{
public:
    virtual ~IGameData() = default;
    virtual void GameReset() = 0;
    virtual void GameInit() = 0;
};
} // namespace GameLogic
