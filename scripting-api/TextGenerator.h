#pragma once
// TextGenerator: lays out a string with settings through the engine's generator and hands back
// its vertices, characters and lines. The last string and settings are kept, so a second
// Populate with an equal pair (under the settings' tolerances) returns the last result without
// generating again; the lists are filled from the engine's arrays on first access after each
// generation and reused. A disposed generator raises the null-reference exception "GetRef".
#include "scripting-api/Rect.h"
#include "scripting-api/TextGenerationSettings.h"
#include "scripting-api/UIVertex.h"

#include <memory>
#include <string>
#include <vector>

namespace TextRenderingPrivate
{
struct ScriptingTextGenerator;
}
namespace UI
{
struct UIVertex;
}

namespace OrvaneEngine
{
class TextGenerator
{
public:
    TextGenerator() : TextGenerator(50) {}
    explicit TextGenerator(int capacity);
    ~TextGenerator();
    TextGenerator(const TextGenerator&) = delete;
    TextGenerator& operator=(const TextGenerator&) = delete;

    // Frees the engine generator; later members raise "GetRef".
    void Dispose();
    // The next Populate generates whatever it is given.
    void Invalidate() { m_HasGenerated = false; }
    bool Populate(const std::string& str, const TextGenerationSettings& settings);
    // Both measure through Populate, so they replace the current result.
    float GetPreferredWidth(const std::string& str, const TextGenerationSettings& settings);
    float GetPreferredHeight(const std::string& str, const TextGenerationSettings& settings);

    const std::vector<UIVertex>& get_verts();
    // The vertices get_verts lists, where the engine's generator wrote them (no list is filled):
    // valid until the next generation; count is get_vertexCount().
    const ::UI::UIVertex* GetVertexData(int& count) const;
    // The same vertices for a reader that places each as it copies it: placed is false when
    // every one of them still waits for the move by move (y negated) that GetVertexData makes.
    // The generator's own copy stays as it is.
    const ::UI::UIVertex* GetVertexDataUnplaced(int& count, bool& placed, Vector3& move) const;
    // The native record those vertices live in, for a reader that borrows them.
    TextRenderingPrivate::ScriptingTextGenerator& VertexOwner() const { return Native(); }
    const std::vector<UICharInfo>& get_characters();
    const std::vector<UILineInfo>& get_lines();
    // A null list raises ArgumentException.
    void GetVertices(std::vector<UIVertex>* list) const;
    void GetCharacters(std::vector<UICharInfo>* list) const;
    void GetLines(std::vector<UILineInfo>* list) const;
    // New arrays of the current result.
    std::vector<UIVertex> GetVerticesArray() const;
    std::vector<UICharInfo> GetCharactersArray() const;
    std::vector<UILineInfo> GetLinesArray() const;

    int get_vertexCount() const;
    int get_characterCount() const;
    int get_lineCount() const;
    // The characters the vertices draw: 0 for an empty string, else at most its length.
    int get_characterCountVisible() const;
    Rect get_rectExtents() const;
    int get_fontSizeUsedForBestFit() const;

private:
    bool PopulateAlways(const std::string& str, const TextGenerationSettings& settings);
    TextRenderingPrivate::ScriptingTextGenerator& Native() const;

    std::unique_ptr<TextRenderingPrivate::ScriptingTextGenerator> m_Native;
    std::string m_LastString;
    // The script length of m_LastString, counted when first asked after a generation; -1
    // until then.
    mutable int m_LastStringUnits = -1;
    TextGenerationSettings m_LastSettings;
    bool m_HasGenerated = false;
    bool m_LastValid = false;
    std::vector<UIVertex> m_Verts;
    std::vector<UICharInfo> m_Characters;
    std::vector<UILineInfo> m_Lines;
    bool m_VertsCurrent = false;
    bool m_CharactersCurrent = false;
    bool m_LinesCurrent = false;
};
} // namespace OrvaneEngine
