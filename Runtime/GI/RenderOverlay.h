#pragma once
// The GI debug overlay's drawing: a runtime texture framed in the top-left corner of the screen,
// the selected renderer's lightmap UVs as a wireframe over it, and its bounding box in the world,
// all with the debug materials made once from their shaders. A missing debug shader skips its
// part of the drawing.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"

#include <string>

class AABB;
class GfxDevice;
class Object;
class Texture;
class Texture2D;
namespace Orvane
{
class Material;
}

// Restores the viewport and the world, view and projection matrices on exit.
class RestoreVPAndMatrices
{
public:
    explicit RestoreVPAndMatrices(GfxDevice* device);
    ~RestoreVPAndMatrices();
    RestoreVPAndMatrices(const RestoreVPAndMatrices&) = delete;
    RestoreVPAndMatrices& operator=(const RestoreVPAndMatrices&) = delete;

private:
    GfxDevice* m_Device;
    RectInt m_Viewport;
    Matrix4x4f m_World, m_View, m_Projection;
};

// The overlay's colours.
ColorRGBAf OverlayUVColour();

// The debug material of the shader of that name, made on first use; null without the shader.
Orvane::Material* GetMaterial(const std::string& shaderName);
// Each sets its material's values and its pass; false when the material is missing.
bool ApplyColoredShader(const ColorRGBAf& colour);
bool ApplyTextureUVShader(Texture* texture, int textureType, const Vector4f& st);
bool ApplyUVsAsPositionsShader(const ColorRGBAf& colour, const Vector4f& st, int lightmapType);
void SetStaticAndDynamicLightmapScaleAndOffset(const Vector4f& st);

// The texture framed at the top left at `scale` of the screen (pixel for pixel at scale ≤ 0),
// and the object's lightmap UVs over it when it is a mesh renderer or a terrain.
void DoRenderUVOverlay(Texture2D* texture, int lightmapType, Object* object, int textureType, float scale);
void RenderBoundingBox(GfxDevice& device, const AABB& box);
void DoRenderBoundingBox(const AABB& box);
