#pragma once
// VertexHelper: where a graphic assembles its mesh, one pooled list per vertex attribute plus
// the indices. The six vertex streams always have the same length. A quad is four vertices with
// the triangles (0, 1, 2) and (2, 3, 0); a mesh holds fewer than 65000 vertices.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/UI/UIVertex.h"
#include "scripting-api/UIVertex.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace OrvaneEngine
{
class Mesh;
}
namespace TextRenderingPrivate
{
struct ScriptingTextGenerator;
}
namespace OrvaneEngine::UI
{
class VertexHelper : public System::IDisposable
{
public:
    static constexpr int kMaxVertices = 65000;
    static inline const Vector3 defaultNormal = Vector3(0.0f, 0.0f, -1.0f);
    static inline const Vector4 defaultTangent = Vector4(1.0f, 0.0f, 0.0f, -1.0f);

    VertexHelper();
    // Filled from the mesh's streams and the indices of its submesh 0.
    explicit VertexHelper(const Mesh& mesh);
    ~VertexHelper() override;
    VertexHelper(const VertexHelper&) = delete;
    VertexHelper& operator=(const VertexHelper&) = delete;

    // Returns the streams to their pools; any use afterwards raises the null-object error.
    void Dispose() override;
    void Clear();
    int get_currentVertCount() const;
    int get_currentIndexCount() const;

    void AddVert(const Vector3& position, const Color32& color, const Vector2& uv0, const Vector2& uv1,
                 const Vector3& normal, const Vector4& tangent);
    void AddVert(const Vector3& position, const Color32& color, const Vector2& uv0);
    void AddVert(const UIVertex& v);
    void AddTriangle(int idx0, int idx1, int idx2);
    void AddUIVertexQuad(const UIVertex (&verts)[4]);
    // quadCount quads of four vertices each, as that many AddUIVertexQuad calls add them, each
    // position first multiplied by positionScale and then, when offset is given, moved by its
    // x and y: a text's glyph quads in one pass.
    void AddUIVertexQuads(const UIVertex* verts, int quadCount, float positionScale, const Vector2* offset);
    // The same from the engine's vertices (a text generator's result, read where it lies).
    void AddUIVertexQuads(const ::UI::UIVertex* verts, int quadCount, float positionScale, const Vector2* offset);
    // The same from a text generator's vertices not yet placed: each position is first moved by
    // move with its y negated, as the generator places it, then scaled and offset.
    void AddUIVertexQuads(const ::UI::UIVertex* verts, int quadCount, float positionScale, const Vector2* offset,
                          const Vector3& move);
    // The same from the vertices of a text generator's last run. While the helper expects a
    // mesh fill next (see ExpectMeshFill) and holds nothing, it keeps them where they lie, lent
    // by the generator, and places them straight into the mesh it fills, instead of into a copy
    // of its own that the mesh then copies: the generator has the helper copy them before they
    // change or go, and anything else asked of the helper copies them first, so every answer is
    // the one the copy made at once gives.
    void AddUIVertexQuads(const ::UI::UIVertex* verts, int quadCount, float positionScale, const Vector2* offset,
                          const Vector3* move, TextRenderingPrivate::ScriptingTextGenerator& owner);
    // Empties the helper if it borrows quads from owner, without copying them: for a caller
    // about to clear it and refill it from owner's next run.
    void LetGoOf(const TextRenderingPrivate::ScriptingTextGenerator& owner);
    // Whether a FillMesh follows the graphic's population of the helper (the rebuild's road).
    void ExpectMeshFill(bool expect) { m_MeshFillNext = expect; }
    // Null vertices keep the vertex streams; given ones replace them. Indices are appended.
    void AddUIVertexStream(const std::vector<UIVertex>* verts, const std::vector<int>* indices);
    // A triangle list: the streams become the vertices and the indices 0..n-1.
    void AddUIVertexTriangleStream(const std::vector<UIVertex>* verts);

    void PopulateUIVertex(UIVertex& vertex, int i) const;
    void SetUIVertex(const UIVertex& vertex, int i);
    // The mesh as a flat triangle list, one vertex per index.
    void GetUIVertexStream(std::vector<UIVertex>* stream) const;

    // Raises ArgumentException, leaving the mesh empty, at 65000 vertices or more.
    void FillMesh(const Mesh& mesh) const;

private:
    void CheckAlive() const;
    void CheckVertex(int i) const;
    void SetVertexStreams(const std::vector<UIVertex>& verts);
    template<class Vertex>
    void AppendQuads(const Vertex* verts, int quadCount, float positionScale, const Vector2* offset,
                     const Vector3* move = nullptr);
    template<class Vertex>
    void AppendQuadsToStreams(const Vertex* verts, int quadCount, float positionScale, const Vector2* offset,
                              const Vector3* move);
    // Moves quads held packed into the streams; every use but appending quads and filling a
    // mesh works on the streams.
    void Unpack() const;
    // Packs borrowed quads into the helper's own copy and returns the loan.
    void SettleLent() const;
    // Lets borrowed quads go without copying them.
    void DropLent() const;

    std::vector<Vector3>* m_Positions = nullptr;
    std::vector<Color32>* m_Colors = nullptr;
    std::vector<Vector2>* m_Uv0S = nullptr;
    std::vector<Vector2>* m_Uv1S = nullptr;
    std::vector<Vector3>* m_Normals = nullptr;
    std::vector<Vector4>* m_Tangents = nullptr;
    std::vector<int>* m_Indices = nullptr;
    // Quads appended to an empty helper (a text's glyphs, an image's quads) are held here, each
    // vertex as placed and packed as a mesh's UI vertex block holds it, with the triangles of
    // each four implied, until something else reads or changes the helper: a mesh then takes
    // them in one copy instead of six streams written and read back. While it holds any, the
    // streams and indices are empty.
    // Plain heap memory, as the pooled streams', not a block of the engine's allocators: the
    // shared helper is a static that outlives the memory manager's clean-up at exit, after which
    // such a block is no longer freed. Grown by doubling; what it holds is written before read.
    class PackedQuads
    {
    public:
        ::UI::UIVertex* data() const { return reinterpret_cast<::UI::UIVertex*>(m_Bytes.get()); }
        size_t size() const { return m_Size; }
        bool empty() const { return m_Size == 0; }
        void clear() { m_Size = 0; }
        // Room for count more vertices at the end; answers where they go.
        ::UI::UIVertex* Extend(size_t count)
        {
            const size_t at = m_Size;
            if (at + count > m_Capacity)
            {
                const size_t capacity = std::max(at + count, 2 * m_Capacity);
                std::unique_ptr<std::byte[]> bytes(new std::byte[capacity * sizeof(::UI::UIVertex)]);
                if (at != 0)
                    std::memcpy(bytes.get(), m_Bytes.get(), at * sizeof(::UI::UIVertex));
                m_Bytes = std::move(bytes);
                m_Capacity = capacity;
            }
            m_Size = at + count;
            return data() + at;
        }

    private:
        std::unique_ptr<std::byte[]> m_Bytes;
        size_t m_Size = 0;
        size_t m_Capacity = 0;
    };
    mutable PackedQuads m_Packed;
    // The packed positions' box (lo then hi), folded while they were packed; valid when one
    // append packed them all.
    bool m_PackedBoxValid = false;
    float m_PackedBox[6] = {};
    // Quads borrowed from a text generator, placed as they are read (owner null when none).
    struct LentQuads
    {
        const ::UI::UIVertex* from = nullptr;
        size_t count = 0;
        float scale = 1.0f;
        Vector2 offset;
        bool hasOffset = false;
        Vector3 move;
        bool hasMove = false;
        TextRenderingPrivate::ScriptingTextGenerator* owner = nullptr;
    };
    mutable LentQuads m_Lent;
    bool m_MeshFillNext = false;
};
} // namespace OrvaneEngine::UI
