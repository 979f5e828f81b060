#pragma once
// Capability detection of the OpenGL ES (and desktop core) device: asks the driver what it is
// and fills the general capability record and its GLES part, settles the device level
// actually used and applies the vendor workarounds.
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

class ApiGLES;
struct GraphicsCaps;

namespace gles
{
// Fills both records; may lower `level` (desktop requests above the driver's version).
void InitCaps(ApiGLES* api, GraphicsCaps* caps, GfxDeviceLevelGL& level);
// After the translator exists: which render-texture formats can really be rendered to.
void InitRenderTextureFormatSupport(ApiGLES* api, GraphicsCaps* caps);
} // namespace gles
