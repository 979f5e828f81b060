/*
 * Moves one edge or corner of a glyph's quad or texture rectangle while holding the opposite side
 * still, which takes a matching change to both origin and size because the rectangles store a
 * minimum and an extent.
 */
#include "scripting-api/CharacterInfo.h"

namespace OrvaneEngine
{
void CharacterInfo::set_glyphHeight(int v)
{
    // Keeps the bottom edge: with m_YMin 8 and m_Height -10 the bottom is -2, and setting 12 gives
    // height -12 and m_YMin 10, still -2.
    const float old = vert.m_Height;
    vert.m_Height = -static_cast<float>(v);
    vert.m_YMin += old - vert.m_Height;
}

void CharacterInfo::set_maxY(int v)
{
    const float old = vert.m_YMin;
    vert.m_YMin = static_cast<float>(v);
    vert.m_Height += old - vert.m_YMin;
}

void CharacterInfo::set_minX(int v)
{
    const float old = vert.m_XMin;
    vert.m_XMin = static_cast<float>(v);
    vert.m_Width += old - vert.m_XMin;
}

// The top-right corner is read before any field changes, so the opposite corner stays put.
void CharacterInfo::set_uvBottomLeftUnFlipped(const Vector2& v)
{
    const Vector2 tr = get_uvTopRightUnFlipped();
    uv.m_XMin = v.x;
    uv.m_YMin = v.y;
    uv.m_Width = tr.x - uv.m_XMin;
    uv.m_Height = tr.y - uv.m_YMin;
}

void CharacterInfo::set_uvBottomRightUnFlipped(const Vector2& v)
{
    const Vector2 tr = get_uvTopRightUnFlipped();
    uv.m_Width = v.x - uv.m_XMin;
    uv.m_YMin = v.y;
    uv.m_Height = tr.y - uv.m_YMin;
}

void CharacterInfo::set_uvTopRightUnFlipped(const Vector2& v)
{
    uv.m_Width = v.x - uv.m_XMin;
    uv.m_Height = v.y - uv.m_YMin;
}

void CharacterInfo::set_uvTopLeftUnFlipped(const Vector2& v)
{
    // Read first because the right edge is derived from m_XMin, which the next line overwrites.
    const Vector2 tr = get_uvTopRightUnFlipped();
    uv.m_XMin = v.x;
    uv.m_Height = v.y - uv.m_YMin;
    uv.m_Width = tr.x - uv.m_XMin;
}
} // namespace OrvaneEngine
