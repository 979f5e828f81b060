#pragma once
// Test fixture of script-field serialization: script classes with every field family, and
// one-call wrappers that run a managed object's fields through each transfer function over
// memory.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Scripting/Serialization/NativeValueWrappers.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class MonoScriptCache;

namespace ScriptFieldTesting
{
enum class ByteMode : uint8_t
{
    kNone,
    kSome
};
enum class ShortMode : int16_t
{
    kNone
};

struct Point
{
    int32_t x;
    float y;
};

// A [Serializable] class.
struct Leaf : MonoObject
{
    int32_t m_Value = 7;
    ScriptRef<MonoString> m_Label;
};

// A [Serializable] struct that holds a reference.
struct Holder
{
    ScriptRef<MonoObject> m_Target;
};

struct AllFields : OrvaneEngine::MonoBehaviour
{
    bool m_Bool = false;
    uint8_t m_Byte = 0;
    int32_t m_Int = 0;
    uint32_t m_UInt = 0;
    int64_t m_Long = 0;
    float m_Float = 0;
    double m_Double = 0;
    int16_t m_Short = 0;
    uint16_t m_Char = 0;
    ScriptRef<MonoString> m_String;
    OrvaneEngine::Layout::Vector3 m_Position{};
    OrvaneEngine::Layout::Quaternion m_Rotation{};
    OrvaneEngine::Layout::Color m_Tint{};
    OrvaneEngine::Layout::Color32 m_Tint32{};
    OrvaneEngine::Layout::Rect m_Area{};
    OrvaneEngine::Layout::Bounds m_Bounds{};
    OrvaneEngine::Layout::LayerMask m_Mask{};
    ByteMode m_ByteMode{};
    ScriptRef<MonoObject> m_Target; // a script component
    Point m_Point{};
    ScriptRef<Leaf> m_Leaf;
    ScriptRef<MonoArray> m_Floats;                              // float[]
    ScriptRef<MonoArray> m_Bytes;                               // byte[]
    ScriptRef<System::Collections::Generic::ListBase> m_Names;  // List<string>
    ScriptRef<MonoArray> m_Leaves;                              // Leaf[]
    ScriptRef<System::Collections::Generic::ListBase> m_Points; // List<Point>
    ScriptRef<MonoArray> m_Targets;                             // component references
    ScriptRef<ScriptingRectOffset> m_Offset;
    int32_t m_Private = 0; // private without SerializeField: never serialized

    void OnBeforeSerialize() { ++before; }
    void OnAfterDeserialize() { ++after; }
    int before = 0;
    int after = 0;
};

// A class with the field-selection cases, one per field.
struct Selection : OrvaneEngine::MonoBehaviour
{
    int32_t m_Public = 0;
    int32_t m_Private = 0;
    int32_t m_PrivateMarked = 0;
    int32_t m_Static = 0;
    int32_t m_ReadOnly = 0;
    int32_t m_NotSerialized = 0;
    int32_t m_Dotted = 0;
    ScriptRef<MonoObject> m_Delegate;
    ScriptRef<MonoObject> m_Self;
};

// A [Serializable] class whose field has the class's own type.
struct Chain : MonoObject
{
    int32_t m_Depth = 0;
    ScriptRef<Chain> m_Next;
};

struct ChainRoot : OrvaneEngine::MonoBehaviour
{
    ScriptRef<Chain> m_Chain;
};

// A style with the managed after-deserialize hook.
struct Style : ScriptingGUIStyle
{
    void InternalOnAfterDeserialize() { ++s_Hooks; }
    static inline int s_Hooks = 0;
};

struct StyleHolder : OrvaneEngine::MonoBehaviour
{
    ScriptRef<Style> m_Style;
    ScriptRef<System::Collections::Generic::ListBase> m_Styles;
    ScriptRef<ScriptingRectOffset> m_Offset;
};

struct Derived : Leaf
{
    int32_t m_Own = 0;
};

class ScriptFieldTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    MonoClass* Primitive(const char* name) const;
    // A new object of the class (constructor run), held by the collector until it collects.
    template<class T>
    T* New(MonoClass* klass)
    {
        return static_cast<T*>(NewObject(klass));
    }
    MonoObject* NewObject(MonoClass* klass) const;
    MonoString* String(const char* text) const;
    MonoArray* Array(MonoClass* elementClass, int length) const;

    MonoClass* m_AllFields = nullptr;
    MonoClass* m_Selection = nullptr;
    MonoClass* m_Leaf = nullptr;
    MonoClass* m_Point = nullptr;
    MonoClass* m_Chain = nullptr;
    MonoClass* m_ChainRoot = nullptr;
    MonoClass* m_Style = nullptr;
    MonoClass* m_StyleHolder = nullptr;
    MonoClass* m_Derived = nullptr;
    MonoClass* m_Holder = nullptr;
    MonoClass* m_ShortModeClass = nullptr;
};

// ---- Transfers of one managed object over memory ----

dynamic_array<uint8_t> WriteFields(MonoObject* object, MonoClass* klass, const MonoScriptCache* cache = nullptr);
template<bool kSwap>
size_t ReadFields(const dynamic_array<uint8_t>& bytes, MonoObject* object, MonoClass* klass,
                  const MonoScriptCache* cache = nullptr, uint32_t flags = 0);
void GenerateFieldsTree(MonoObject* object, MonoClass* klass, TypeTree& tree);
size_t SafeReadFields(const TypeTree& stored, const dynamic_array<uint8_t>& bytes, MonoObject* object,
                      MonoClass* klass);
// The stream in the other byte order, by the tree.
dynamic_array<uint8_t> SwapByTree(const TypeTree& tree, const dynamic_array<uint8_t>& bytes);
} // namespace ScriptFieldTesting
