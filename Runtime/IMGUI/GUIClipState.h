#pragma once
// The stack of nested clip areas of the immediate-mode GUI (groups, scroll views, windows),
// the GUI matrix, and the absolute mouse positions of one display. It converts between the
// innermost area's local coordinates and absolute ones, rewrites the current event's mouse
// values whenever the innermost area changes, and during a repaint loads the projection and
// clip-texture matrix that put what is drawn next into, and clip it to, that area.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <vector>

class InputEvent;
class Texture2D;

struct GUIClip
{
    // Absolute GUI coordinates (before the matrix), cut to the parent's.
    Rectf physicalRect;
    // As pushed, in the parent's local coordinates.
    Rectf screenRect;
    // Local coordinates to physicalRect's origin, plus what a cut at the left or top took.
    Vector2f scrollOffset;
    Vector2f globalScrollOffset;
    Vector2f renderOffset;
};

class GUIClipState
{
public:
    GUIClipState();

    void BeginOnGUI(InputEvent& event);
    void EndOnGUI(InputEvent& event);
    void EndThroughException() { m_GUIClips.clear(); }
    void Push(InputEvent& event, const Rectf& screenRect, Vector2f scrollOffset, const Vector2f& renderOffset,
              bool resetOffset);
    void Pop(InputEvent& event);
    void Apply(InputEvent& event, GUIClip& clip);
    void Reapply(InputEvent& event);
    void SetMatrix(InputEvent& event, const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    void CalculateMouseValues(InputEvent& event);

    Vector2f Unclip(const Vector2f& point) const;
    Rectf Unclip(const Rectf& rect) const;
    Vector2f Clip(const Vector2f& point) const;
    Rectf Clip(const Rectf& rect) const;
    Rectf GetTopRect() const;
    const Rectf& GetTopMostPhysicalRect() const { return m_GUIClips.back().physicalRect; }
    size_t GetCount() const { return m_GUIClips.size(); }
    const GUIClip& GetTop() const { return m_GUIClips.back(); }

    // A pixel projection of the rectangle times the matrix, view identity.
    static void LoadPixelMatrix(float left, float right, float bottom, float top, const Matrix4x4f& matrix);

    std::vector<GUIClip> m_GUIClips;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMousePosition;
    Vector2f m_AbsoluteLastMousePosition;
    Rectf m_VisibleRect;
    // The mouse lies inside the top area.
    int m_Enabled = 0;
};

// x <= p.x < x + width and the same for y: the GUI's half-open hit test.
inline bool GUIRectContains(const Rectf& r, const Vector2f& p)
{
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

// The point through the matrix with the perspective divide; (0, 0) when w vanishes.
Vector2f MultiplyGUIPoint(const Matrix4x4f& matrix, const Vector2f& point);

// The clip rectangle of the style drawing: stored, and mapped by the clip-texture matrix onto
// the opaque texels of the 16 x 16 clip texture. A zero-sized side gives an infinite scale.
void SetGUIClipRect(const Rectf& rect);
const Rectf& GetGUIClipRect();
Matrix4x4f CalculateGUIClipTextureMatrix(const Rectf& rect);

// The 16 x 16 alpha texture whose border texels are transparent, made on the first call and
// bound as the global "_GUIClipTexture"; later calls return the same one.
Texture2D* InitializeGUIClipTexture();
// Tests: forget the texture (the object model that owned it is gone).
void ResetGUIClipTextureForTests();
