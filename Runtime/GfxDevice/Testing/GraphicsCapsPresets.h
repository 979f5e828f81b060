#pragma once
// Graphics caps of the device kinds texture and render-target tests run against, set on the
// process-wide caps for the life of a scope.
#include "Runtime/Shaders/GraphicsCaps.h"

enum class GraphicsCapsPreset
{
    kThisHost,       // what Mesa's software rasteriser reports: full NPOT support, 16384 sides
    kRestrictedNPOT, // NPOT sides only without mipmaps; compressed textures still powers of two
    kNoNPOT,         // powers of two only
    kMaxSize512,     // this host's, with textures and render textures at most 512 wide
};

// The caps of a preset, from a fresh record.
GraphicsCaps MakeGraphicsCaps(GraphicsCapsPreset preset);

// Sets the preset on the process-wide caps and puts the previous caps back when it ends.
class ScopedGraphicsCapsPreset
{
public:
    explicit ScopedGraphicsCapsPreset(GraphicsCapsPreset preset);
    ~ScopedGraphicsCapsPreset();
    ScopedGraphicsCapsPreset(const ScopedGraphicsCapsPreset&) = delete;
    ScopedGraphicsCapsPreset& operator=(const ScopedGraphicsCapsPreset&) = delete;

private:
    GraphicsCaps m_Saved;
};
