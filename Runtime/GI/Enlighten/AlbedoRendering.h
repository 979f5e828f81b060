#pragma once
// The material inputs of realtime GI: a system's renderers drawn with their materials' meta
// pass into a small texture laid out by their realtime lightmap UVs, read back, and turned into
// the albedo or emission the kit bounces light with.
#include "Runtime/Math/Vector4.h"

#include <vector>

class BaseRenderer;
class EnlightenSceneMapping;
class Image;
class Terrain;
struct ChartMask;
struct ColorRGBA32;

// One object to draw into a system's albedo texture: the renderer (or terrain) and the
// scale-offset that maps its realtime lightmap UVs into the system.
struct AlbedoRendererObject
{
    int instanceID = 0;
    Vector4f scaleOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    // Resolved from the instance ID by the caller; null is skipped.
    BaseRenderer* renderer = nullptr;
    // A terrain instead of a renderer: drawn through the terrain manager's meta draw with its
    // splat base material, the scale-offset placing its chunk.
    Terrain* terrain = nullptr;
};

enum eRenderTextureType
{
    kAlbedoRenderTexture = 0,
    kEmissiveRenderTexture = 1
};

// What the meta pass writes.
enum GIRenderType
{
    kGIRenderAlbedo = 1,
    kGIRenderEmissiveRealtime = 2,
    kGIRenderEmissiveBaked = 4,
    // Positions from the baked lightmap UVs instead of the realtime ones.
    kGIRenderVertexControl = 8
};

// The terrain a terrain chunk system draws (the one its chunk table's main system names), with the
// terrain's UVs mapped so the chunk's rectangle fills the system: the inverse of the chunk's scale
// and offset inside the terrain. False for a system outside every chunk table or a terrain that
// is gone.
bool GetTerrainChunkAlbedoObject(const EnlightenSceneMapping& mapping, int systemId, AlbedoRendererObject& out);

// Draws the objects into a width × height ARGB32 image whose bytes are R, G, B, A (the device's
// A, R, G, B read-back reordered by gi::Swizzle), bottom row first; false without a render
// target or with a size of 0 or beyond the device's limit.
bool RenderObjects(eRenderTextureType type, int width, int height, const std::vector<AlbedoRendererObject>& objects,
                   int renderType, Image& image);
// The rendered image into `output` (outputWidth × outputHeight): copied as it is, or dilated
// into the chart mask and halved down to the output size.
bool RenderAlbedo(int width, int height, const std::vector<AlbedoRendererObject>& objects, ColorRGBA32* output,
                  int outputWidth, int outputHeight, int renderType, bool dilate, const ChartMask* chartMask);
bool RenderEmissive(int width, int height, const std::vector<AlbedoRendererObject>& objects, ColorRGBA32* output,
                    int outputWidth, int outputHeight, int renderType, bool dilate, const ChartMask* chartMask);
void PostprocessAlbedo(const Image& image, ColorRGBA32* output, int outputWidth, int outputHeight, bool dilate,
                       const ChartMask* chartMask);
void PostprocessEmissive(const Image& image, ColorRGBA32* output, int outputWidth, int outputHeight, bool dilate,
                         const ChartMask* chartMask);
