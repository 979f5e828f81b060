#include "scripting-api/GUIUtility.h"

#include "Platform/Application/SystemServices.h"

namespace OrvaneEngine
{
std::string GUIUtility::get_systemCopyBuffer()
{
    return SystemServices::PasteboardString();
}

void GUIUtility::set_systemCopyBuffer(const std::string& value)
{
    SystemServices::SetPasteboardString(value);
}
} // namespace OrvaneEngine
