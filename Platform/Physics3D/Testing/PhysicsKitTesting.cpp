/*
 * Thin wrappers over the kit's hooks. The scoped classes set a hook in the constructor and reset
 * it in the destructor, while the Inject functions queue closures that later run against the
 * scene's event callback.
 */
#include "Platform/Physics3D/Testing/PhysicsKitTesting.h"

#include "Platform/Physics3D/KitHooks.h"

namespace physx::testing
{
ScopedCallLog::ScopedCallLog()
{
    kit::SetCallLog(&m_Lines);
}

ScopedCallLog::~ScopedCallLog()
{
    // The kit was given the address of m_Lines, so it has to be cleared here, before that member
    // is destroyed.
    kit::SetCallLog(nullptr);
}

int ScopedCallLog::Count(const std::string& prefix) const
{
    int count = 0;
    for (const std::string& line : m_Lines)
        count += line.starts_with(prefix) ? 1 : 0;
    return count;
}

int ScopedCallLog::Find(const std::string& prefix, int from) const
{
    for (int i = from; i < static_cast<int>(m_Lines.size()); ++i)
        if (m_Lines[i].starts_with(prefix))
            return i;
    return -1;
}

ScopedCreationFailure::ScopedCreationFailure(unsigned failures)
{
    kit::SetCreationFailures(failures);
}

ScopedCreationFailure::~ScopedCreationFailure()
{
    kit::SetCreationFailures(0);
}

void InjectContact(PxScene& scene, const PxContactPairHeader& header, const std::vector<PxContactPair>& pairs)
{
    // Captured by value, since the event runs after this call returns; objects that the header and
    // pairs point to must still live until then.
    kit::QueueEvent(scene, [header, pairs](PxSimulationEventCallback& callback)
                    { callback.onContact(header, pairs.data(), static_cast<PxU32>(pairs.size())); });
}

void InjectTrigger(PxScene& scene, const PxTriggerPair& pair)
{
    kit::QueueEvent(scene,
                    [copy = pair](PxSimulationEventCallback& callback) mutable { callback.onTrigger(&copy, 1); });
}

void InjectConstraintBreak(PxScene& scene, const PxConstraintInfo& info)
{
    kit::QueueEvent(scene, [copy = info](PxSimulationEventCallback& callback) mutable
                    { callback.onConstraintBreak(&copy, 1); });
}
} // namespace physx::testing
