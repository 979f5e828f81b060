#pragma once
// The root of the game session. For now it holds the session flags that the game-server
// connection reads; the session's data and its connection join it with the game session.
namespace GameLogic
{
class GameManager
{
public:
    bool OnLineState() const { return m_OnLine; }
    // Going online restarts the tick clock, so a stale tick from an earlier session never
    // counts as late.
    void SetOnLineState(bool online);

    // True from the sending of the game-server login until its answer or failure.
    bool IsDoingLoginGame() const { return m_DoingLoginGame; }
    void SetIsDoingLoginGame(bool doing) { m_DoingLoginGame = doing; }

private:
    bool m_OnLine = false;
    bool m_DoingLoginGame = false;
};
} // namespace GameLogic
