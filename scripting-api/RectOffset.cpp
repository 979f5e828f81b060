#include "scripting-api/RectOffset.h"

namespace OrvaneEngine
{
std::string RectOffset::ToString() const
{
    return "RectOffset (l:" + std::to_string(left) + " r:" + std::to_string(right) + " t:" + std::to_string(top) +
           " b:" + std::to_string(bottom) + ")";
}
} // namespace OrvaneEngine
