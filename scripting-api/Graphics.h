#pragma once
// Graphics: drawing from scripts without a renderer component: meshes queued for this frame's
// cameras (DrawMesh), drawn at once with the pass of the last SetPass (DrawMeshNow,
// DrawProcedural), screen rectangles (DrawTexture), copies through materials (Blit), the
// active render target, random-write targets and command buffers run at once. No state of
// its own beyond the channels of the last SetPass.
#include "scripting-api/CameraRef.h"
#include "scripting-api/Color.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Rect.h"
#include "scripting-api/RenderBuffer.h"
#include "scripting-api/RenderTargetSetup.h"
#include "scripting-api/ShadowCastingMode.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"

#include <optional>
#include <vector>

struct ChannelAssigns;

namespace OrvaneEngine
{
class ComputeBuffer;
class Material;
class MaterialPropertyBlock;
class Mesh;
class RenderTexture;
class Texture;
enum class MeshTopology : int;
namespace Rendering
{
class CommandBuffer;
} // namespace Rendering

enum class CubemapFace : int
{
    Unknown = -1,
    PositiveX = 0,
    NegativeX,
    PositiveY,
    NegativeY,
    PositiveZ,
    NegativeZ,
};

class Graphics
{
public:
    using ShadowCastingMode = Rendering::ShadowCastingMode;

    // ---- Queued for this frame's cameras (a null camera: every camera) ----
    // Nothing raises: a null or destroyed mesh, material or camera is passed on as none. The
    // property block's values are copied now.
    static void DrawMesh(const Mesh& mesh, const Vector3& position, const Quaternion& rotation, Material* material,
                         int layer, const CameraRef& camera = CameraRef(), int submeshIndex = 0,
                         MaterialPropertyBlock* properties = nullptr,
                         ShadowCastingMode castShadows = ShadowCastingMode::On, bool receiveShadows = true,
                         const TransformRef& probeAnchor = TransformRef());
    static void DrawMesh(const Mesh& mesh, const Vector3& position, const Quaternion& rotation, Material* material,
                         int layer, const CameraRef& camera, int submeshIndex, MaterialPropertyBlock* properties,
                         bool castShadows, bool receiveShadows = true);
    static void DrawMesh(const Mesh& mesh, const Matrix4x4& matrix, Material* material, int layer,
                         const CameraRef& camera = CameraRef(), int submeshIndex = 0,
                         MaterialPropertyBlock* properties = nullptr,
                         ShadowCastingMode castShadows = ShadowCastingMode::On, bool receiveShadows = true,
                         const TransformRef& probeAnchor = TransformRef());
    static void DrawMesh(const Mesh& mesh, const Matrix4x4& matrix, Material* material, int layer,
                         const CameraRef& camera, int submeshIndex, MaterialPropertyBlock* properties, bool castShadows,
                         bool receiveShadows = true);

    // ---- At once, with the pass of the last SetPass (submesh -1: every submesh) ----
    // Without a SetPass: logged, nothing drawn. A null mesh raises the null-reference exception.
    static void DrawMeshNow(const Mesh& mesh, const Vector3& position, const Quaternion& rotation,
                            int materialIndex = -1);
    static void DrawMeshNow(const Mesh& mesh, const Matrix4x4& matrix, int materialIndex = -1);
    static void DrawProcedural(MeshTopology topology, int vertexCount, int instanceCount = 1);
    // The draw's arguments come from the buffer at the byte offset; a null or disposed buffer
    // is logged and draws nothing.
    static void DrawProceduralIndirect(MeshTopology topology, ComputeBuffer* bufferWithArgs, int argsOffset = 0);

    // ---- Screen rectangles (immediate GUI pixels, y downward) ----
    static void DrawTexture(const Rect& screenRect, Texture* texture, Material* material = nullptr);
    static void DrawTexture(const Rect& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
                            int bottomBorder, Material* material = nullptr);
    static void DrawTexture(const Rect& screenRect, Texture* texture, const Rect& sourceRect, int leftBorder,
                            int rightBorder, int topBorder, int bottomBorder, Material* material = nullptr);
    // The colour of the other forms is (128, 128, 128, 128).
    static void DrawTexture(const Rect& screenRect, Texture* texture, const Rect& sourceRect, int leftBorder,
                            int rightBorder, int topBorder, int bottomBorder, const Color& color,
                            Material* material = nullptr);

    // ---- Copies ----
    // The engine's copy material, every pass.
    static void Blit(Texture* source, RenderTexture* destination);
    // The destination (null: the screen) becomes the target. A null material raises
    // "ArgumentException: material is null".
    static void Blit(Texture* source, RenderTexture* destination, Material* material, int pass = -1);
    // Into the current target, which stays.
    static void Blit(Texture* source, Material* material, int pass = -1);
    static void BlitMultiTap(Texture* source, RenderTexture* destination, Material* material,
                             const std::optional<std::vector<Vector2>>& offsets);
    // A null or released buffer raises "NullReferenceException: GetRef".
    static void ExecuteCommandBuffer(Rendering::CommandBuffer* buffer);

    // ---- Targets ----
    static RenderBuffer get_activeColorBuffer();
    static RenderBuffer get_activeDepthBuffer();
    // Null: the screen.
    static void SetRenderTarget(RenderTexture* texture, int mipLevel = 0, CubemapFace face = CubemapFace::Unknown);
    static void SetRenderTarget(const RenderBuffer& color, const RenderBuffer& depth, int mipLevel = 0,
                                CubemapFace face = CubemapFace::Unknown);
    // 1 to 8 colour buffers: more raise "ArgumentException".
    static void SetRenderTarget(const std::vector<RenderBuffer>& colors, const RenderBuffer& depth);
    static void SetRenderTarget(const RenderTargetSetup& setup);
    static void SetRandomWriteTarget(int index, RenderTexture* texture);
    // A null or disposed buffer raises "NullReferenceException: GetRef".
    static void SetRandomWriteTarget(int index, ComputeBuffer* buffer);
    static void ClearRandomWriteTargets();

    // ---- Vertex lights (internal) ----
    // The lights, at most eight, as the vertex lights of the following immediate draws, with the
    // fixed-function ambient; null entries, dead lights and other objects count as none.
    static void SetupVertexLights(const std::vector<ObjectRefBase>& lights);

    static void Register();
    static void ResetForTests();

    static constexpr const char* kNoSetPassMessage = "DrawMesh requires material.SetPass before!";
};
} // namespace OrvaneEngine
