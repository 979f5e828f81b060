#pragma once
// "OrvaneEngine.dll", the engine's managed library: the C++ bases of the classes the engine
// names (the wrapper base Object, behaviours, scriptable objects, coroutines and wait
// instructions, the engine exception, attributes, value types) and their descriptors. The
// script-facing API derives from these bases; classes it does not have yet are descriptors
// without C++ types.
#include "Platform/ManagedRuntime/Corlib.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace OrvaneEngine
{
// The managed wrapper of a native engine object; its first two fields are the engine's. It is
// the one slot every script reference to the native object goes through: the engine clears
// both fields when the native object is deleted, and script code reads them without a lock.
struct Object : MonoObject
{
    std::atomic<int32_t> m_InstanceID{0};    // the native object's instance ID; 0 for none
    std::atomic<void*> m_CachedPtr{nullptr}; // the native object while the wrapper is bound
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

// The engine's script exceptions: the same default text, and the result code 0x80004003 in
// every constructor.
#define ORVANE_ENGINE_EXCEPTION(TYPE)                                                                                  \
    TYPE() : TYPE(kEngineExceptionDefaultMessage) {}                                                                   \
    explicit TYPE(std::string message, ScriptRef<MonoException> inner = nullptr)                                       \
        : System::Exception(std::move(message), std::move(inner))                                                      \
    {                                                                                                                  \
        m_HResult = kEngineExceptionResultCode;                                                                        \
    }                                                                                                                  \
    ORVANE_SCRIPT_EXCEPTION_COPIES(TYPE)

inline constexpr const char* kEngineExceptionDefaultMessage = "An engine script exception occurred.";
inline constexpr int32_t kEngineExceptionResultCode = static_cast<int32_t>(0x80004003u);

struct OrvaneException : System::Exception
{
    ORVANE_ENGINE_EXCEPTION(OrvaneException)
};
struct MissingComponentException : System::Exception
{
    ORVANE_ENGINE_EXCEPTION(MissingComponentException)
};
struct UnassignedReferenceException : System::Exception
{
    ORVANE_ENGINE_EXCEPTION(UnassignedReferenceException)
};
struct MissingReferenceException : System::Exception
{
    ORVANE_ENGINE_EXCEPTION(MissingReferenceException)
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
// The script side of an engine operation that coroutines can wait on. It holds one reference
// of the native operation, which the finaliser gives back; the members are the script API's
// internal calls (scripting-api/AsyncOperation.cpp), where the native operation is known.
struct AsyncOperation : YieldInstruction
{
    ~AsyncOperation() override
    {
        if (m_Ptr != nullptr && s_Finalize != nullptr)
            s_Finalize(m_Ptr);
    }
    bool get_isDone() const;
    float get_progress() const;
    int get_priority() const;
    // A negative priority is logged and 0 is used.
    void set_priority(int value) const;
    bool get_allowSceneActivation() const;
    void set_allowSceneActivation(bool value) const;

    void* m_Ptr = nullptr; // the native operation
    static inline void (*s_Finalize)(void* native) = nullptr;
};
// What a script's state serialiser writes to or reads from: the engine's packer while the
// serialiser runs, none before and after (a kept stream then raises).
struct BitStream : MonoObject
{
    void* m_Ptr = nullptr;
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
// Declared with one, two or three required types; the slots without one hold null.
struct RequireComponent : System::Attribute
{
    void Construct(System::Type* type0) { Construct(type0, nullptr, nullptr); }
    void Construct(System::Type* type0, System::Type* type1) { Construct(type0, type1, nullptr); }
    void Construct(System::Type* type0, System::Type* type1, System::Type* type2)
    {
        m_Type0 = type0;
        m_Type1 = type1;
        m_Type2 = type2;
    }

    ScriptRef<MonoObject> m_Type0;
    ScriptRef<MonoObject> m_Type1;
    ScriptRef<MonoObject> m_Type2;
};

// The memory layouts of the engine library's value types, as the runtime registers them and
// as code below the script API sees them. The script API's full types have the same layouts
// and are mapped to the same classes when the script API registers itself.
namespace Layout
{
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
// The legacy network layer's records, as remote calls hand them to scripts.
struct NetworkPlayer
{
    int32_t index;
};
struct NetworkViewID
{
    uint32_t levelPrefix, id, type;
};
struct NetworkMessageInfo
{
    double timestamp;
    NetworkPlayer sender;
    NetworkViewID viewID;
};
} // namespace Layout

// The script form of one contact, seen from the side that receives the collision: the two
// colliders by instance ID (0 for none).
struct ContactPoint
{
    Layout::Vector3 m_Point{};
    Layout::Vector3 m_Normal{};
    int32_t m_ThisColliderInstanceID = 0;
    int32_t m_OtherColliderInstanceID = 0;
};
static_assert(sizeof(ContactPoint) == 32, "a contact point is 32 bytes");

// The script form of a contact pair, made for each collision message and seen from the side
// that receives it: the other side's body and collider.
struct Collision : MonoObject
{
    Layout::Vector3 m_Impulse{};
    Layout::Vector3 m_RelativeVelocity{};
    ScriptRef<MonoObject> m_Rigidbody;
    ScriptRef<MonoObject> m_Collider;
    std::vector<ContactPoint> m_Contacts;
};

// The script form of one hit of a character controller's move: the moving controller, the
// collider it touched, where and along which normal, and the move that touched it.
struct ControllerColliderHit : MonoObject
{
    ScriptRef<MonoObject> m_Controller;
    ScriptRef<MonoObject> m_Collider;
    Layout::Vector3 m_Point{};
    Layout::Vector3 m_Normal{};
    Layout::Vector3 m_MoveDirection{};
    float m_MoveLength = 0.0f;
    int32_t m_Push = 0; // stored as an integer: any value but 0 is true

    bool get_push() const { return m_Push != 0; }
    void set_push(bool value) { m_Push = value ? 1 : 0; }
};
} // namespace OrvaneEngine

// Registers "OrvaneEngine.dll" (after the core library) once; later calls do nothing until
// the registry is reset.
void RegisterManagedEngineAssembly();
// The engine library's classes and static methods that native code names but whose script
// side is not built, as descriptors; what is registered already is kept. Run once every
// linked module has registered its classes, so that a real class always wins.
void RegisterManagedEngineAssemblyDescriptors(MonoImage* image);
