/*
 * Finds the GL functions by name at run time and stores their addresses in the slots of ApiGLES.
 * Load first asks for every core name, clears some slots, then fills those still empty from
 * vendor-suffixed names, some of them only when QueryExtension finds the extension. QueryExtension
 * itself calls through slots from the first pass, so that pass must come first and a GL context
 * must be current. All lookups pass through GetProcAddress_core, where a test resolver can take
 * the place of the dynamic linker. A slot that no name fills stays null, which callers can test.
 */
#include "Runtime/GfxDevice/opengles/ApiFuncGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Utilities/Argv.h"

#include <cstring>
#include <dlfcn.h>
#include <mutex>

namespace
{
// Built from the same list macro as the slots, so the string at index n is the name of the n-th
// entry and follows any reordering of the list.
const char* const kSlotNames[] = {
#define ORVANE_GLES_SLOT_NAME(name, ret, params) #name,
    ORVANE_GLES_ENTRY_POINTS(ORVANE_GLES_SLOT_NAME)
#undef ORVANE_GLES_SLOT_NAME
};
static_assert(sizeof(kSlotNames) / sizeof(kSlotNames[0]) == kGLSlotCount);

// Null means the ordinary lookup through GetProcAddress.
gles::ProcAddressResolver s_ResolverForTests = nullptr;

// Fills `slot` from `name` when the slot is still empty.
template<typename F>
void LoadIfMissing(F& slot, const char* name)
{
    // The first name found wins, so the order of calls for one slot is its order of preference. A
    // failed lookup leaves the slot null and the next call gets its turn.
    if (!slot)
        slot = reinterpret_cast<F>(gles::GetProcAddress_core(name));
}

// Fills `slot` from `name` whenever the driver exports it.
template<typename F>
void LoadReplacing(F& slot, const char* name)
{
    // A failed lookup keeps the address already held, so trying a replacement cannot lose a
    // working function.
    if (void* address = gles::GetProcAddress_core(name))
        slot = reinterpret_cast<F>(address);
}
} // namespace

const char* GetApiFuncSlotName(int slot)
{
    // A bad index gives an empty string rather than null, so the result can be printed directly.
    return slot >= 0 && slot < kGLSlotCount ? kSlotNames[slot] : "";
}

void* gles::GetProcAddress(const char* name)
{
    static void* selfHandle = nullptr;
    static std::once_flag once;
    // Opening a null path gives a handle to the running program and the libraries loaded with it.
    // It is opened once, even with several threads calling, and kept for the life of the process.
    std::call_once(once, [] { selfHandle = dlopen(nullptr, RTLD_LOCAL | RTLD_LAZY); });
    // A non-null address shows that the symbol is exported, not that the current context supports
    // the function.
    return selfHandle ? dlsym(selfHandle, name) : nullptr;
}

void* gles::GetProcAddress_core(const char* name)
{
    return s_ResolverForTests ? s_ResolverForTests(name) : GetProcAddress(name);
}

void gles::SetProcAddressResolverForTests(ProcAddressResolver resolver)
{
    // Set this before Load: slots already filled keep their addresses. Passing null restores the
    // ordinary lookup.
    s_ResolverForTests = resolver;
}

// QueryExtension reads the level from g_GraphicsCapsGLES, not from this argument, so that level
// must be set before Load runs for ES 2 to be recognised.
void ApiGLES::Load(GfxDeviceLevelGL level)
{
    // The core names, each from its own name.
#define ORVANE_GLES_LOAD_CORE(name, ret, params)                                                                       \
    name = reinterpret_cast<decltype(name)>(gles::GetProcAddress_core(#name));
    // Assigns every listed slot, with null where the name is absent, so a repeated Load does not
    // keep old addresses in them.
    ORVANE_GLES_ENTRY_POINTS(ORVANE_GLES_LOAD_CORE)
#undef ORVANE_GLES_LOAD_CORE
    // Slots that only their fallbacks fill: a desktop library linked into the image would
    // otherwise answer the bare names inside ES contexts too.
    glFramebufferTexture2DMultisample = nullptr;
    // Refilled below only if the mapbuffer extension is reported. The next two slots likewise wait
    // for their sparse texture and advanced blend extensions, so null there means no usable
    // extension.
    glMapBuffer = nullptr;
    glTexPageCommitment = nullptr;
    glBlendBarrier = nullptr;
    if (IsGfxLevelES(level))
    {
        // Emptied so that the KHR-suffixed names, the form KHR_debug uses on ES, get the first
        // chance in step 3. On other levels the bare names stay in place.
        glDebugMessageControl = nullptr;
        glDebugMessageCallback = nullptr;
        glDebugMessageInsert = nullptr;
        glObjectLabel = nullptr;
        glGetObjectLabel = nullptr;
        glPushDebugGroup = nullptr;
        glPopDebugGroup = nullptr;
    }
    LoadIfMissing(glPatchParameteri, "glPatchParameteriOES");
    LoadIfMissing(glPatchParameteri, "glPatchParameteriEXT");
    LoadIfMissing(glPatchParameterfv, "glPatchParameterfvOES");
    LoadIfMissing(glPatchParameterfv, "glPatchParameterfvEXT");

    // 1. Buffer storage.
    LoadIfMissing(glBufferStorage, "glBufferStorageEXT");

    // 2. Multisampled renderbuffers: the EXT form wins over the core one, since drivers that
    // export it pair it with the render-to-texture resolve.
    LoadReplacing(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleEXT");
    LoadIfMissing(glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleEXT");
    // For renderbuffers, IMG, APPLE and NV count only when neither the core nor the EXT name was
    // found, and are tried in that order.
    LoadIfMissing(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleIMG");
    LoadIfMissing(glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleIMG");
    LoadIfMissing(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE");
    LoadIfMissing(glResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE");
    LoadIfMissing(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleNV");

    // 3. Debug output.
    if (IsGfxLevelES(level))
    {
        LoadIfMissing(glDebugMessageControl, "glDebugMessageControlKHR");
        LoadIfMissing(glDebugMessageCallback, "glDebugMessageCallbackKHR");
        LoadIfMissing(glDebugMessageInsert, "glDebugMessageInsertKHR");
        LoadIfMissing(glObjectLabel, "glObjectLabelKHR");
        LoadIfMissing(glGetObjectLabel, "glGetObjectLabelKHR");
        LoadIfMissing(glPushDebugGroup, "glPushDebugGroupKHR");
        LoadIfMissing(glPopDebugGroup, "glPopDebugGroupKHR");
    }
    // Runs on every level, as a last resort: after the bare name on desktop, after the KHR name on
    // ES.
    LoadIfMissing(glDebugMessageControl, "glDebugMessageControlARB");
    LoadIfMissing(glDebugMessageCallback, "glDebugMessageCallbackARB");
    LoadIfMissing(glDebugMessageInsert, "glDebugMessageInsertARB");
    LoadIfMissing(glPushGroupMarkerEXT, "glPushGroupMarkerEXT");
    LoadIfMissing(glPopGroupMarkerEXT, "glPopGroupMarkerEXT");
    LoadIfMissing(glLabelObjectEXT, "glLabelObjectEXT");
    LoadIfMissing(glGetObjectLabelEXT, "glGetObjectLabelEXT");

    // 4. Queries.
    LoadIfMissing(glGenQueries, "glGenQueriesEXT");
    LoadIfMissing(glDeleteQueries, "glDeleteQueriesEXT");
    LoadIfMissing(glBeginQuery, "glBeginQueryEXT");
    LoadIfMissing(glEndQuery, "glEndQueryEXT");
    LoadIfMissing(glQueryCounter, "glQueryCounterEXT");
    LoadIfMissing(glGetQueryObjectui64v, "glGetQueryObjectui64vEXT");
    LoadIfMissing(glGetQueryObjectuiv, "glGetQueryObjectuivEXT");
    // The NV names back up just the timestamp and 64-bit result slots, and only if the core and
    // EXT names both failed.
    LoadIfMissing(glQueryCounter, "glQueryCounterNV");
    LoadIfMissing(glGetQueryObjectui64v, "glGetQueryObjectui64vNV");
    if (QueryExtension("GL_EXT_disjoint_timer_query"))
        LoadIfMissing(glGenQueries, "glGenQueriesEXT");

    // 5. By extension.
    if (QueryExtension("GL_OES_texture_3D"))
    {
        LoadIfMissing(glTexImage3D, "glTexImage3DOES");
        LoadIfMissing(glTexSubImage3D, "glTexSubImage3DOES");
    }
    if (QueryExtension("GL_OES_vertex_array_object"))
    {
        LoadIfMissing(glBindVertexArray, "glBindVertexArrayOES");
        LoadIfMissing(glDeleteVertexArrays, "glDeleteVertexArraysOES");
        LoadIfMissing(glGenVertexArrays, "glGenVertexArraysOES");
    }
    // The reported extension decides which suffix is tried. NV is considered only when EXT is not
    // reported, even if the EXT lookup then finds nothing.
    if (QueryExtension("GL_EXT_draw_buffers"))
        LoadIfMissing(glDrawBuffers, "glDrawBuffersEXT");
    else if (QueryExtension("GL_NV_draw_buffers"))
        LoadIfMissing(glDrawBuffers, "glDrawBuffersNV");
    if (QueryExtension("GL_NV_read_buffer"))
        LoadIfMissing(glReadBuffer, "glReadBufferNV");
    if (QueryExtension("GL_NV_framebuffer_blit"))
        LoadIfMissing(glBlitFramebuffer, "glBlitFramebufferNV");
    // Both functions take a target, a count and an attachment list, so one slot can hold either.
    // The EXT function accepts only GL_FRAMEBUFFER as its target.
    if (QueryExtension("GL_EXT_discard_framebuffer"))
        LoadIfMissing(glInvalidateFramebuffer, "glDiscardFramebufferEXT");
    if (QueryExtension("GL_EXT_map_buffer_range"))
    {
        LoadIfMissing(glMapBufferRange, "glMapBufferRangeEXT");
        LoadIfMissing(glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT");
        // The OES name comes first because GL_EXT_map_buffer_range itself relies on
        // glUnmapBufferOES.
        LoadIfMissing(glUnmapBuffer, "glUnmapBufferOES");
        LoadIfMissing(glUnmapBuffer, "glUnmapBufferEXT");
    }
    if (QueryExtension("GL_OES_mapbuffer") || QueryExtension("GL_OES_map_buffer"))
    {
        LoadIfMissing(glMapBuffer, "glMapBufferOES");
        LoadIfMissing(glUnmapBuffer, "glUnmapBufferOES");
    }
    if (QueryExtension("GL_OES_get_program_binary"))
    {
        LoadIfMissing(glGetProgramBinary, "glGetProgramBinaryOES");
        LoadIfMissing(glProgramBinary, "glProgramBinaryOES");
    }
    // Both slots are filled from one family, OES before EXT; a core function found earlier stays.
    if (QueryExtension("GL_OES_draw_elements_base_vertex"))
    {
        LoadIfMissing(glDrawElementsBaseVertex, "glDrawElementsBaseVertexOES");
        LoadIfMissing(glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexOES");
    }
    else if (QueryExtension("GL_EXT_draw_elements_base_vertex"))
    {
        LoadIfMissing(glDrawElementsBaseVertex, "glDrawElementsBaseVertexEXT");
        LoadIfMissing(glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexEXT");
    }
    if (QueryExtension("GL_ARB_sparse_texture"))
        LoadIfMissing(glTexPageCommitment, "glTexPageCommitmentARB");
    else if (QueryExtension("GL_EXT_sparse_texture"))
        LoadIfMissing(glTexPageCommitment, "glTexPageCommitmentEXT");
    if (QueryExtension("GL_EXT_texture_storage"))
    {
        LoadIfMissing(glTexStorage2D, "glTexStorage2DEXT");
        LoadIfMissing(glTexStorage3D, "glTexStorage3DEXT");
    }
    if (QueryExtension("GL_KHR_blend_equation_advanced"))
        LoadIfMissing(glBlendBarrier, "glBlendBarrierKHR");
    else if (QueryExtension("GL_NV_blend_equation_advanced"))
        LoadIfMissing(glBlendBarrier, "glBlendBarrierNV");
}

bool ApiGLES::QueryExtension(const char* name) const
{
    // The no-extensions argument makes every query fail, which turns off the fallbacks guarded by
    // an extension but not the unguarded ones. An empty name must stop here, since strstr matches
    // it everywhere and the search below could step past the end of the string.
    if (HasARGV("no-extensions") || !name || !*name)
        return false;
    if (!glGetString)
        return false;
    // ES 2 offers one space-separated string; the count and glGetStringi used further down arrived
    // with ES 3.0 and GL 3.0.
    if (IsGfxLevelES2(g_GraphicsCapsGLES ? g_GraphicsCapsGLES->level : kGfxLevelUninitialized))
    {
        // Only a whole space-separated word counts: "GL_EXT_sRGB" is not in "GL_EXT_sRGB_write_control".
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        if (!extensions)
            return false;
        const size_t length = std::strlen(name);
        // A rejected hit does not end the search. Looking for GL_EXT_sRGB in
        // "GL_EXT_sRGB_write_control GL_EXT_sRGB", the hit at 0 is followed by '_' and fails; the
        // one at 26 follows a space, ends the string and succeeds.
        for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name))
        {
            // The comparison with the start must come first, as at[-1] does not exist for a hit at
            // the very beginning.
            const bool startsWord = at == extensions || at[-1] == ' ';
            const bool endsWord = at[length] == ' ' || at[length] == '\0';
            if (startsWord && endsWord)
                return true;
        }
        return false;
    }
    if (!glGetIntegerv || !glGetStringi)
        return false;
    // Starts at 0 so that a failed glGetIntegerv, which leaves it untouched, means no extensions.
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const char* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension && std::strcmp(extension, name) == 0)
            return true;
    }
    return false;
}

// Ignores the no-extensions argument, so it can list extensions that QueryExtension denies.
std::string ApiGLES::GetExtensionString() const
{
    if (!glGetString)
        return std::string();
    if (IsGfxLevelES2(g_GraphicsCapsGLES ? g_GraphicsCapsGLES->level : kGfxLevelUninitialized))
    {
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        // A null from the driver must not reach the std::string constructor, so it becomes an
        // empty string.
        return extensions ? std::string(extensions) : std::string();
    }
    std::string result;
    if (!glGetIntegerv || !glGetStringi)
        return result;
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        if (const char* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i))))
        {
            // The space goes before each name, so the result starts with one: names A and B give "
            // A B". The ES 2 path returns the driver's string unchanged.
            result += ' ';
            result += extension;
        }
    }
    return result;
}
