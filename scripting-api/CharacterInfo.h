/*
 * Stores a glyph as two float rectangles plus a few scalars, and derives the integer metrics and
 * UV corners from them on demand. Metric setters write back into the same rectangles, so setting
 * one can change what another returns. The plain UV corner properties forward to the UnFlipped
 * ones, choosing by the flipped flag.
 */
#pragma once
// CharacterInfo: one glyph of a font as scripts see it: its character, its texture rectangle,
// its quad in pixels (the quad grows downward from vert.y, so vert.height is negative), its
// advance, size, style and whether the atlas holds it rotated. The metric properties are
// integers truncated toward zero; the UV corners follow the flip.
#include "scripting-api/Rect.h"
#include "scripting-api/TextGenerationSettings.h"
#include "scripting-api/Vector2.h"

#include <cstddef>

namespace OrvaneEngine
{
struct CharacterInfo
{
    int index = 0;
    Rect uv;
    Rect vert;
    float width = 0.0f;
    int size = 0;
    FontStyle style = FontStyle::Normal;
    bool flipped = false;

    // The cast drops the fraction, so a width of 7.9 reads as 7 while the stored float keeps 7.9
    // until a setter runs.
    int get_advance() const { return static_cast<int>(width); }
    void set_advance(int v) { width = static_cast<float>(v); }
    int get_glyphWidth() const { return static_cast<int>(vert.m_Width); }
    void set_glyphWidth(int v) { vert.m_Width = static_cast<float>(v); }
    int get_glyphHeight() const { return static_cast<int>(-vert.m_Height); }
    void set_glyphHeight(int v);
    int get_bearing() const { return static_cast<int>(vert.m_XMin); }
    // Shifts the whole quad, since the width is untouched; set_minX writes the same field but
    // keeps the right edge in place.
    void set_bearing(int v) { vert.m_XMin = static_cast<float>(v); }
    // The sum is truncated, not its parts: 8.5 + -10 is -1.5 and reads as -1.
    int get_minY() const { return static_cast<int>(vert.m_YMin + vert.m_Height); }
    // Moves the bottom edge alone: with m_YMin 8, setting -2 stores a height of -10.
    void set_minY(int v) { vert.m_Height = static_cast<float>(v) - vert.m_YMin; }
    int get_maxY() const { return static_cast<int>(vert.m_YMin); }
    void set_maxY(int v);
    int get_minX() const { return static_cast<int>(vert.m_XMin); }
    void set_minX(int v);
    int get_maxX() const { return static_cast<int>(vert.m_XMin + vert.m_Width); }
    void set_maxX(int v) { vert.m_Width = static_cast<float>(v) - vert.m_XMin; }

    Vector2 get_uvBottomLeftUnFlipped() const { return Vector2(uv.m_XMin, uv.m_YMin); }
    void set_uvBottomLeftUnFlipped(const Vector2& v);
    Vector2 get_uvBottomRightUnFlipped() const { return Vector2(uv.m_XMin + uv.m_Width, uv.m_YMin); }
    void set_uvBottomRightUnFlipped(const Vector2& v);
    Vector2 get_uvTopRightUnFlipped() const { return Vector2(uv.m_XMin + uv.m_Width, uv.m_YMin + uv.m_Height); }
    void set_uvTopRightUnFlipped(const Vector2& v);
    Vector2 get_uvTopLeftUnFlipped() const { return Vector2(uv.m_XMin, uv.m_YMin + uv.m_Height); }
    void set_uvTopLeftUnFlipped(const Vector2& v);

    Vector2 get_uvBottomLeft() const { return get_uvBottomLeftUnFlipped(); }
    void set_uvBottomLeft(const Vector2& v) { set_uvBottomLeftUnFlipped(v); }
    Vector2 get_uvTopRight() const { return get_uvTopRightUnFlipped(); }
    void set_uvTopRight(const Vector2& v) { set_uvTopRightUnFlipped(v); }
    // A rotated glyph swaps bottom-right with top-left; the other two corners are the same either
    // way, so they need no test of the flag.
    Vector2 get_uvBottomRight() const { return flipped ? get_uvTopLeftUnFlipped() : get_uvBottomRightUnFlipped(); }
    void set_uvBottomRight(const Vector2& v) { flipped ? set_uvTopLeftUnFlipped(v) : set_uvBottomRightUnFlipped(v); }
    Vector2 get_uvTopLeft() const { return flipped ? get_uvBottomRightUnFlipped() : get_uvTopLeftUnFlipped(); }
    void set_uvTopLeft(const Vector2& v) { flipped ? set_uvBottomRightUnFlipped(v) : set_uvTopLeftUnFlipped(v); }
};
// The sum is 4 for index, 16 for each rectangle, 4 each for width, size and style, then flipped at
// 48 with three bytes of padding. Reordering or widening a field breaks these checks.
static_assert(sizeof(CharacterInfo) == 52, "the field layout scripts and the font records share");
static_assert(offsetof(CharacterInfo, width) == 36 && offsetof(CharacterInfo, flipped) == 48, "field offsets");
} // namespace OrvaneEngine
