#pragma once
// Render targets chosen by scripts: render buffers (a colour or depth surface of a render
// texture, or of the screen) are checked, then turned into a target setup for the switch.
#include <cstdint>

struct RenderSurfaceBase;

// A script's handle to one surface; the instance ID of the owning render texture is 0 for the
// screen's buffers.
struct ScriptingRenderBuffer
{
    int32_t m_RenderTextureInstanceID = 0;
    RenderSurfaceBase* m_BufferPtr = nullptr;
};

// Raises an argument exception in the calling script when the selection is invalid; only the
// first eight colour buffers count.
void CheckRenderBuffersFromScript(int count, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer* depth);
// With the surfaces' pending load and store actions (consumed).
void SetRenderTargetFromScript(int count, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer* depth,
                               int mipLevel, int cubeFace);
// With explicit actions, one per colour buffer.
void SetRenderTargetFromScript(int count, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer* depth,
                               int mipLevel, int cubeFace, const int* colorLoadActions, const int* colorStoreActions,
                               int depthLoadAction, int depthStoreAction);
