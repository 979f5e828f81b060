#pragma once
// CanvasRenderer: what a UI graphic draws with. It is the script face of the engine's
// UI::CanvasRenderer on the same object, added when first needed: the engine renderer shares
// the data of the engine mesh behind the script mesh, materials and textures are handed over
// as the engine objects behind the script ones, and depth and the moved flag are the engine
// renderer's.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Color.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/Rect.h"
#include "scripting-api/UIVertex.h"

#include <vector>

class Mesh;
namespace UI
{
class CanvasRenderer;
}

namespace OrvaneEngine
{
class Material;
class Texture2D;

class CanvasRenderer : public MonoBehaviour
{
public:
    CanvasRenderer();
    ~CanvasRenderer() override;

    // The engine renderer takes a shared reference to the mesh's data, so the mesh can be
    // refilled at once (the next write copies it). A null mesh draws nothing.
    void SetMesh(const Mesh& mesh);
    // A new mesh holding a copy of the data the engine renderer draws; empty when it has none.
    Mesh GetMeshForTests() const;
    // Drops the mesh, the materials and the texture.
    void Clear();

    // The most material (and pop material) slots a script may ask for.
    static constexpr int kMaxScriptMaterialCount = 1 << 16;

    int get_materialCount() const { return static_cast<int>(m_Materials.size()); }
    // A count below 0 or above kMaxScriptMaterialCount raises ArgumentException and keeps the slots.
    void set_materialCount(int value);
    // An index out of range logs "Failed setting material. Index is out of bounds.".
    void SetMaterial(Material* material, int index);
    void SetMaterial(Material* material, Texture2D* texture);
    Material* GetMaterial(int index) const;
    int get_popMaterialCount() const { return static_cast<int>(m_PopMaterials.size()); }
    void set_popMaterialCount(int value);
    void SetPopMaterial(Material* material, int index);
    Material* GetPopMaterial(int index) const;
    bool get_hasPopInstruction() const { return m_HasPopInstruction; }
    void set_hasPopInstruction(bool value);
    void SetTexture(Texture2D* texture);
    Texture2D* GetTexture() const;

    const Color& GetColor() const { return m_Color; }
    void SetColor(const Color& color);
    float GetAlpha() const { return GetColor().a; }
    // The colour with its alpha replaced.
    void SetAlpha(float alpha);
    // Masks are not drawn through the renderer here: always false, and setting does nothing.
    bool get_isMask() const { return false; }
    void set_isMask(bool) {}
    bool get_hasRectClipping() const;
    // The renderer's depth among its canvas's own renderers; -1 when it belongs to no canvas.
    int get_relativeDepth() const;

    // ---- Quads to a mesh ----
    // Whole quads from the first `size` vertices of the array (size rounded up to whole quads),
    // each quad as the triangles (0, 1, 2) and (2, 3, 0). A quad reaching past the array raises
    // IndexOutOfRangeException and sets no mesh; a null array raises NullReferenceException once
    // an element is read.
    void SetVertices(const std::vector<UIVertex>* vertices, int size);
    // The list's elements up to its count.
    void SetVertices(const std::vector<UIVertex>* vertices);

    // ---- Vertex streams ----
    // Each field of every vertex into its list (every list ends with exactly the vertex count
    // of items), and the indices 0..n-1. Null lists raise NullReferenceException.
    static void SplitUIVertexStreams(const std::vector<UIVertex>* verts, std::vector<Vector3>* positions,
                                     std::vector<Color32>* colors, std::vector<Vector2>* uv0S,
                                     std::vector<Vector2>* uv1S, std::vector<Vector3>* normals,
                                     std::vector<Vector4>* tangents, std::vector<int>* indices);
    // The split without the index list.
    static void AddUIVertexStream(const std::vector<UIVertex>* verts, std::vector<Vector3>* positions,
                                  std::vector<Color32>* colors, std::vector<Vector2>* uv0S, std::vector<Vector2>* uv1S,
                                  std::vector<Vector3>* normals, std::vector<Vector4>* tangents);
    // One vertex per index, assembled from that element of each list. An index outside any of
    // the lists raises ArgumentException and leaves verts as it was.
    static void CreateUIVertexStream(std::vector<UIVertex>* verts, const std::vector<Vector3>* positions,
                                     const std::vector<Color32>* colors, const std::vector<Vector2>* uv0S,
                                     const std::vector<Vector2>* uv1S, const std::vector<Vector3>* normals,
                                     const std::vector<Vector4>* tangents, const std::vector<int>* indices);
    // The engine renderer's place in the event order of its canvas tree; -1 when it belongs to
    // no canvas.
    virtual int get_absoluteDepth() const;
    // True while the engine renderer has a transform or bounds change its canvas has not synced.
    virtual bool get_hasMoved() const;
    bool get_cull() const { return m_Cull; }
    void set_cull(bool value);
    void EnableRectClipping(const Rect& rect);
    void DisableRectClipping();
    bool IsRectClippingForTests() const { return m_Clipping; }
    const Rect& ClipRectForTests() const { return m_ClipRect; }

    void OnEnable();
    // The engine renderer this one fronts; null before the first use or once it is gone.
    ::UI::CanvasRenderer* Native() const;

    static MonoClass* Register();

private:
    static void SetMaterialAt(std::vector<ScriptRef<MonoObject>>& list, Material* material, int index);
    // The engine renderer, added to the object when it lacks one.
    ::UI::CanvasRenderer* NativeOrAdd();
    void SyncMaterials(::UI::CanvasRenderer& native, bool pop);
    // The count setters' work; `name` names the member in the refusal.
    void ResizeMaterials(const char* name, int value, bool pop);

    std::vector<ScriptRef<MonoObject>> m_Materials;
    std::vector<ScriptRef<MonoObject>> m_PopMaterials;
    ScriptRef<MonoObject> m_Texture;
    Color m_Color = Color(1.0f, 1.0f, 1.0f, 1.0f);
    Rect m_ClipRect;
    bool m_Cull = false;
    bool m_Clipping = false;
    bool m_HasPopInstruction = false;
};
} // namespace OrvaneEngine
