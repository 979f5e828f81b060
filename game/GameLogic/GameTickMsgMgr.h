#pragma once
// Watches the game server's tick message so the network layer can tell when the game
// connection has gone quiet.
namespace GameLogic
{
class GameTickMsgMgr
{
public:
    static constexpr short kTickMsgId = 1012;

    // The tick arrived (peeked by the game connection before it is dispatched).
    void RecvTick();
    // The hero went online: the tick clock starts again.
    void OnDoGameLogin();
    // 0 while not online or while ticks are current; 1 when the last tick is more than 12 and
    // less than 20 seconds old; 2 when it is more than 20 seconds old.
    int CheckNetWork() const;

private:
    float m_LastTick = 0.0f;
};
} // namespace GameLogic
