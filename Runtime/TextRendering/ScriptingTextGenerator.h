#pragma once
// The native half of the script API's text generator: runs the layout once or, with best
// fit, by bisection over sizes, places the block inside a rectangle by anchor and pivot, flips
// it to y up and keeps the vertices, caret records and line records until the next run.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/TextRendering/TextGenerator.h"
#include "Runtime/UI/UIVertex.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <string>

namespace TextRenderingPrivate
{
class Font;

struct CharInfo
{
    Vector2f caretPosition;
    float advance = 0.0f;
};

enum HorizontalWrapMode
{
    kHorizontalWrap = 0,
    kHorizontalOverflow = 1
};
enum VerticalWrapMode
{
    kVerticalTruncate = 0,
    kVerticalOverflow = 1
};

// One bisection step of best fit: narrows [low, high] by the answer for trial and returns the
// next trial size.
int NextBestFitTrial(int& low, int& high, bool fits, int trial);

// A reader holding on to a generator's vertices where they lie instead of copying them (a
// vertex helper that places a text's quads only once they go into a mesh): the generator calls
// settle(borrower) before it changes or frees them, and the reader makes its own copy then.
struct VertexLoan
{
    void* borrower = nullptr;
    void (*settle)(void* borrower) = nullptr;
};

struct ScriptingTextGenerator
{
    ScriptingTextGenerator() = default;
    // One owner a loan: copies are not made of a generator.
    ScriptingTextGenerator(const ScriptingTextGenerator&) = delete;
    ScriptingTextGenerator& operator=(const ScriptingTextGenerator&) = delete;
    ~ScriptingTextGenerator() { RecallVertices(); }

    dynamic_array<UI::UIVertex> vertices;
    dynamic_array<CharInfo> characters;
    dynamic_array<LineInfo> lines;
    bool hasGenerated = false;
    Vector2f extentsSize;
    int vertexCount = 0;
    int fontSizeUsedForBestFit = 0;

    // With deferMove, the vertices are left where the layout put them and the move to the
    // anchor (with y flipped) waits for ApplyPendingMove: a generator whose caller reads only
    // the character and line records (an input field laying out its whole text) never pays
    // for a pass over every vertex. Either way the vertices read after ApplyPendingMove are
    // the same.
    static void GetStringRenderInfo(ScriptingTextGenerator& result, const std::string& text, Font* font,
                                    ColorRGBA32 color, int fontSize, float scaleFactor, float lineSpacing,
                                    int fontStyle, bool richText, bool resizeTextForBestFit, int resizeTextMinSize,
                                    int resizeTextMaxSize, VerticalWrapMode verticalOverflow,
                                    HorizontalWrapMode horizontalOverflow, bool updateExtentsOnOverflow, int anchor,
                                    const Vector2f& extents, const Vector2f& pivot, bool generateBeyondExtents,
                                    bool alignByGeometry, bool deferMove = false);
    // Moves the vertices of the last run into place if that run deferred it; once.
    void ApplyPendingMove()
    {
        if (pendingMoveCount > 0)
        {
            RecallVertices();
            MoveAndFlip(vertices.data(), pendingMoveCount, pendingMoveOffset);
        }
        pendingMoveCount = 0;
    }
    // Lends the vertices as they are to one reader, settling the one before.
    void LendVertices(void* borrower, void (*settle)(void* borrower))
    {
        RecallVertices();
        loan.borrower = borrower;
        loan.settle = settle;
    }
    // The reader lets go without settling (it no longer needs them).
    void ForgetLoan(const void* borrower)
    {
        if (loan.borrower == borrower)
            loan = VertexLoan();
    }
    // Before the vertices change or go: the reader settles.
    void RecallVertices()
    {
        if (loan.borrower == nullptr)
            return;
        const VertexLoan was = loan;
        loan = VertexLoan();
        was.settle(was.borrower);
    }
    // How many of the first vertices still wait for the move, and by what.
    int PendingMoveCount() const { return pendingMoveCount; }
    const Vector3f& PendingMoveOffset() const { return pendingMoveOffset; }
    // Moves count vertices by the offset and negates their y, leaving every other field as it was.
    static void MoveAndFlip(UI::UIVertex* vertices, int count, const Vector3f& offset);
    static Vector3f GetTextOffset(const Vector2f& extents, float freeHeight, int anchor, const Vector2f& pivot,
                                  bool pixelSnap);
    void InitCharAndLineInfo(int lineCount, int characterCount);

private:
    // The first pendingMoveCount vertices still wait for the move by pendingMoveOffset.
    int pendingMoveCount = 0;
    Vector3f pendingMoveOffset;
    VertexLoan loan;
    // Lent to every layout run (best fit's trials included): none clears a table of its own.
    PlacedGlyphTable placedGlyphs;
};
} // namespace TextRenderingPrivate
