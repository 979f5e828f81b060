#pragma once
// CanvasRenderer: what a UI graphic draws with. It is the script face of the engine's
// UI::CanvasRenderer on the same object, added when first needed: the mesh streams are turned
// into an engine mesh this renderer owns and refills, materials and textures are handed over
// as the engine objects behind the script ones, and depth and the moved flag are the engine
// renderer's. A copy of what it was last given stays readable for tests.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Color.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/Rect.h"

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
    void set_hasPopInstruction(bool value);
    void SetTexture(Texture2D* texture);
    Texture2D* GetTexture() const;

    const Color& GetColor() const { return m_Color; }
    void SetColor(const Color& color);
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
    // Refills the owned engine mesh from the script streams; false when they cannot be drawn.
    bool FillNativeMesh(const Mesh& mesh);
    void SyncMaterials(::UI::CanvasRenderer& native, bool pop);

    Mesh m_Mesh;
    std::vector<ScriptRef<MonoObject>> m_Materials;
    std::vector<ScriptRef<MonoObject>> m_PopMaterials;
    ScriptRef<MonoObject> m_Texture;
    Color m_Color = Color(1.0f, 1.0f, 1.0f, 1.0f);
    Rect m_ClipRect;
    int m_NativeMeshID = 0;
    bool m_Cull = false;
    bool m_Clipping = false;
    bool m_HasPopInstruction = false;
};
} // namespace OrvaneEngine
