// The swipe-to-delete gesture of a recent-login cell: its content slides left by at most the
// swipe width while dragged, and when let go it springs back to 0 or on to the full width
// (uncovering the delete button), whichever half it was let go in.
#pragma once

namespace VqGUI::ServerChoice
{
class RecentSwipe
{
public:
    static constexpr float kWidth = 150.0f;
    static constexpr float kStep = 0.2f;

    void BeginDrag()
    {
        m_Dragging = true;
        m_Settling = false;
    }
    // Moves by the drag's horizontal delta while the content lies within [-width, 0].
    void Drag(float deltaX);
    void EndDrag()
    {
        m_Dragging = false;
        m_Settling = true;
    }
    // One frame of settling.
    void Update();
    void Reset()
    {
        m_Position = 0.0f;
        m_Dragging = false;
        m_Settling = false;
    }

    float Position() const { return m_Position; }
    void SetPosition(float position) { m_Position = position; }
    bool Dragging() const { return m_Dragging; }
    bool Settling() const { return m_Settling; }

private:
    float m_Position = 0.0f;
    bool m_Dragging = false;
    bool m_Settling = false;
};
} // namespace VqGUI::ServerChoice
