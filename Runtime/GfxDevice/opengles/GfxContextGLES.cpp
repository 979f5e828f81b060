/*
 * Maps each context handle to its own framebuffer manager and default vertex array, and selects
 * the instance that the getters answer from. MakeCurrent finds or creates the instance; the first
 * one created becomes the main one for good. Invalidate drops the selection, so the next
 * MakeCurrent looks it up again. News of a freed surface goes to every instance's setups, while
 * its framebuffers are queued only in instances that are not selected.
 */
#include "Runtime/GfxDevice/opengles/GfxContextGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"

void* const GfxContextGLES::kMainContext = reinterpret_cast<void*>(uintptr_t(1));

namespace
{
GfxContextGLES::DefaultFramebufferQuery s_DefaultFramebufferQuery = nullptr;

uint32_t DefaultFramebufferOf(void* context)
{
    return s_DefaultFramebufferQuery ? s_DefaultFramebufferQuery(context) : ContextGLES::GetDefaultFramebuffer();
}

bool UsesVertexArrays()
{
    return GetGraphicsCaps().gles.hasVertexArrayObject;
}
} // namespace

void GfxContextGLES::SetDefaultFramebufferQuery(DefaultFramebufferQuery query)
{
    // Read only when an instance is created, so it has to be set before a context's first
    // MakeCurrent; existing instances keep the framebuffer they were given.
    s_DefaultFramebufferQuery = query;
}

// The ApiGLES last passed to MakeCurrent must still be alive here.
GfxContextGLES::~GfxContextGLES()
{
    // The vertex arrays belong to their contexts; only the current one can delete its own.
    if (m_Api && m_CurrentInstance && m_CurrentInstance->defaultVertexArray != 0)
        m_Api->DeleteVertexArray(m_CurrentInstance->defaultVertexArray);
}

GfxContextGLES::Instance& GfxContextGLES::CreateInstance(ApiGLES& api, void* context)
{
    std::unique_ptr<Instance> instance = std::make_unique<Instance>(DefaultFramebufferOf(context));
    if (UsesVertexArrays())
        instance->defaultVertexArray = api.CreateVertexArray();
    // The instance lives on the heap and entries are not removed, so this reference and the stored
    // instance pointers stay valid as the map grows.
    Instance& result = *instance;
    m_Instances[context] = std::move(instance);
    if (!m_MainInstance)
    {
        m_Main = context;
        m_MainInstance = &result;
    }
    return result;
}

GfxContextGLES::Instance& GfxContextGLES::MakeCurrent(ApiGLES& api, void* context)
{
    m_Api = &api;
    // While no instance exists, handle 1 falls through and becomes the key of the first instance,
    // which is then the main one.
    if (context == kMainContext && !m_Instances.empty())
    {
        m_Current = m_Main;
        m_CurrentInstance = m_MainInstance;
    }
    else if (context != m_Current || !m_CurrentInstance)
    {
        auto found = m_Instances.find(context);
        m_CurrentInstance = found != m_Instances.end() ? found->second.get() : &CreateInstance(api, context);
        m_Current = context;
    }
    // Every switch, and a repeated make-current too: foreign code may have touched GL.
    api.Invalidate(*this);
    return *m_CurrentInstance;
}

void GfxContextGLES::Invalidate(ApiGLES& api)
{
    for (auto& entry : m_Instances)
    {
        entry.second->framebuffer.Invalidate();
        // Vertex arrays are not shared between contexts, so only the selected instance's array can
        // be bound.
        if (UsesVertexArrays() && entry.second.get() == m_CurrentInstance)
            api.BindVertexArray(entry.second->defaultVertexArray);
    }
    m_Current = nullptr;
    m_CurrentInstance = nullptr;
}

GfxFramebufferGLES& GfxContextGLES::GetFramebuffer() const
{
    // With nothing selected the main instance answers, so at least one MakeCurrent must have come
    // before.
    return m_CurrentInstance ? m_CurrentInstance->framebuffer : m_MainInstance->framebuffer;
}

uint32_t GfxContextGLES::GetDefaultVertexArray() const
{
    if (!m_CurrentInstance)
        return 0;
    Instance& instance = *m_CurrentInstance;
    // A driver may drop a context's vertex arrays (a lost context): make a new one then.
    if (UsesVertexArrays() && m_Api && !m_Api->IsVertexArray(instance.defaultVertexArray))
        instance.defaultVertexArray = m_Api->CreateVertexArray();
    return instance.defaultVertexArray;
}

uint32_t GfxContextGLES::GetDefaultFBO() const
{
    return m_CurrentInstance ? m_CurrentInstance->framebuffer.GetDefaultFBO() : 0;
}

void GfxContextGLES::AddRenderSurfaceToDeferredFBOInvalidateList(const RenderSurfaceBase* surface, uint32_t textureID,
                                                                 uint32_t renderbuffer, uint32_t stencilRenderbuffer)
{
    for (auto& entry : m_Instances)
    {
        // The selected context can delete its framebuffers right away and needs no queue. With A,
        // B and C known and B selected, A and C are queued; with none selected, all three are.
        if (entry.second.get() != m_CurrentInstance)
            entry.second->framebuffer.AddRenderSurfaceToDeferredFBOInvalidateList(surface, textureID, renderbuffer,
                                                                                  stencilRenderbuffer);
    }
}

void GfxContextGLES::RemoveSurfaceFromSetups(const RenderSurfaceBase* surface)
{
    for (auto& entry : m_Instances)
    {
        entry.second->framebuffer.RemoveSurfaceFromSetups(surface);
        // A separate step, because the shell surface a back buffer was described from is
        // remembered by address only and need not be in any setup.
        entry.second->framebuffer.ForgetDescribedSurface(surface);
    }
}

void GfxContextGLES::ReleaseBlitQuads(ApiGLES& api)
{
    for (auto& entry : m_Instances)
        entry.second->framebuffer.ReleaseBlitQuad(api);
}

// Makes no vertex array changes: GetDefaultVertexArray replaces a lost one when it is next asked
// for.
void GfxContextGLES::ForgetFramebuffers()
{
    for (auto& entry : m_Instances)
        entry.second->framebuffer.ForgetCache();
}
