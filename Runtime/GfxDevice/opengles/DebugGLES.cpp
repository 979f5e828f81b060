/*
 * Routes the driver's debug messages to the console and lets the engine insert messages of its
 * own. Init registers DebugKHRDefaultCallback with the address of m_CallSite and then chooses
 * which messages are let through. The callback turns the GL enums into words with the three name
 * helpers and prints one line. Log inserts text at a severity that Init has muted, so these
 * insertions do not come back through the callback.
 */
#include "Runtime/GfxDevice/opengles/DebugGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* SourceName(unsigned source)
{
    switch (source)
    {
    case GL_DEBUG_SOURCE_API:
        return "OpenGL";
    case GL_DEBUG_SOURCE_WINDOW_SYSTEM:
        return "Windows";
    case GL_DEBUG_SOURCE_SHADER_COMPILER:
        return "Shader Compiler";
    case GL_DEBUG_SOURCE_THIRD_PARTY:
        return "Third Party";
    case GL_DEBUG_SOURCE_APPLICATION:
        return "Application";
    default:
        return "Other";
    }
}

const char* TypeName(unsigned type)
{
    switch (type)
    {
    case GL_DEBUG_TYPE_ERROR:
        return "error";
    case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR:
        return "deprecated behavior";
    case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR:
        return "undefined behavior";
    case GL_DEBUG_TYPE_PORTABILITY:
        return "portability";
    case GL_DEBUG_TYPE_PERFORMANCE:
        return "performance";
    case GL_DEBUG_TYPE_MARKER:
        return "marker";
    case GL_DEBUG_TYPE_PUSH_GROUP:
        return "push group";
    case GL_DEBUG_TYPE_POP_GROUP:
        return "pop group";
    default:
        return "message";
    }
}

const char* SeverityName(unsigned severity)
{
    switch (severity)
    {
    case GL_DEBUG_SEVERITY_HIGH:
        return "high";
    case GL_DEBUG_SEVERITY_MEDIUM:
        return "medium";
    case GL_DEBUG_SEVERITY_LOW:
        return "low";
    // Catches GL_DEBUG_SEVERITY_NOTIFICATION and also values not listed above.
    default:
        return "notification";
    }
}
} // namespace

void DebugKHRDefaultCallback(unsigned source, unsigned type, unsigned id, unsigned severity, int length,
                             const char* message, const void* userParam)
{
    const DebugGLES::CallSite* site = static_cast<const DebugGLES::CallSite*>(userParam);
    // A null record or null member becomes an empty string, so the comparison and the print below
    // never get a null pointer.
    const char* function = site && site->function ? site->function : "";
    const char* file = site && site->file ? site->file : "";
    const long line = site ? site->line : 0;
    if (id == 131222 && std::string(function) == "glClear" && g_GraphicsCapsGLES && g_GraphicsCapsGLES->isTegra)
        return;
    printf_console("OPENGL DEBUG: %s: %s(%s) %d: %s (%s:%ld, %s)\n", SourceName(source), TypeName(type),
                   SeverityName(severity), static_cast<int>(id), message ? message : "", file, line, function);
}

void DebugGLES::Init(ApiGLES& api)
{
    const bool driverDebug = g_GraphicsCapsGLES && g_GraphicsCapsGLES->hasDriverDebug;
    if (driverDebug)
        api.Enable(gl::kDebugOutput);
    // Synchronous output makes the driver call back inside the GL call that caused the message, so
    // a call-site record still describes that call.
    api.Enable(gl::kDebugOutputSynchronous);
    m_CallSite = CallSite();
    if (!api.glDebugMessageCallback || !api.glDebugMessageControl)
        return;
    // The driver keeps this address, so the DebugGLES object must stay in place for as long as the
    // callback is registered.
    api.glDebugMessageCallback(reinterpret_cast<GLDEBUGPROC>(&DebugKHRDefaultCallback), &m_CallSite);
    // Later rules override earlier ones: everything is enabled first, then single groups are
    // muted. Reversing the order would switch them back on.
    api.glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    api.glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_OTHER, GL_DEBUG_SEVERITY_LOW, 0, nullptr, GL_FALSE);
    if (driverDebug)
    {
        api.glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_OTHER, GL_DEBUG_SEVERITY_NOTIFICATION, 0, nullptr,
                                  GL_FALSE);
        api.glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_PUSH_GROUP, GL_DEBUG_SEVERITY_NOTIFICATION, 0, nullptr,
                                  GL_FALSE);
        api.glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_POP_GROUP, GL_DEBUG_SEVERITY_NOTIFICATION, 0, nullptr,
                                  GL_FALSE);
    }
}

void DebugGLES::Log(const char* text) const
{
    if (!g_GraphicsCapsGLES || !g_GraphicsCapsGLES->debugOutputEnabled || !m_Api.glDebugMessageInsert)
        return;
    // Matches the muting in Init: notification is muted only with driver debug, low in both cases.
    const GLenum severity = g_GraphicsCapsGLES->hasDriverDebug ? GL_DEBUG_SEVERITY_NOTIFICATION : GL_DEBUG_SEVERITY_LOW;
    // A length of -1 tells GL to read up to the terminating null.
    m_Api.glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_OTHER, 0, severity, -1, text);
}
