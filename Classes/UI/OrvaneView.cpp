#include "Classes/UI/OrvaneView.h"

#include "Classes/OrvaneAppController.h"

void OrvaneView::RecreateGLESSurfaceIfNeeded()
{
    // Size, samples, sRGB and depth never change for the placeholder surface: only a view
    // that has none yet (graphics came up) builds it.
    if (_renderingInited && !m_SurfaceBuilt)
        RecreateGLESSurface();
}

void OrvaneView::RecreateGLESSurface()
{
    m_SurfaceBuilt = true;
    ++m_SurfaceRecreations;
}
