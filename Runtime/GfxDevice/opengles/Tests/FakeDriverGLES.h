#pragma once
// A scripted OpenGL ES driver for tests: it answers the loader's look-ups with recording
// functions (one per exported name, so a test can tell which form filled a slot), records
// every call with its arguments ("glBindTexture(3553,5)"), and answers queries from its
// script (strings, extension list, integer limits, shader and framebuffer status).
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class FakeDriverGLES
{
public:
    FakeDriverGLES();
    ~FakeDriverGLES();
    FakeDriverGLES(const FakeDriverGLES&) = delete;
    FakeDriverGLES& operator=(const FakeDriverGLES&) = delete;

    // ---- Script ----
    std::string vendor = "Fake Vendor";
    std::string renderer = "Fake Renderer";
    std::string version = "OpenGL ES 3.2 Fake";
    std::vector<std::string> extensions;
    // glGetIntegerv, glGetTexParameteriv and glGetInternalformativ answers by parameter
    // name (GL_NUM_EXTENSIONS comes from the list); unlisted values are 0.
    std::map<unsigned, int> integers;
    // Bare names are exported unless listed here; suffixed forms only when listed in `exported`.
    std::set<std::string> missing;
    std::set<std::string> exported;
    unsigned framebufferStatus = 0x8CD5; // GL_FRAMEBUFFER_COMPLETE
    int compileStatus = 1;
    int linkStatus = 1;
    int highpRange[2] = {127, 127};
    int highpPrecision = 23;
    int sampleBuffers = 0; // GL_SAMPLE_BUFFERS of every framebuffer
    // glClientWaitSync's answer for every fence (GL_TIMEOUT_EXPIRED: the GPU is still busy).
    unsigned clientWaitResult = 0x911B;
    // glMapBufferRange hands out this block, grown to the mapped length.
    std::vector<unsigned char> mappedBytes;

    // Debug labels by (object type, name): glLabelObjectEXT stores, glGetObjectLabelEXT answers.
    std::map<std::pair<unsigned, unsigned>, std::string> labels;

    // A desktop or ES 2.0 style answer set for the common limits.
    void SetDefaultLimits();

    // ---- Results ----
    std::vector<std::string> calls;
    // The text of every glShaderSource, in order.
    std::vector<std::string> shaderSources;
    void ClearCalls() { calls.clear(); }
    // Calls of that function (exact name, any arguments).
    int Count(const std::string& function) const;
    // Whether that exact call ("glBindTexture(3553,5)") was made.
    bool Called(const std::string& call) const { return CountExact(call) > 0; }
    int CountExact(const std::string& call) const;
    // Calls of those functions only, in order.
    std::vector<std::string> CallsOf(const std::set<std::string>& functions) const;

    // The address this driver answers for a name (null when not exported).
    void* Resolve(const char* name) const;

    static FakeDriverGLES* Current() { return s_Current; }

private:
    static FakeDriverGLES* s_Current;
    unsigned m_NextName = 1;
    friend struct FakeDriverAccess;
};
