/*
 * Adds drag deltas to a single position and, once the drag has ended, moves it one step per Update
 * to an end, where settling stops.
 */
#include "game/VqGUI/ServerChoice/RecentSwipe.h"

#include "game/Global/MathfEx.h"

namespace VqGUI::ServerChoice
{
void RecentSwipe::Drag(float deltaX)
{
    // A NaN delta would stick the content nowhere.
    if (deltaX != deltaX)
        return;
    if (m_Position >= -kWidth && m_Position <= 0.0f)
        m_Position += deltaX;
}

void RecentSwipe::Update()
{
    if (!m_Settling || m_Dragging)
        return;
    // The middle is -75: let go at -70 the content returns to 0, at -80 it goes on to -150.
    if (m_Position >= -kWidth * 0.5f)
    {
        m_Position = MathfEx::Spring(m_Position, 0.0f, kStep);
        if (m_Position > -0.05f)
        {
            m_Position = 0.0f;
            m_Settling = false;
        }
        return;
    }
    m_Position = MathfEx::Spring(m_Position, -kWidth, kStep);
    if (m_Position < -kWidth + 1.0f)
    {
        m_Position = -kWidth;
        m_Settling = false;
    }
}
} // namespace VqGUI::ServerChoice
