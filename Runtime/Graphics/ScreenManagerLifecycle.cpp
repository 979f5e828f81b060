/*
 * Creates the screen manager through the installed platform hooks, or a headless one when there is
 * no create hook, and makes it the global one. It remembers what it created and how to destroy it,
 * so that release touches nothing else. Hooks have to be set before InitScreenManager to have an
 * effect on creation.
 */
#include "Runtime/Graphics/ScreenManagerLifecycle.h"

#include "Runtime/Graphics/ScreenManager.h"

#include <cfenv>

namespace
{
// A screen without a display behind it: its size is the last resolution applied to it.
class HeadlessScreenManager : public ScreenManager
{
public:
    int GetWidth() const override { return m_Width; }
    int GetHeight() const override { return m_Height; }
    bool SetResolutionImmediate(int width, int height, bool fullScreen, int) override
    {
        m_Width = width;
        m_Height = height;
        // Sets the base class field, which is what the inherited IsFullScreen returns.
        m_IsFullscreen = fullScreen;
        return true;
    }

private:
    int m_Width = 0;
    int m_Height = 0;
};

ScreenManagerPlatform s_Platform;
ScreenManager* s_Created = nullptr;
// Taken at creation, so installing other hooks later does not change how the existing manager is
// destroyed. Null means plain delete.
void (*s_CreatedDestroy)(ScreenManager*) = nullptr;
} // namespace

void SetScreenManagerPlatform(const ScreenManagerPlatform& platform)
{
    s_Platform = platform;
}

void InitScreenManager()
{
    if (GetScreenManagerPtr() == nullptr)
    {
        if (s_Platform.create != nullptr)
        {
            s_Created = s_Platform.create();
            s_CreatedDestroy = s_Platform.destroy;
        }
        else
        {
            s_Created = new HeadlessScreenManager();
            s_CreatedDestroy = nullptr;
        }
        SetScreenManager(s_Created);
    }
    // Runs on every call, also when a manager was already installed.
    if (s_Platform.initializeDisplayManager != nullptr)
        s_Platform.initializeDisplayManager();
}

void ReleaseScreenManager()
{
    if (s_Created == nullptr)
        return;
    // Uninstalled before it is destroyed, so the global pointer never refers to a dead object. A
    // manager that has replaced it in the meantime stays installed.
    if (GetScreenManagerPtr() == s_Created)
        SetScreenManager(nullptr);
    if (s_CreatedDestroy != nullptr)
        s_CreatedDestroy(s_Created);
    else
        delete s_Created;
    s_Created = nullptr;
    s_CreatedDestroy = nullptr;
}

void InitFloatExceptions()
{
    std::feclearexcept(FE_ALL_EXCEPT);
    // fedisableexcept is a GNU extension, not standard C++, and acts on the calling thread's
    // floating-point environment.
    fedisableexcept(FE_ALL_EXCEPT);
}

void ResetScreenManagerPlatformForTests()
{
    ReleaseScreenManager();
    s_Platform = ScreenManagerPlatform();
}
