#pragma once
// Shader: the script side of shader property names. A property name becomes the index of its
// interned name, the same for the life of the process; every member that takes a name as a
// string goes through PropertyToID.
#include <string>

namespace OrvaneEngine
{
class Shader
{
public:
    // -1 for a null name.
    static int PropertyToID(const std::string* name);
    static int PropertyToID(const std::string& name) { return PropertyToID(&name); }
};
} // namespace OrvaneEngine
