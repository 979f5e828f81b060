#pragma once
// GUIUtility: the system copy buffer, which the text widgets read and write for copy, cut and
// paste. Only that member is here.
#include <string>

namespace OrvaneEngine
{
class GUIUtility
{
public:
    static std::string get_systemCopyBuffer();
    static void set_systemCopyBuffer(const std::string& value);
};
} // namespace OrvaneEngine
