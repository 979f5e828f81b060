#pragma once
// The engine's rendering view, in its first form: one main view, portrait, whose surface is
// rebuilt on request. Orientation changes and real surfaces come with the view controllers.

class OrvaneView
{
public:
    // The engine's screen orientation: 1 portrait.
    int ContentOrientation() const { return m_ContentOrientation; }
    void RecreateGLESSurfaceIfNeeded();
    void RecreateGLESSurface();
    int SurfaceRecreations() const { return m_SurfaceRecreations; }

private:
    int m_ContentOrientation = 1;
    int m_SurfaceRecreations = 0;
    bool m_SurfaceBuilt = false;
};
