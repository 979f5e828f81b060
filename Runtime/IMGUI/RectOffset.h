#pragma once
// Four integer insets of a rectangle (a GUI style's border, margin, padding and overflow).
#include "Runtime/Serialize/SerializeUtility.h"

struct RectOffset
{
    DECLARE_SERIALIZE_NO_PPTR(RectOffset)

    int m_Left = 0;
    int m_Right = 0;
    int m_Top = 0;
    int m_Bottom = 0;

    // What the sides add across and down, in float: a stored skin may hold any int, and the int
    // sum of two of them could overflow.
    float Horizontal() const { return float(m_Left) + float(m_Right); }
    float Vertical() const { return float(m_Top) + float(m_Bottom); }

    friend bool operator==(const RectOffset& a, const RectOffset& b)
    {
        return a.m_Left == b.m_Left && a.m_Right == b.m_Right && a.m_Top == b.m_Top && a.m_Bottom == b.m_Bottom;
    }
};

template<class TransferFunction>
void RectOffset::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Left);
    TRANSFER(m_Right);
    TRANSFER(m_Top);
    TRANSFER(m_Bottom);
}
