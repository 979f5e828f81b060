#pragma once
// CanvasRenderer: what a UI graphic draws with. This one records what it is given (a copy of
// the mesh streams, the materials and pop materials, the texture, the tint, the clip rectangle,
// the cull and pop switches) so tests can read it back. Until the canvas batching drives them,
// its depth is what a test sets, or the draw order the canvases give it each rendered frame
// where that is switched on (Canvas::SetNumbersRenderersInDrawOrder), and the moved flag is set
// by tests.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Color.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/Rect.h"

#include <vector>

namespace OrvaneEngine
{
class Material;
class Texture2D;

class CanvasRenderer : public MonoBehaviour
{
public:
    CanvasRenderer();
    ~CanvasRenderer() override;

    // Copies the streams, so the mesh can be reused at once.
    void SetMesh(const Mesh& mesh);
    const Mesh& GetMeshForTests() const { return m_Mesh; }
    // Drops the mesh, the materials and the texture.
    void Clear();

    int get_materialCount() const { return static_cast<int>(m_Materials.size()); }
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
    void set_hasPopInstruction(bool value) { m_HasPopInstruction = value; }
    void SetTexture(Texture2D* texture);
    Texture2D* GetTexture() const;

    const Color& GetColor() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }
    int get_absoluteDepth() const { return m_AbsoluteDepth; }
    // A depth a test sets is kept over the canvases' draw order.
    void set_absoluteDepthForTests(int value)
    {
        m_AbsoluteDepth = value;
        m_DepthSetByTest = true;
    }
    // Its place in its root canvas's draw order, -1 when not drawn.
    void SetDrawOrder(int depth)
    {
        if (!m_DepthSetByTest)
            m_AbsoluteDepth = depth;
    }
    bool get_hasMoved() const { return m_HasMoved; }
    void set_hasMovedForTests(bool value) { m_HasMoved = value; }
    bool get_cull() const { return m_Cull; }
    void set_cull(bool value) { m_Cull = value; }
    void EnableRectClipping(const Rect& rect);
    void DisableRectClipping();
    bool IsRectClippingForTests() const { return m_Clipping; }
    const Rect& ClipRectForTests() const { return m_ClipRect; }

    static MonoClass* Register();

private:
    static void SetMaterialAt(std::vector<ScriptRef<MonoObject>>& list, Material* material, int index);

    Mesh m_Mesh;
    std::vector<ScriptRef<MonoObject>> m_Materials;
    std::vector<ScriptRef<MonoObject>> m_PopMaterials;
    ScriptRef<MonoObject> m_Texture;
    Color m_Color = Color(1.0f, 1.0f, 1.0f, 1.0f);
    Rect m_ClipRect;
    int m_AbsoluteDepth = -1;
    bool m_DepthSetByTest = false;
    bool m_HasMoved = false;
    bool m_Cull = false;
    bool m_Clipping = false;
    bool m_HasPopInstruction = false;
};
} // namespace OrvaneEngine
