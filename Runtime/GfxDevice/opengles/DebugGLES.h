#pragma once
// Driver debug output. Active only when the capability record's debugOutputEnabled is set,
// which capability detection leaves cleared: Init then never runs and Log returns at once.
class ApiGLES;

class DebugGLES
{
public:
    // What the debug callback receives as user data; nothing fills it, so reports name an
    // empty file and function and line 0.
    struct CallSite
    {
        const char* function = "";
        const char* file = "";
        long line = 0;
    };

    explicit DebugGLES(const ApiGLES& api) : m_Api(api) {}
    void Init(ApiGLES& api);
    void Log(const char* text) const;

private:
    const ApiGLES& m_Api;
    CallSite m_CallSite;
};

// The driver's debug message callback (GL's signature, with the call-site record as user data).
void DebugKHRDefaultCallback(unsigned source, unsigned type, unsigned id, unsigned severity, int length,
                             const char* message, const void* userParam);
