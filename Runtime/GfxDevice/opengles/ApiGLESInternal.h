#pragma once
// What the call layer's source files share; not for other code.
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace gles_internal
{
inline const GraphicsCapsGLES& CapsGLES()
{
    return GetGraphicsCaps().gles;
}

// A change of the element-array binding means every built-in matrix is uploaded again.
inline void MarkTransformDirty()
{
    if (g_DeviceStateGLES)
        g_DeviceStateGLES->transformDirty |= DeviceStateGLES::kTransformAll;
}
} // namespace gles_internal
