/*
 * Keeps the enabled clippers in one registry made on first use and runs them all from Cull. The
 * set holds bare pointers, so a clipper must unregister before it is destroyed.
 */
#include "scripting-api/UI/ClipperRegistry.h"

#include "Platform/ManagedRuntime/MonoException.h"
#include "scripting-api/UI/CaughtException.h"

#include <memory>

namespace OrvaneEngine::UI
{
namespace
{
std::unique_ptr<ClipperRegistry> s_ClipperRegistry;
}

ClipperRegistry& ClipperRegistry::instance()
{
    if (!s_ClipperRegistry)
        s_ClipperRegistry = std::make_unique<ClipperRegistry>();
    return *s_ClipperRegistry;
}

void ClipperRegistry::Register(IClipper* clipper)
{
    if (clipper == nullptr)
        return;
    instance().m_Clippers.AddUnique(clipper);
}

void ClipperRegistry::Unregister(IClipper* clipper)
{
    instance().m_Clippers.Remove(clipper);
}

void ClipperRegistry::Cull()
{
    // Count() is read again on each pass, so a clipper that registers during the walk still runs
    // in it.
    for (int i = 0; i < m_Clippers.Count(); ++i)
    {
        try
        {
            m_Clippers[i]->PerformClipping();
        }
        catch (const MonoException& exception)
        {
            LogCaughtException(exception);
        }
    }
}

void ClipperRegistry::ResetForTests()
{
    s_ClipperRegistry.reset();
}
} // namespace OrvaneEngine::UI
