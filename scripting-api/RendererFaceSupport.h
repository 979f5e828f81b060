#pragma once
// What the renderer faces and their neighbours share: value conversions between the script and engine forms, and
// the registration of a component class whose objects are plain component wrappers.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "scripting-api/Bounds.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector4.h"

class AABB;
class Matrix4x4f;
class Transform;
struct Vector4f;

namespace OrvaneEngine
{
Matrix4x4 ScriptMatrixOf(const Matrix4x4f& m);
Matrix4x4f EngineMatrixOf(const Matrix4x4& m);
Bounds ScriptBoundsOf(const AABB& box);
Vector4 ScriptVectorOf(const Vector4f& v);
Vector4f EngineVectorOf(const Vector4& v);
AABB EngineBoundsOf(const Bounds& bounds);
// Null for null.
TransformRef ScriptTransformOf(::Transform* transform);
// Null for a null or destroyed transform.
::Transform* EngineTransformOf(const TransformRef& transform);

// The handle of a native component (null for null).
template<class Ref>
Ref FaceOf(::Object* native)
{
    return native != nullptr ? Ref(static_cast<Object*>(::Scripting::ScriptingWrapperFor(native))) : Ref();
}

// Objects of the class are the component wrapper; it has no code of its own beyond its faces.
inline void RegisterRendererFaceClass(ManagedClassBuilder& builder)
{
    builder.Factory(&ManagedRegistryDetail::MakeObject<Component>, static_cast<int>(sizeof(Component)));
}
} // namespace OrvaneEngine
