#pragma once
#include <cstdint>

// The OpenGL ES members of the surface functions: the layer-backed system framebuffer, the
// offscreen and multisampled targets, the shared depth buffer, the engine surfaces over them,
// and the resolve, screenshot, blit, discard and present of a frame. Each runs with the
// record's context current and restores the previous one. Without a GLES device (the null
// device) the engine surfaces are placeholders and no GL call is made.
struct OrvaneDisplaySurfaceGLES;
class GlesContext;

void InitRenderingGLES(int api);
// Whether the surface functions make real GL objects.
bool SurfacesUseGL();

void CreateSystemRenderingSurfaceGLES(OrvaneDisplaySurfaceGLES* surface);
void DestroySystemRenderingSurfaceGLES(OrvaneDisplaySurfaceGLES* surface);
void CreateRenderingSurfaceGLES(OrvaneDisplaySurfaceGLES* surface);
void DestroyRenderingSurfaceGLES(OrvaneDisplaySurfaceGLES* surface);
void CreateSharedDepthbufferGLES(OrvaneDisplaySurfaceGLES* surface);
void DestroySharedDepthbufferGLES(OrvaneDisplaySurfaceGLES* surface);
void CreateOrvaneRenderBuffersGLES(OrvaneDisplaySurfaceGLES* surface);
void DestroyOrvaneRenderBuffersGLES(OrvaneDisplaySurfaceGLES* surface);
void PreparePresentGLES(OrvaneDisplaySurfaceGLES* surface);
void PresentGLES(OrvaneDisplaySurfaceGLES* surface);
inline void StartFrameRenderingGLES(OrvaneDisplaySurfaceGLES*) {}
inline void EndFrameRenderingGLES(OrvaneDisplaySurfaceGLES*) {}
// A framebuffer left incomplete by a build: logged, and the surface is torn down.
bool CheckSurfaceFramebufferGLES(OrvaneDisplaySurfaceGLES* surface);

// Copies an RGBA image (top row first) into the system framebuffer at x, y pixels from its top
// left, clipped to it: what lies above the app's own pixels (a shown web view) is drawn before
// the present and so is also what a screenshot reads. False where nothing could be drawn (no
// surface, or an OpenGL ES 2 context, which cannot blit between framebuffers). A serial other than
// 0 names the picture: the surface keeps its texture and uploads it again only for another serial.
bool DrawImageOverSystemFramebufferGLES(OrvaneDisplaySurfaceGLES* surface, const unsigned char* rgba, int width,
                                        int height, int x, int y, uint64_t serial = 0);
// Paints the shown web view (if any) over the frame of the surface; scale is pixels per point.
void PaintShownWebViewGLES(OrvaneDisplaySurfaceGLES* surface, float scale);

// Reads the system framebuffer (bottom row first) as RGBA bytes; false without one.
bool ReadSystemFramebufferGLES(OrvaneDisplaySurfaceGLES* surface, unsigned char* rgba);

// Makes a context current for a scope when it is not already, and puts the previous one
// back on exit only when the two differed.
class EAGLContextSetCurrentAutoRestore
{
public:
    explicit EAGLContextSetCurrentAutoRestore(GlesContext* context);
    explicit EAGLContextSetCurrentAutoRestore(OrvaneDisplaySurfaceGLES* surface);
    ~EAGLContextSetCurrentAutoRestore();
    EAGLContextSetCurrentAutoRestore(const EAGLContextSetCurrentAutoRestore&) = delete;
    EAGLContextSetCurrentAutoRestore& operator=(const EAGLContextSetCurrentAutoRestore&) = delete;

private:
    GlesContext* m_Old = nullptr;
    GlesContext* m_New = nullptr;
};

// Prints "OpenGLES error 0x%04X in %s:%i\n" for a pending GL error.
void CheckGLESError(const char* file, int line);
