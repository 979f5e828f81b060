// The meshes of the image's nine-slice, tiled and filled types, and the simple quad. Positions
// are in the rectangle's local space, texture coordinates are the sprite's; every vertex has
// the image's colour. Corners of a quad are always bottom-left, top-left, top-right,
// bottom-right.
#include "Runtime/BaseClasses/GameObject.h"
#include "scripting-api/DataUtility.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Mathf.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/VertexHelper.h"

#include <cmath>

namespace OrvaneEngine::UI
{
namespace
{
// Adds a quad with four free corners, which the filled type needs after a radial cut. Both
// triangles run clockwise and share the diagonal from corner 0 to corner 2; when a cut puts two
// neighbouring corners in one place, one triangle just becomes empty.
void AddQuad(VertexHelper& vh, const Vector3 (&positions)[4], const Color32& color, const Vector3 (&uvs)[4])
{
    // Read before adding vertices, because the mesh may already hold other quads and indices count
    // from its start.
    const int start = vh.get_currentVertCount();
    for (int i = 0; i < 4; ++i)
        vh.AddVert(positions[i], color, Vector2(uvs[i].x, uvs[i].y));
    vh.AddTriangle(start, start + 1, start + 2);
    vh.AddTriangle(start + 2, start + 3, start);
}

// Adds an upright rectangle from two opposite corners, with the same corner order and winding as
// the overload above. An empty rectangle still costs four vertices.
void AddQuad(VertexHelper& vh, const Vector2& posMin, const Vector2& posMax, const Color32& color, const Vector2& uvMin,
             const Vector2& uvMax)
{
    const int start = vh.get_currentVertCount();
    vh.AddVert(Vector3(posMin.x, posMin.y, 0.0f), color, Vector2(uvMin.x, uvMin.y));
    vh.AddVert(Vector3(posMin.x, posMax.y, 0.0f), color, Vector2(uvMin.x, uvMax.y));
    vh.AddVert(Vector3(posMax.x, posMax.y, 0.0f), color, Vector2(uvMax.x, uvMax.y));
    vh.AddVert(Vector3(posMax.x, posMin.y, 0.0f), color, Vector2(uvMax.x, uvMin.y));
    vh.AddTriangle(start, start + 1, start + 2);
    vh.AddTriangle(start + 2, start + 3, start);
}

// ---- Radial cut ----

void RadialCutPoints(Vector3 (&p)[4], float cos, float sin, bool invert, int corner)
{
    // The sweep turns about p[i0]; i2 lies opposite, and i1 and i3 are the next corners clockwise
    // and counter-clockwise. The larger of cos and sin is scaled to 1, which follows the ray to
    // the quad's edge, and the smaller becomes the fraction along that edge where the ray leaves.
    const int i0 = corner;
    const int i1 = (corner + 1) % 4;
    const int i2 = (corner + 2) % 4;
    const int i3 = (corner + 3) % 4;
    // From an odd corner, i1 lies along the horizontal edge and i3 along the vertical one; from an
    // even corner it is the other way round. The two halves of this function therefore swap the
    // roles of i1 and i3.
    if ((corner & 1) == 1)
    {
        // Steeper than the diagonal, the ray leaves through the opposite horizontal edge, at
        // cos/sin of the width.
        if (sin > cos)
        {
            cos /= sin;
            sin = 1.0f;
            if (invert)
            {
                p[i1].x = Mathf::Lerp(p[i0].x, p[i2].x, cos);
                p[i2].x = p[i1].x;
            }
        }
        else if (cos > sin)
        {
            // Flatter than the diagonal, the ray leaves through the opposite vertical edge, at
            // sin/cos of the height.
            sin /= cos;
            cos = 1.0f;
            if (!invert)
            {
                p[i2].y = Mathf::Lerp(p[i0].y, p[i2].y, sin);
                p[i3].y = p[i2].y;
            }
        }
        else
        {
            cos = 1.0f;
            sin = 1.0f;
        }
        // Moves the remaining neighbour onto the ray. It reads the axis of p[i2] that the branches
        // above left alone for this value of invert, so the order of the steps does not disturb
        // the result.
        if (!invert)
            p[i3].x = Mathf::Lerp(p[i0].x, p[i2].x, cos);
        else
            p[i1].y = Mathf::Lerp(p[i0].y, p[i2].y, sin);
        return;
    }
    // Example for corner 0 without invert: a fill of 0.25 is 22.5 degrees, with cos 0.92 and sin
    // 0.38, so sin becomes 0.41. Top-left and top-right both end on the right edge at 0.41 of the
    // height, which leaves the triangle above the bottom edge.
    if (cos > sin)
    {
        sin /= cos;
        cos = 1.0f;
        if (!invert)
        {
            p[i1].y = Mathf::Lerp(p[i0].y, p[i2].y, sin);
            p[i2].y = p[i1].y;
        }
    }
    else if (sin > cos)
    {
        cos /= sin;
        sin = 1.0f;
        if (invert)
        {
            p[i2].x = Mathf::Lerp(p[i0].x, p[i2].x, cos);
            p[i3].x = p[i2].x;
        }
    }
    else
    {
        // At exactly 45 degrees the ray meets the opposite corner, so only one neighbour has to
        // move there and half the quad remains.
        cos = 1.0f;
        sin = 1.0f;
    }
    if (invert)
        p[i3].y = Mathf::Lerp(p[i0].y, p[i2].y, sin);
    else
        p[i1].x = Mathf::Lerp(p[i0].x, p[i2].x, cos);
}

// False when the piece is not drawn; otherwise the piece is cut in place (still four corners).
bool RadialCut(Vector3 (&positions)[4], Vector3 (&uvs)[4], float fill, bool invert, int corner)
{
    // Below a thousandth the piece is dropped, so no sliver is added to the mesh.
    if (fill < 0.001f)
        return false;
    // The angle is measured from the corner's horizontal edge, which is a clockwise turn at odd
    // corners and a counter-clockwise one at even corners. Flipping here lets callers pass the
    // fill's clockwise flag for any corner.
    if ((corner & 1) == 1)
        invert = !invert;
    // A full piece needs no cut. An inverted one needs no shortcut, because its angle becomes 0
    // and the cut leaves every corner where it was.
    if (!invert && fill > 0.999f)
        return true;
    float angle = Mathf::Clamp01(fill);
    // An inverted piece keeps the far side of the ray, so the ray starts at the vertical edge and
    // moves back: a fill of 0.25 puts it at 67.5 degrees.
    if (invert)
        angle = 1.0f - angle;
    angle *= 1.5707964f;
    const float cos = std::cos(angle);
    const float sin = std::sin(angle);
    // Positions and texture coordinates get the same cut, so the picture is trimmed and not
    // squeezed.
    RadialCutPoints(positions, cos, sin, invert, corner);
    RadialCutPoints(uvs, cos, sin, invert, corner);
    return true;
}

// The piece between the fractions fx0..fx1, fy0..fy1 of v (and of the texture rectangle).
void PlacePiece(Vector3 (&positions)[4], Vector3 (&uvs)[4], const Vector4& v, const Vector4& t, float fx0, float fx1,
                float fy0, float fy1)
{
    // Sets x and y of all four corners from the whole area, which also wipes out what RadialCut
    // did to the arrays for the previous piece.
    positions[0].x = positions[1].x = Mathf::Lerp(v.x, v.z, fx0);
    positions[2].x = positions[3].x = Mathf::Lerp(v.x, v.z, fx1);
    positions[0].y = positions[3].y = Mathf::Lerp(v.y, v.w, fy0);
    positions[1].y = positions[2].y = Mathf::Lerp(v.y, v.w, fy1);
    uvs[0].x = uvs[1].x = Mathf::Lerp(t.x, t.z, fx0);
    uvs[2].x = uvs[3].x = Mathf::Lerp(t.x, t.z, fx1);
    uvs[0].y = uvs[3].y = Mathf::Lerp(t.y, t.w, fy0);
    uvs[1].y = uvs[2].y = Mathf::Lerp(t.y, t.w, fy1);
}

// Keeps the amount's share of one axis and of its texture span, from the start edge or, with
// fromEnd, from the end edge.
void FillAxis(float& low, float& high, float& uv0, float& uv1, float amount, bool fromEnd)
{
    // Taken before either end moves. With amount 0.25, positions 0..200 and texture 0..1 become
    // 0..50 and 0..0.25 from the start, or 150..200 and 0.75..1 from the end.
    const float fill = (uv1 - uv0) * amount;
    if (fromEnd)
    {
        low = high - (high - low) * amount;
        uv0 = uv1 - fill;
    }
    else
    {
        high = low + (high - low) * amount;
        uv1 = uv0 + fill;
    }
}

// ---- Tiling guards ----

// A step that is not positive, or that no longer moves a position at the far end of its
// span, would never finish the loop.
bool StepAdvances(float step, float from, float to)
{
    // Floats lose small steps at large values: 16777216 + 1 is still 16777216. Comparisons with
    // NaN are false, so a NaN step is refused too.
    return step > 0.0f && from + step > from && to + step > to;
}

// Rounds up because a tile cut short is still a quad: a span of 250 with step 100 needs 3. An
// empty span needs none and is answered before dividing. The result is a double, so huge counts do
// not overflow.
double TileCount(float span, float step)
{
    return span > 0.0f ? std::ceil(static_cast<double>(span) / static_cast<double>(step)) : 0.0;
}

// Predicts the number of quads before any is added: 3 columns and 2 rows take 6 for the centre,
// and the border adds two per row, two per column and four corners, 14 more.
double TiledQuads(float spanX, float spanY, float tileW, float tileH, bool centre, bool border)
{
    const double columns = TileCount(spanX, tileW);
    const double rows = TileCount(spanY, tileH);
    return (centre ? columns * rows : 0.0) + (border ? 2.0 * (columns + rows) + 4.0 : 0.0);
}
} // namespace

// ---- Simple and sliced ----

void Image::GenerateSimpleSprite(VertexHelper& vh, bool preserveAspect)
{
    const Vector4 d = GetDrawingDimensions(preserveAspect);
    // The outer coordinates go with the drawn area, from which GetDrawingDimensions has already
    // taken the sprite's padding.
    const Vector4 uv = DataUtility::GetOuterUV(get_overrideSprite());
    vh.Clear();
    AddQuad(vh, Vector2(d.x, d.y), Vector2(d.z, d.w), Color32(m_Color), Vector2(uv.x, uv.y), Vector2(uv.z, uv.w));
}

Vector4 Image::GetAdjustedBorders(Vector4 border, const Rect& rect)
{
    // The pointers lead into the by-value parameter, so the caller's borders stay as they are.
    float* const starts[2] = {&border.x, &border.y};
    float* const ends[2] = {&border.z, &border.w};
    const float sizes[2] = {rect.get_width(), rect.get_height()};
    for (int axis = 0; axis < 2; ++axis)
    {
        const float combined = *starts[axis] + *ends[axis];
        // Borders of 30 and 10 in a width of 20 are halved to 15 and 5, which meet with no middle
        // left. The zero test avoids a division by zero when a negative size meets a missing
        // border.
        if (sizes[axis] < combined && combined != 0.0f)
        {
            const float scale = sizes[axis] / combined;
            *starts[axis] *= scale;
            *ends[axis] *= scale;
        }
    }
    return border;
}

void Image::GenerateSlicedSprite(VertexHelper& vh)
{
    // Without a border there is nothing to slice, and the sprite is stretched over the whole
    // rectangle; preserveAspect plays no part in this type.
    if (!get_hasBorder())
    {
        GenerateSimpleSprite(vh, false);
        return;
    }
    const Sprite* sprite = get_overrideSprite();
    const Vector4 outer = DataUtility::GetOuterUV(sprite);
    const Vector4 inner = DataUtility::GetInnerUV(sprite);
    const Vector4 padding = DataUtility::GetPadding(sprite) / get_pixelsPerUnit();
    const Rect r = GetPixelAdjustedRect();
    const Vector4 border = GetAdjustedBorders(sprite->get_border() / get_pixelsPerUnit(), r);

    // The four cut lines of both axes, with x and y of an entry used independently. A width of 200
    // with borders of 10 and no padding gives x lines at 0, 10, 190 and 200.
    Vector2 vertScratch[4] = {
        Vector2(padding.x, padding.y),
        Vector2(border.x, border.y),
        Vector2(r.get_width() - border.z, r.get_height() - border.w),
        Vector2(r.get_width() - padding.z, r.get_height() - padding.w),
    };
    // The lines were measured from the rectangle's corner; this moves them into its local space.
    for (Vector2& v : vertScratch)
        v = Vector2(v.x + r.get_x(), v.y + r.get_y());
    const Vector2 uvScratch[4] = {Vector2(outer.x, outer.y), Vector2(inner.x, inner.y), Vector2(inner.z, inner.w),
                                  Vector2(outer.z, outer.w)};

    const Color32 color(m_Color);
    vh.Clear();
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
        {
            // Leaving out the middle cell turns the nine quads into a frame of eight.
            if (!m_FillCenter && x == 1 && y == 1)
                continue;
            // Each cell takes its x from entries x and x + 1 and its y from y and y + 1, for
            // texture coordinates as for positions, so neighbouring cells share their edges
            // exactly.
            AddQuad(vh, Vector2(vertScratch[x].x, vertScratch[y].y),
                    Vector2(vertScratch[x + 1].x, vertScratch[y + 1].y), color, Vector2(uvScratch[x].x, uvScratch[y].y),
                    Vector2(uvScratch[x + 1].x, uvScratch[y + 1].y));
        }
}

// ---- Tiled ----

void Image::GenerateTiledSprite(VertexHelper& vh)
{
    const Sprite* sprite = get_overrideSprite();
    Vector4 outer, inner, border;
    Vector2 spriteSize(100.0f, 100.0f);
    if (sprite != nullptr)
    {
        outer = DataUtility::GetOuterUV(sprite);
        inner = DataUtility::GetInnerUV(sprite);
        border = sprite->get_border();
        spriteSize = sprite->get_rect().get_size();
    }
    const Rect r = GetPixelAdjustedRect();
    const float pixelsPerUnit = get_pixelsPerUnit();
    // The tile is the sprite without its borders, in rectangle units: 64 pixels with borders of 10
    // at a ratio of 2 give 22. It must be computed before the next lines replace the border with
    // the scaled, possibly shrunken one.
    float tileWidth = (spriteSize.x - border.x - border.z) / pixelsPerUnit;
    float tileHeight = (spriteSize.y - border.y - border.w) / pixelsPerUnit;
    border = GetAdjustedBorders(border / pixelsPerUnit, r);
    const Vector2 uvMin(inner.x, inner.y);
    const Vector2 uvMax(inner.z, inner.w);
    const float xMin = border.x;
    const float xMax = r.get_width() - border.z;
    const float yMin = border.y;
    const float yMax = r.get_height() - border.w;
    vh.Clear();
    // A sprite that is all border on this axis has no middle to repeat, so one tile covers the
    // span.
    if (tileWidth == 0.0f)
        tileWidth = xMax - xMin;
    if (tileHeight == 0.0f)
        tileHeight = yMax - yMin;

    // A step that cannot advance stretches the tiled region instead; a count past the vertex
    // limit enlarges every tile by one factor until the mesh fits.
    if (!StepAdvances(tileWidth, xMin, xMax) || !StepAdvances(tileHeight, yMin, yMax))
    {
        // Reached, for example, when the borders are wider than the sprite and the tile is
        // negative. Both axes are stretched even if only one failed.
        tileWidth = std::fmax(xMax - xMin, 0.0f);
        tileHeight = std::fmax(yMax - yMin, 0.0f);
        // An empty span would leave a step of 0; with 1 the step stays usable, and the loop over
        // that span simply does not run. Written as a negation so that NaN is caught as well.
        if (!(tileWidth > 0.0f))
            tileWidth = 1.0f;
        if (!(tileHeight > 0.0f))
            tileHeight = 1.0f;
    }
    // The mesh takes fewer than kMaxVertices vertices.
    const double maxQuads = static_cast<double>((VertexHelper::kMaxVertices - 1) / 4);
    // Checked before the first quad is added, since the number of tiles depends on the rectangle's
    // size and has no limit of its own.
    if (TiledQuads(xMax - xMin, yMax - yMin, tileWidth, tileHeight, m_FillCenter, get_hasBorder()) > maxQuads)
    {
        if (!m_TileLimitWarned)
        {
            m_TileLimitWarned = true;
            // The image may have no game object, in which case the warning carries an empty name.
            Orvane::GameObject* go = GameObjectOf(this);
            Debug::LogWarning("Image " + (go != nullptr ? go->GetName() : std::string()) +
                                  ": its tiles need more than 65000 vertices; they are drawn larger to fit.",
                              ObjectRefBase(static_cast<OrvaneEngine::Object*>(this)));
        }
        float scale = 1.0f;
        // One factor for both axes keeps the tile's proportions. Each round reduces the count: 200
        // by 200 tiles become 160 by 160 after the first, or 25600 centre quads instead of 40000.
        while (TiledQuads(xMax - xMin, yMax - yMin, tileWidth * scale, tileHeight * scale, m_FillCenter,
                          get_hasBorder()) > maxQuads)
            scale *= 1.25f;
        tileWidth *= scale;
        tileHeight *= scale;
    }

    const Color32 color(m_Color);
    // Everything below is measured from the rectangle's bottom-left corner; the quad helper adds
    // this offset to reach local space.
    const Vector2 origin(r.get_x(), r.get_y());
    auto quad = [&](float x0, float y0, float x1, float y1, const Vector2& uv0, const Vector2& uv1)
    { AddQuad(vh, Vector2(x0 + origin.x, y0 + origin.y), Vector2(x1 + origin.x, y1 + origin.y), color, uv0, uv1); };
    // Calls visit(start, end, clippedUV) for each step of the span; the last one is cut short
    // with its texture coordinate cut in proportion.
    auto steps = [](float from, float to, float step, float uvFrom, float uvTo, auto visit)
    {
        // Ends only because the step has passed StepAdvances or been replaced above; keep those
        // guards when changing how tiles are sized.
        for (float a = from; a < to; a += step)
        {
            float b = a + step;
            float clipped = uvTo;
            if (b > to)
            {
                // Needs the uncut end, so b is shortened only afterwards. For a span of 250 and
                // step 100, the third tile runs from 200 to 300 and keeps half of its texture.
                clipped = uvFrom + (uvTo - uvFrom) * (to - a) / (b - a);
                b = to;
            }
            visit(a, b, clipped);
        }
    };

    if (m_FillCenter)
        steps(yMin, yMax, tileHeight, uvMin.y, uvMax.y,
              [&](float y1, float y2, float clippedY)
              {
                  // Each tile starts again at uvMin, so the repeat comes from the geometry and
                  // does not depend on the texture's wrap mode.
                  steps(xMin, xMax, tileWidth, uvMin.x, uvMax.x,
                        [&](float x1, float x2, float clippedX)
                        { quad(x1, y1, x2, y2, uvMin, Vector2(clippedX, clippedY)); });
              });
    // The border is drawn even when the centre is not filled, which leaves a tiled frame.
    if (!get_hasBorder())
        return;
    // The left and right edges use the same rows as the centre, so their seams and the cut last
    // row line up with it.
    steps(yMin, yMax, tileHeight, uvMin.y, uvMax.y,
          [&](float y1, float y2, float clippedY)
          {
              quad(0.0f, y1, xMin, y2, Vector2(outer.x, uvMin.y), Vector2(uvMin.x, clippedY));
              quad(xMax, y1, r.get_width(), y2, Vector2(uvMax.x, uvMin.y), Vector2(outer.z, clippedY));
          });
    // The bottom and top edges follow the centre's columns in the same way.
    steps(xMin, xMax, tileWidth, uvMin.x, uvMax.x,
          [&](float x1, float x2, float clippedX)
          {
              quad(x1, 0.0f, x2, yMin, Vector2(uvMin.x, outer.y), Vector2(clippedX, uvMin.y));
              quad(x1, yMax, x2, r.get_height(), Vector2(uvMin.x, uvMax.y), Vector2(clippedX, outer.w));
          });
    // The corners are drawn once each and do not repeat; they take the size of the adjusted
    // borders.
    quad(0.0f, 0.0f, xMin, yMin, Vector2(outer.x, outer.y), Vector2(uvMin.x, uvMin.y));
    quad(xMax, 0.0f, r.get_width(), yMin, Vector2(uvMax.x, outer.y), Vector2(outer.z, uvMin.y));
    quad(0.0f, yMax, xMin, r.get_height(), Vector2(outer.x, uvMax.y), Vector2(uvMin.x, outer.w));
    quad(xMax, yMax, r.get_width(), r.get_height(), Vector2(uvMax.x, uvMax.y), Vector2(outer.z, outer.w));
}

// ---- Filled ----

void Image::GenerateFilledSprite(VertexHelper& vh, bool preserveAspect)
{
    // Cleared before the early return, so an image emptied to 0 does not keep quads already in the
    // helper.
    vh.Clear();
    if (m_FillAmount < 0.001f)
        return;
    Vector4 v = GetDrawingDimensions(preserveAspect);
    const Vector4 outer = DataUtility::GetOuterUV(get_overrideSprite());
    float tx0 = outer.x;
    float ty0 = outer.y;
    float tx1 = outer.z;
    float ty1 = outer.w;
    // Horizontal and vertical fills shorten the area and its texture span together, after which a
    // plain quad is enough.
    if (m_FillMethod == FillHorizontal)
        FillAxis(v.x, v.z, tx0, tx1, m_FillAmount, m_FillOrigin == 1);
    else if (m_FillMethod == FillVertical)
        FillAxis(v.y, v.w, ty0, ty1, m_FillAmount, m_FillOrigin == 1);
    Vector3 quadPositions[4] = {Vector3(v.x, v.y, 0.0f), Vector3(v.x, v.w, 0.0f), Vector3(v.z, v.w, 0.0f),
                                Vector3(v.z, v.y, 0.0f)};
    Vector3 quadUVs[4] = {Vector3(tx0, ty0, 0.0f), Vector3(tx0, ty1, 0.0f), Vector3(tx1, ty1, 0.0f),
                          Vector3(tx1, ty0, 0.0f)};
    const Color32 color(m_Color);
    // A full radial fill is one whole quad too, which saves cutting it into pieces.
    if (m_FillAmount >= 1.0f || m_FillMethod == FillHorizontal || m_FillMethod == FillVertical)
    {
        AddQuad(vh, quadPositions, color, quadUVs);
        return;
    }
    const Vector4 t(tx0, ty0, tx1, ty1);
    // The setter takes any origin; the radial cuts index the quad's corners with it.
    const int origin = ((m_FillOrigin % 4) + 4) % 4;
    if (m_FillMethod == FillRadial90)
    {
        // The origin is directly the corner the sweep turns about.
        if (RadialCut(quadPositions, quadUVs, m_FillAmount, m_FillClockwise, origin))
            AddQuad(vh, quadPositions, color, quadUVs);
        return;
    }
    if (m_FillMethod == FillRadial180)
    {
        // The area is split into two halves that meet at the origin's edge, with side counting
        // them clockwise. About the bottom the left half comes first, about the top the right one;
        // this value flips the choice for origins 2 and 3.
        const int even = origin > 1 ? 1 : 0;
        for (int side = 0; side < 2; ++side)
        {
            float fx0 = 0.0f, fx1 = 1.0f, fy0 = 0.0f, fy1 = 1.0f;
            if (origin == 0 || origin == 2)
            {
                fx0 = side == even ? 0.0f : 0.5f;
                fx1 = side == even ? 0.5f : 1.0f;
            }
            else
            {
                fy0 = side == even ? 0.5f : 0.0f;
                fy1 = side == even ? 1.0f : 0.5f;
            }
            PlacePiece(quadPositions, quadUVs, v, t, fx0, fx1, fy0, fy1);
            // Each half covers 0.5 of the amount: 0.75 clockwise gives 1.5 and 0.5, so the first
            // half is full and the second half cut at 0.5. Counter-clockwise the second half fills
            // first.
            const float amount = m_FillClockwise ? m_FillAmount * 2.0f - static_cast<float>(side)
                                                 : m_FillAmount * 2.0f - static_cast<float>(1 - side);
            // The chosen corner is where the half touches the middle of the origin's edge: for
            // origin 0 it is corner 3 of the left half and corner 0 of the right one.
            if (RadialCut(quadPositions, quadUVs, Mathf::Clamp01(amount), m_FillClockwise, (side + origin + 3) % 4))
                AddQuad(vh, quadPositions, color, quadUVs);
        }
        return;
    }
    if (m_FillMethod == FillRadial360)
    {
        for (int corner = 0; corner < 4; ++corner)
        {
            // Quarters are numbered like a quad's corners, from bottom-left clockwise.
            const float fx0 = corner < 2 ? 0.0f : 0.5f;
            const float fx1 = corner < 2 ? 0.5f : 1.0f;
            const float fy0 = corner == 0 || corner == 3 ? 0.0f : 0.5f;
            const float fy1 = corner == 0 || corner == 3 ? 0.5f : 1.0f;
            PlacePiece(quadPositions, quadUVs, v, t, fx0, fx1, fy0, fy1);
            // The quarter's place in clockwise order from the origin: from the bottom, the
            // bottom-left quarter is first; from the right, the bottom-right one.
            const int turn = (corner + origin) % 4;
            // Each quarter covers 0.25 of the amount: 0.6 clockwise from the bottom gives 2.4,
            // 1.4, 0.4 and -0.6, so two quarters are full, one is cut at 0.4 and the last is
            // clamped to 0 and dropped.
            const float amount = m_FillClockwise ? m_FillAmount * 4.0f - static_cast<float>(turn)
                                                 : m_FillAmount * 4.0f - static_cast<float>(3 - turn);
            // The corner opposite the quarter's own is the centre of the whole area, which all
            // four sweeps turn about.
            if (RadialCut(quadPositions, quadUVs, Mathf::Clamp01(amount), m_FillClockwise, (corner + 2) % 4))
                AddQuad(vh, quadPositions, color, quadUVs);
        }
    }
}
} // namespace OrvaneEngine::UI
