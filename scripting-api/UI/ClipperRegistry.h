#pragma once
// ClipperRegistry: every enabled clipper, run once per canvas update between the layout and
// the graphic phases, in the order in which they first registered.
#include "scripting-api/UI/Collections/IndexedSet.h"

namespace OrvaneEngine::UI
{
class IClipper
{
public:
    virtual ~IClipper() = default;
    virtual void PerformClipping() = 0;
};

class ClipperRegistry
{
public:
    static ClipperRegistry& instance();
    // A null clipper is ignored; a second registration leaves one entry.
    static void Register(IClipper* clipper);
    static void Unregister(IClipper* clipper);
    // An exception from a clipper is logged and the next one runs.
    void Cull();

    static void ResetForTests();

private:
    Collections::IndexedSet<IClipper*> m_Clippers;
};
} // namespace OrvaneEngine::UI
