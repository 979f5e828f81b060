/*
 * Keeps the stack of clip areas and turns its top into mouse values and drawing matrices.
 * BeginOnGUI records the absolute mouse position and pushes a root area, and EndOnGUI puts the
 * absolute mouse values back into the event. In between, Push, Pop and SetMatrix end in Apply,
 * which recomputes the event's local mouse values and, in a repaint only, loads the projection and
 * the clip rectangle.
 */
#include "Runtime/IMGUI/GUIClipState.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int kRepaintEvent = 7;
constexpr int kScrollWheelEvent = 6;
Rectf s_GUIClipRect;
constexpr int kClipTextureSize = 16;
PPtr<Texture2D> s_GUIClipTexture;

bool IsActiveColorBackBuffer(GfxDevice& device)
{
    const RenderSurfaceBase* color = device.GetActiveRenderColorSurface(0);
    return color == nullptr || color->backBuffer;
}
} // namespace

Vector2f MultiplyGUIPoint(const Matrix4x4f& m, const Vector2f& p)
{
    const float w = m[3] * p.x + m[7] * p.y + m[15];
    // Written as a negated comparison so that a w that is not a number also gives (0, 0).
    if (!(std::fabs(w) > 1e-7f))
        return Vector2f(0.0f, 0.0f);
    return Vector2f((m[0] * p.x + m[4] * p.y + m[12]) / w, (m[1] * p.x + m[5] * p.y + m[13]) / w);
}

GUIClipState::GUIClipState() : m_Matrix(Matrix4x4f::identity), m_InverseMatrix(Matrix4x4f::identity) {}

void GUIClipState::BeginOnGUI(InputEvent& event)
{
    m_AbsoluteMousePosition = event.mousePosition;
    // The event's delta is rewritten for each area, so the previous position is kept in absolute
    // form instead.
    m_AbsoluteLastMousePosition = event.mousePosition - event.delta;
    m_Matrix = Matrix4x4f::identity;
    m_InverseMatrix = Matrix4x4f::identity;
    m_GUIClips.clear();
    GUIClip root;
    // Position -10000 and scroll offset 10000 cancel, so local and absolute coordinates are equal
    // in the root, and nothing between -10000 and 30000 is cut.
    root.physicalRect = root.screenRect = Rectf(-10000.0f, -10000.0f, 40000.0f, 40000.0f);
    root.scrollOffset = Vector2f(10000.0f, 10000.0f);
    root.globalScrollOffset = root.renderOffset = Vector2f(0.0f, 0.0f);
    m_GUIClips.push_back(root);
    Apply(event, m_GUIClips.back());
}

void GUIClipState::EndOnGUI(InputEvent& event)
{
    // Balance is not checked once the event is used or ignored; one area is popped in that case
    // too.
    if (event.type != InputEvent::kIgnore && event.type != InputEvent::kUsed)
    {
        if (m_GUIClips.empty())
        {
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
            return;
        }
        if (m_GUIClips.size() > 1)
            ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    if (!m_GUIClips.empty())
        m_GUIClips.pop_back();
    // Scripts saw local values; whoever handles the event next gets the absolute ones. The delta
    // comes back as BeginOnGUI found it, a scroll wheel's amount included.
    event.mousePosition = m_AbsoluteMousePosition;
    event.delta = m_AbsoluteMousePosition - m_AbsoluteLastMousePosition;
}

void GUIClipState::Push(InputEvent& event, const Rectf& r, Vector2f s, const Vector2f& o, bool resetOffset)
{
    if (m_GUIClips.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    // A copy, since push_back below may move the vector's elements.
    const GUIClip p = m_GUIClips.back();
    float x0 = p.scrollOffset.x + (p.physicalRect.x + r.x);
    float y0 = p.scrollOffset.y + (p.physicalRect.y + r.y);
    float x1 = p.scrollOffset.x + (p.physicalRect.x + (r.x + r.width));
    float y1 = p.scrollOffset.y + (p.physicalRect.y + (r.y + r.height));
    // A cut at the left or top moves the content's origin with it, so it keeps its place.
    if (x0 < p.physicalRect.x)
    {
        // With a parent at x 100 and no scroll, a child at x -20 of width 100 would start at 80:
        // it is cut to 100..180 and s.x becomes -20, so local x 20 still falls on 100.
        s.x += x0 - p.physicalRect.x;
        x0 = p.physicalRect.x;
    }
    if (y0 < p.physicalRect.y)
    {
        s.y += y0 - p.physicalRect.y;
        y0 = p.physicalRect.y;
    }
    // The right and bottom edges are cut to the parent but never go below the left and top ones,
    // so a child wholly outside gets size 0 rather than a negative one.
    x1 = std::max(std::min(x1, p.physicalRect.x + p.physicalRect.width), x0);
    y1 = std::max(std::min(y1, p.physicalRect.y + p.physicalRect.height), y0);
    const float width = x1 - x0, height = y1 - y0;

    GUIClip clip;
    clip.screenRect = r;
    if (!resetOffset)
    {
        clip.physicalRect = Rectf(x0, y0, width, height);
        clip.scrollOffset = s;
        clip.globalScrollOffset = p.globalScrollOffset + s;
        clip.renderOffset = p.renderOffset + o;
    }
    else
    {
        // The area ignores the GUI matrix's scale and translation.
        const float invX = 1.0f / (m_Matrix[0] + 1e-6f);
        // The small addend keeps a scale of 0 from dividing by zero. With scale 2, an area at x
        // 100 of width 200 becomes about x 150, width 100: it shrinks around its centre.
        const float invY = 1.0f / (m_Matrix[5] + 1e-6f);
        // The passed scroll offset, with what the cuts added to it, is replaced by the matrix's
        // translation divided by its scale.
        s = Vector2f(invX * m_Matrix[12], invY * m_Matrix[13]);
        clip.physicalRect =
            Rectf(x0 + width * (1.0f - invX) * 0.5f, y0 + height * (1.0f - invY) * 0.5f, width * invX, height * invY);
        clip.scrollOffset = s;
        clip.globalScrollOffset = p.globalScrollOffset + s;
        clip.renderOffset = Vector2f(clip.physicalRect.x + s.x + o.x, clip.physicalRect.y + s.y + o.y);
    }
    m_GUIClips.push_back(clip);
    Apply(event, m_GUIClips.back());
}

void GUIClipState::Pop(InputEvent& event)
{
    if (m_GUIClips.size() < 2)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_GUIClips.pop_back();
    Apply(event, m_GUIClips.back());
}

void GUIClipState::Apply(InputEvent& event, GUIClip& clip)
{
    CalculateMouseValues(event);
    // In the area's local coordinates: a scroll offset of -20 makes the visible part start at x
    // 20.
    m_VisibleRect =
        Rectf(-clip.scrollOffset.x, -clip.scrollOffset.y, clip.physicalRect.width, clip.physicalRect.height);
    // Other events need the mouse values only; no device state is touched for them.
    if (event.type != kRepaintEvent)
        return;
    float W = 0.0f, H = 0.0f;
    if (RenderTexture* target = RenderTexture::GetActive())
    {
        W = static_cast<float>(target->GetWidth());
        H = static_cast<float>(target->GetHeight());
    }
    else if (ScreenManager* screen = GetScreenManagerPtr())
    {
        W = static_cast<float>(screen->GetWidth());
        H = static_cast<float>(screen->GetHeight());
    }
    // Without a target size the divisions below have no meaning, so projection and clip rectangle
    // stay as they were.
    if (!(W > 0.0f) || !(H > 0.0f))
        return;
    // S is the area's share of the target. Take an 800 wide target, an area of width 200 at x 100,
    // an identity matrix, no offsets and one pixel per point: S.x is 0.25 and local x 0 goes to
    // 25, which in a span of 200 over 800 pixels is pixel 100.
    const Vector3f S(std::max(0.0f, clip.physicalRect.width) / W, std::max(0.0f, clip.physicalRect.height) / H, 1.0f);
    const Vector2f P = MultiplyGUIPoint(
        m_Matrix, Vector2f(clip.physicalRect.x - clip.renderOffset.x, clip.physicalRect.y - clip.renderOffset.y));
    Matrix4x4f L, scale;
    L.SetTranslate(Vector3f(P.x * S.x, P.y * S.y, 0.0f));
    L *= scale.SetScale(S);
    // The viewport covers the whole target; the area is placed by the projection and cut by the
    // clip texture.
    GetGfxDevice().SetViewport(RectInt(0, 0, static_cast<int>(W), static_cast<int>(H)));
    const Vector2f Q = MultiplyGUIPoint(m_Matrix, Vector2f(-clip.scrollOffset.x, -clip.scrollOffset.y));
    Matrix4x4f N = L;
    N *= m_Matrix;
    const float ppp = GetGUIState().m_PixelsPerPoint;
    const float left = Q.x * S.x, right = left + clip.physicalRect.width / ppp;
    const float top = Q.y * S.y, bottom = top + clip.physicalRect.height / ppp;
    LoadPixelMatrix(left, right, bottom, top, N);
    SetGUIClipRect(m_VisibleRect);
}

void GUIClipState::Reapply(InputEvent& event)
{
    if (!m_GUIClips.empty())
        Apply(event, m_GUIClips.back());
}

namespace
{
bool AllFinite(const Matrix4x4f& m)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i]))
            return false;
    return true;
}
} // namespace

void GUIClipState::SetMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    // A value that is no number passes the inversion's pivot tests; through such a matrix every
    // point is lost, and windows declared under it would keep it.
    Matrix4x4f inverse = matrix;
    if (!AllFinite(matrix) || !inverse.Invert_Full() || !AllFinite(inverse))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale "
                    "by 0 on Z-axis?");
        return;
    }
    // Both are replaced together, so a refused matrix leaves the former pair intact.
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    Reapply(event);
}

void GUIClipState::CalculateMouseValues(InputEvent& event)
{
    if (m_GUIClips.empty())
        return;
    event.mousePosition = Clip(m_AbsoluteMousePosition);
    const Rectf& r = m_GUIClips.back().physicalRect;
    // physicalRect is in coordinates before the matrix, so the mouse is taken back through the
    // inverse before the test.
    const Vector2f a = MultiplyGUIPoint(m_InverseMatrix, m_AbsoluteMousePosition);
    // Right and bottom edges are excluded, so of two areas side by side only one holds the mouse
    // on their common edge.
    m_Enabled = r.x <= a.x && a.x < r.x + r.width && r.y <= a.y && a.y < r.y + r.height;
    // A scroll wheel's delta is the scroll amount, not a mouse movement.
    if (event.type != kScrollWheelEvent)
        event.delta = event.mousePosition - Clip(m_AbsoluteLastMousePosition);
}

Vector2f GUIClipState::Unclip(const Vector2f& point) const
{
    if (m_GUIClips.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClip& top = m_GUIClips.back();
    return MultiplyGUIPoint(m_Matrix, point) + top.scrollOffset + Vector2f(top.physicalRect.x, top.physicalRect.y);
}

Vector2f GUIClipState::Clip(const Vector2f& point) const
{
    if (m_GUIClips.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClip& top = m_GUIClips.back();
    return MultiplyGUIPoint(m_InverseMatrix, point) - top.scrollOffset -
           Vector2f(top.physicalRect.x, top.physicalRect.y);
}

Rectf GUIClipState::Unclip(const Rectf& r) const
{
    if (m_GUIClips.empty())
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const GUIClip& top = m_GUIClips.back();
    return Rectf(r.x + top.scrollOffset.x + top.physicalRect.x, r.y + top.scrollOffset.y + top.physicalRect.y, r.width,
                 r.height);
}

Rectf GUIClipState::Clip(const Rectf& r) const
{
    if (m_GUIClips.empty())
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const GUIClip& top = m_GUIClips.back();
    return Rectf(r.x - top.globalScrollOffset.x - top.physicalRect.x,
                 r.y - top.globalScrollOffset.y - top.physicalRect.y, r.width, r.height);
}

Rectf GUIClipState::GetTopRect() const
{
    return m_GUIClips.empty() ? Rectf(0.0f, 0.0f, 0.0f, 0.0f) : m_GUIClips.back().screenRect;
}

void GUIClipState::LoadPixelMatrix(float left, float right, float bottom, float top, const Matrix4x4f& matrix)
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f projection;
    // The rectangle starts at bottom and has height top - bottom, which is zero or negative for
    // the areas Apply passes, as their bottom is the larger value.
    CalcPixelMatrix(Rectf(left, bottom, right - left, top - bottom), projection);
    projection *= matrix;
    ApplyTexelOffsetsToPixelMatrix(false, projection, IsActiveColorBackBuffer(device));
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
}

// ---- the clip rectangle ----

Matrix4x4f CalculateGUIClipTextureMatrix(const Rectf& r)
{
    // A zero-sized side keeps its infinite scale: style drawing draws nothing then.
    const float infinity = std::numeric_limits<float>::infinity();
    // The opaque texels 1 to 14 span 1/16 to 15/16 of the texture, hence 0.875 and 0.0625. For x
    // 20 and width 80, x 20 maps to 0.0625 and x 100 to 0.9375.
    const float sx = r.width > 0.0f ? 0.875f / r.width : infinity;
    const float sy = r.height > 0.0f ? 0.875f / r.height : infinity;
    Matrix4x4f m = Matrix4x4f::identity;
    m[0] = sx;
    m[5] = sy;
    // With element 14 set to 1, z comes out as 1 for every input.
    m[10] = 0.0f;
    m[12] = 0.0625f - r.x * sx;
    m[13] = 0.0625f - r.y * sy;
    m[14] = 1.0f;
    return m;
}

void SetGUIClipRect(const Rectf& rect)
{
    s_GUIClipRect = rect;
    SetBuiltinMatrix(GetGfxDevice(), "_GUIClipTextureMatrix", CalculateGUIClipTextureMatrix(rect));
}

const Rectf& GetGUIClipRect()
{
    return s_GUIClipRect;
}

// ---- the clip texture ----

Texture2D* InitializeGUIClipTexture()
{
    if (Texture2D* existing = s_GUIClipTexture)
        return existing;
    auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->SetHideFlags(61);
    texture->InitTexture(kClipTextureSize, kClipTextureSize, kTexFormatAlpha8, 0, 1, -1, 0);
    texture->SetStoredColorSpaceNoDirtyNoApply(static_cast<TextureColorSpace>(0));
    texture->SetName("OrvaneGUIClip");
    texture->UnshareTextureData();
    if (SharedTextureData* data = texture->GetSharedTextureData(); data != nullptr && data->HasData())
    {
        uint8_t* texel = data->GetData();
        for (int y = 0; y < kClipTextureSize; ++y)
            for (int x = 0; x < kClipTextureSize; ++x)
            {
                // Just outside the clip rectangle the matrix leads into these zero texels, which
                // is what hides the drawing there.
                const bool border = x == 0 || y == 0 || x == kClipTextureSize - 1 || y == kClipTextureSize - 1;
                *texel++ = border ? 0 : 255;
            }
    }
    texture->UpdateImageDataDontTouchMipmap();
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    s_GUIClipTexture = texture;
    GetDefaultPassContext().properties.SetTexture(Prismel::FastPropertyName("_GUIClipTexture"), texture);
    return texture;
}

void ResetGUIClipTextureForTests()
{
    s_GUIClipTexture = PPtr<Texture2D>();
}
