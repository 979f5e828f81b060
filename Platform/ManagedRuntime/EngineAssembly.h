#pragma once
// "OrvaneEngine.dll", the engine's managed library: the C++ bases of the classes the engine
// names (the wrapper base Object, behaviours, scriptable objects, coroutines and wait
// instructions, the engine exception, attributes, value types) and their descriptors. The
// script-facing API derives from these bases; classes it does not have yet are descriptors
// without C++ types.
#include "Platform/ManagedRuntime/Corlib.h"

#include <cstdint>

namespace OrvaneEngine
{
// The managed wrapper of a native engine object; its first two fields are the engine's.
struct Object : MonoObject
{
    int32_t m_InstanceID = 0;    // the native object's instance ID; 0 for none
    void* m_CachedPtr = nullptr; // the native object while the wrapper is bound
};
struct Component : Object
{
};
struct Behaviour : Component
{
};
struct MonoBehaviour : Behaviour
{
};
struct ScriptableObject : Object
{
};

struct OrvaneException : System::Exception
{
    ORVANE_SCRIPT_EXCEPTION(OrvaneException, System::Exception)
};

struct YieldInstruction : MonoObject
{
};
struct Coroutine : YieldInstruction
{
    // The wrapper's finaliser: hands the native coroutine back to the engine.
    ~Coroutine() override
    {
        if (m_Ptr != nullptr && s_Finalize != nullptr)
            s_Finalize(m_Ptr);
    }
    void* m_Ptr = nullptr; // the native coroutine
    static inline void (*s_Finalize)(void* native) = nullptr;
};
// The script side of an engine operation that coroutines can wait on.
struct AsyncOperation : YieldInstruction
{
    void* m_Ptr = nullptr; // the native operation
};
struct WaitForSeconds : YieldInstruction
{
    WaitForSeconds() = default;
    explicit WaitForSeconds(float seconds) : m_Seconds(seconds) {}
    float m_Seconds = 0.0f;
};
struct WaitForEndOfFrame : YieldInstruction
{
};
struct WaitForFixedUpdate : YieldInstruction
{
};

struct SerializeField : System::Attribute
{
};
struct SerializePrivateVariables : System::Attribute
{
};
struct RequireComponent : System::Attribute
{
    MonoObject* m_Type0 = nullptr;
    MonoObject* m_Type1 = nullptr;
    MonoObject* m_Type2 = nullptr;
};

struct Vector2
{
    float x, y;
};
struct Vector3
{
    float x, y, z;
};
struct Vector4
{
    float x, y, z, w;
};
struct Quaternion
{
    float x, y, z, w;
};
struct Color
{
    float r, g, b, a;
};
struct Color32
{
    uint8_t r, g, b, a;
};
struct Rect
{
    float m_XMin, m_YMin, m_Width, m_Height;
};
struct Matrix4x4
{
    float m[16];
};
struct Bounds
{
    Vector3 m_Center, m_Extents;
};
struct LayerMask
{
    int32_t m_Mask;
};
} // namespace OrvaneEngine

// Registers "OrvaneEngine.dll" (after the core library) once; later calls do nothing until
// the registry is reset.
void RegisterManagedEngineAssembly();
// The engine library's classes and static methods that native code names but whose script
// side is not built, as descriptors; what is registered already is kept. Run once every
// linked module has registered its classes, so that a real class always wins.
void RegisterManagedEngineAssemblyDescriptors(MonoImage* image);
