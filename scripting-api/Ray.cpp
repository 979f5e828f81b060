/*
 * Prints both ray types as an origin and a direction. Without a format the vectors go straight to
 * the formatter; with one, each vector is first turned into text, and that text fills the
 * placeholder.
 */
#include "scripting-api/Ray.h"

#include "scripting-api/OrvaneString.h"

namespace OrvaneEngine
{
std::string Ray::ToString() const
{
    return OrvaneString::Format("Origin: {0}, Dir: {1}", m_Origin, m_Direction);
}

std::string Ray::ToString(std::string_view format) const
{
    return OrvaneString::Format("Origin: {0}, Dir: {1}", m_Origin.ToString(format), m_Direction.ToString(format));
}

std::string Ray2D::ToString() const
{
    return OrvaneString::Format("Origin: {0}, Dir: {1}", m_Origin, m_Direction);
}

std::string Ray2D::ToString(std::string_view format) const
{
    return OrvaneString::Format("Origin: {0}, Dir: {1}", m_Origin.ToString(format), m_Direction.ToString(format));
}
} // namespace OrvaneEngine
