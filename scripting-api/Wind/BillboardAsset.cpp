/*
 * Gives scripts the sizes, counts and material of a billboard asset, and builds meshes and shader
 * properties from its shared data. Both mesh builders use the same outline and triangles: the
 * render mesh keeps outline and size in UV channels with all positions at zero, while the preview
 * mesh has real positions. The builders resolve the objects they need before they write, so a
 * missing one raises with the target unchanged. Register makes all of this callable by name.
 */
#include "scripting-api/Wind/BillboardAsset.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/Billboard/SharedBillboardData.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Color.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/Material.h"
#include "scripting-api/MaterialPropertyBlock.h"

#include <cmath>
#include <string>
#include <vector>

namespace OrvaneEngine
{
namespace
{
// Refuses NaN and both infinities with a warning, not an exception. Zero and negative values pass.
bool FiniteBillboardSize(float value, const char* member)
{
    if (std::isfinite(value))
        return true;
    WarningString((std::string("BillboardAsset.") + member + ": a value that is not finite was refused.").c_str());
    return false;
}

// Converts the stored indices to the int list that SetTriangles takes, in the same order.
std::vector<int> BillboardTriangles(const SharedBillboardData& data)
{
    return std::vector<int>(data.indices.begin(), data.indices.end());
}
} // namespace

::BillboardAsset& BillboardAsset::Native() const
{
    // The cast is unchecked; it relies on this wrapper being paired with a native billboard asset.
    return static_cast<::BillboardAsset&>(ObjectRefBase::NativeObjectOrRaise(this));
}

BillboardAsset* BillboardAsset::From(::BillboardAsset* native)
{
    return native != nullptr ? static_cast<BillboardAsset*>(::Scripting::ScriptingWrapperFor(native)) : nullptr;
}

// Defines a getter and a setter for one size. The setter resolves the native asset before it tests
// the value, so a destroyed asset raises even for NaN. A refused value leaves the old size in
// place, and #name puts the property into the warning, as in BillboardAsset.width.
#define ORVANE_BILLBOARD_SIZE(name, Getter, Setter)                                                                    \
    float BillboardAsset::get_##name() const                                                                           \
    {                                                                                                                  \
        return Native().Getter();                                                                                      \
    }                                                                                                                  \
    void BillboardAsset::set_##name(float value) const                                                                 \
    {                                                                                                                  \
        ::BillboardAsset& native = Native();                                                                           \
        if (FiniteBillboardSize(value, #name))                                                                         \
            native.Setter(value);                                                                                      \
    }
ORVANE_BILLBOARD_SIZE(width, GetWidth, SetWidth)
ORVANE_BILLBOARD_SIZE(height, GetHeight, SetHeight)
ORVANE_BILLBOARD_SIZE(bottom, GetBottom, SetBottom)
#undef ORVANE_BILLBOARD_SIZE

int BillboardAsset::get_imageCount() const
{
    return Native().GetNumImages();
}

int BillboardAsset::get_vertexCount() const
{
    return Native().GetNumVertices();
}

int BillboardAsset::get_indexCount() const
{
    return Native().GetNumIndices();
}

Material* BillboardAsset::get_material() const
{
    Orvane::Material* material = Native().GetMaterial();
    return Material::Of(material);
}

void BillboardAsset::set_material(Material* value) const
{
    ::BillboardAsset& native = Native();
    // A null material is stored as a null pointer, which clears the asset's material.
    native.SetMaterial(PPtr<Orvane::Material>(value != nullptr ? value->Native() : nullptr));
}

void BillboardAsset::MakeRenderMesh(const Mesh& mesh, float width, float height, float rotation) const
{
    const SharedBillboardData& data = Native().GetData();
    // The result is not used: the call is here to raise for a destroyed mesh before any work is
    // done.
    mesh.Native();
    const size_t n = data.vertices.size();
    std::vector<Vector2> outline;
    outline.reserve(n);
    for (const Vector2f& v : data.vertices)
        outline.emplace_back(v.x, v.y);
    // Each vertex carries the same values: width 2, height 3 and rotation 0.5 give n copies of (2,
    // 3, 0.5, 0).
    const std::vector<Vector4> sizes(n, Vector4(width, height, rotation, 0.0f));
    // Clearing first keeps old triangles from pointing past the end of a smaller new vertex list.
    mesh.Clear(false);
    // The positions carry no shape, but there must be n of them so that the colours and both UV
    // channels match the vertex count.
    mesh.set_vertices(std::vector<Vector3>(n, Vector3(0.0f, 0.0f, 0.0f)));
    mesh.set_colors(std::vector<Color>(n, Color(0.0f, 0.0f, 0.0f, 0.0f)));
    mesh.SetUVs(0, &outline);
    mesh.SetUVs(1, &sizes);
    // Set last, because the indices refer to the vertices set above.
    mesh.SetTriangles(BillboardTriangles(data), 0);
}

void BillboardAsset::MakePreviewMesh(const Mesh& mesh) const
{
    const SharedBillboardData& data = Native().GetData();
    mesh.Native();
    std::vector<Vector3> positions;
    positions.reserve(data.vertices.size());
    // The outline is centred in x and raised by bottom in y. With width 4, height 6 and bottom -1,
    // the point (0, 0) becomes (-2, -1, 0) and (1, 1) becomes (2, 5, 0).
    for (const Vector2f& v : data.vertices)
        positions.emplace_back((v.x - 0.5f) * data.width, v.y * data.height + data.bottom, 0.0f);
    // One normal per position, all pointing towards negative z, as the preview is flat at z = 0.
    const std::vector<Vector3> normals(positions.size(), Vector3(0.0f, 0.0f, -1.0f));
    mesh.Clear(false);
    mesh.set_vertices(positions);
    mesh.set_normals(normals);
    mesh.SetTriangles(BillboardTriangles(data), 0);
}

void BillboardAsset::MakeMaterialProperties(const MaterialPropertyBlock* properties, const CameraRef& camera) const
{
    if (properties == nullptr)
        throw System::NullReferenceException("GetRef");
    // Taken by reference, so the values land in the caller's own block.
    ShaderPropertySheet& sheet = properties->Sheet();
    ::Camera& nativeCamera = camera.Native();
    const ::BillboardAsset& native = Native();
    // The values depend on where the camera is now, so a block filled earlier is out of date once
    // the camera moves.
    BillboardBatchManager::MakeTempProperties(sheet, nativeCamera.GetWorldToCameraMatrix(), nativeCamera.GetPosition(),
                                              native.GetData());
}

void BillboardAsset::Register()
{
    EngineClassBuilder("OrvaneEngine", "BillboardAsset")
        .Parent(EngineClass("Object"))
        .Sealed()
        .CppType<BillboardAsset>();
    // The sizes and the material have getters and setters; the three counts can only be read.
    FaceCalls("OrvaneEngine.BillboardAsset")
        .Bind<&BillboardAsset::get_width>("get_width")
        .Bind<&BillboardAsset::set_width>("set_width")
        .Bind<&BillboardAsset::get_height>("get_height")
        .Bind<&BillboardAsset::set_height>("set_height")
        .Bind<&BillboardAsset::get_bottom>("get_bottom")
        .Bind<&BillboardAsset::set_bottom>("set_bottom")
        .Bind<&BillboardAsset::get_imageCount>("get_imageCount")
        .Bind<&BillboardAsset::get_vertexCount>("get_vertexCount")
        .Bind<&BillboardAsset::get_indexCount>("get_indexCount")
        .Bind<&BillboardAsset::get_material>("get_material")
        .Bind<&BillboardAsset::set_material>("set_material")
        .Bind<&BillboardAsset::MakeRenderMesh>("MakeRenderMesh")
        .Bind<&BillboardAsset::MakePreviewMesh>("MakePreviewMesh")
        .Bind<&BillboardAsset::MakeMaterialProperties>("MakeMaterialProperties");
}
} // namespace OrvaneEngine
