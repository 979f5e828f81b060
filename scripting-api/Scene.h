#pragma once
// Scene: a script's value naming one loaded scene by the scene manager's handle; 0 names none.
namespace OrvaneEngine
{
struct Scene
{
    int m_Handle = 0;

    int get_handle() const { return m_Handle; }
    friend bool operator==(const Scene& a, const Scene& b) { return a.m_Handle == b.m_Handle; }
};
} // namespace OrvaneEngine
