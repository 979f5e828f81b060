#include "Classes/Orvane/DisplayManager.h"

#include "Classes/OrvaneAppController+Rendering.h"
#include "Classes/OrvaneAppController.h"
#include "Platform/GLES/GlesContext.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"

namespace
{
std::unique_ptr<DisplayManager>& ManagerSlot()
{
    static std::unique_ptr<DisplayManager> manager;
    return manager;
}
} // namespace

DisplayConnection::DisplayConnection() = default;
DisplayConnection::~DisplayConnection() = default;

void DisplayConnection::InitRendering()
{
    if (m_RenderingInited)
        return;
    m_RenderingInited = true;
    const int api = OrvaneSelectedRenderingAPI();
    if (GlesContext* data = OrvaneGetDataContextEAGL(); data && (api == 2 || api == 3))
        m_Context = GlesContext::Create(api, data);
}

void DisplayConnection::Present()
{
    ++m_PresentCount;
}

void DisplayManager::Initialize()
{
    if (!ManagerSlot())
        ManagerSlot() = std::make_unique<DisplayManager>();
}

DisplayManager& DisplayManager::Instance()
{
    Initialize();
    return *ManagerSlot();
}

void DisplayManager::UpdateDisplayListInOrvane()
{
    OrvaneUpdateDisplayList();
}

void DisplayManager::ResetForTests()
{
    ManagerSlot().reset();
}

void OrvaneStartFrameRendering()
{
    DisplayManager::Instance().StartFrameRendering();
}
