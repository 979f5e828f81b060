/*
 * Hands out the process's single WireSettings object, which callers can change in place.
 */
#include "LogicCpp/Network/WireSettings.h"

#include "LogicCpp/Base/Singleton.h"

namespace LogicCpp
{

WireSettings& GetWireSettings()
{
    return *Singleton<WireSettings>::Instance();
}

} // namespace LogicCpp
