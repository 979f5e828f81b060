#pragma once
// Cube render textures processed on the GPU, face by face and mip by mip, each face drawn as
// one full-screen quad whose texture coordinates are that face's cube directions: blending two
// cubes into a third, and building a reflection probe's blurred mip chain with a second cube
// of the same size as ping-pong storage. Main thread only; the active target and the device
// matrices are changed and put back.
#include <cstdint>
#include <vector>

class RenderTexture;
class Texture;

// Blends a and b by t (clamped to 0..1) into every face and mip of the destination; false only
// when "Hidden/CubeBlend" is missing.
bool CubemapGPUBlend(Texture* a, Texture* b, float t, RenderTexture* destination);

// Blurs mips first..last (last unsigned: -1 means down to 1x1) of the faces in faceMask (bit f
// for face f) of source, using work as storage; with rebuild the blurred chain is resampled
// into the source with a roughness falloff. -1 when a texture or a shader is missing, 1 when
// the source's filter mode was made trilinear, else 0.
int CubemapGPUConvolution(RenderTexture* source, RenderTexture* work, bool skipFirstCopy, int faceMask, int firstMip,
                          uint32_t lastMip, bool rebuild);

// One face drawn by the convolution: with the copy or the blur material, reading the source
// or the work texture at a level, into a mip and face of one of them.
struct CubemapGPUDraw
{
    bool blur;
    bool readsWork;
    float level;
    // Blur only: 1 / the size of the written mip.
    float texel;
    bool writesWork;
    int mip;
    int face;
};

struct CubemapGPUPlan
{
    std::vector<CubemapGPUDraw> draws;
    bool workTrilinear = false;
    bool sourceTrilinear = false;
};

// The draws of a convolution of a width-wide source, in order. sameTexture: work is the
// source itself.
void PlanCubemapGPUConvolution(int width, bool sameTexture, bool skipFirstCopy, int faceMask, int firstMip,
                               uint32_t lastMip, bool rebuild, CubemapGPUPlan& plan);
// The level read for mip m of a width-wide chain when the convolution rebuilds it.
float CubemapRebuildSourceLevel(int width, int mip);
