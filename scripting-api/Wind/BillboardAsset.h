#pragma once
// BillboardAsset: the script face of a camera-facing cut-out (its size, outline mesh, image
// rectangles and material). A face made by a script has no engine asset behind it, so its
// members raise the null-reference exception, as for a destroyed one. Sizes that are not finite
// are refused with a log line: every renderer of the asset would take them into its bounds.
#include "scripting-api/CameraRef.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/ObjectRef.h"

class BillboardAsset;

namespace OrvaneEngine
{
class Material;
class MaterialPropertyBlock;

class BillboardAsset : public Object
{
public:
    ::BillboardAsset& Native() const;
    static BillboardAsset* From(::BillboardAsset* native);

    float get_width() const;
    void set_width(float value) const;
    float get_height() const;
    void set_height(float value) const;
    float get_bottom() const;
    void set_bottom(float value) const;
    int get_imageCount() const;
    int get_vertexCount() const;
    int get_indexCount() const;
    Material* get_material() const;
    void set_material(Material* value) const;

    // The mesh's data becomes vertexCount vertices at the origin, clear colours, the outline in
    // channel 0 and (width, height, rotation, 0) in channel 1 at every vertex, and the outline's
    // triangles as sub-mesh 0: the form the billboard shader unfolds towards the camera.
    void MakeRenderMesh(const Mesh& mesh, float width, float height, float rotation) const;
    // The outline laid flat in the asset's own size, facing -z, for a preview.
    void MakePreviewMesh(const Mesh& mesh) const;
    // A null block, or one without its property sheet, raises "GetRef".
    void MakeMaterialProperties(const MaterialPropertyBlock* properties, const CameraRef& camera) const;

    static void Register();
};
} // namespace OrvaneEngine
