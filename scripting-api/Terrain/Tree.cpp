/*
 * Forwards script calls on a tree component to the engine's own Tree. The accessors go through
 * Native(), which raises when no native object stands behind the wrapper, and Register binds them
 * to the names that scripts call.
 */
#include "scripting-api/Terrain/Tree.h"

#include "Runtime/Terrain/Tree.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/RendererFaceSupport.h"

namespace OrvaneEngine
{
::Tree& TreeRef::Native() const
{
    return static_cast<::Tree&>(NativeObjectOrRaise(GetWrapper()));
}

ObjectRef<> TreeRef::get_data() const
{
    return FaceOf<ObjectRef<>>(Native().GetTreeData());
}

void TreeRef::set_data(const ObjectRef<>& value) const
{
    ::Tree& native = Native();
    // A null reference is passed on as a null pointer, so only the component itself has to exist.
    native.SetTreeData(value ? static_cast<::Object*>(value.GetCachedPtr()) : nullptr);
}

bool TreeRef::get_hasSpeedTreeWind() const
{
    return Native().HasSpeedTreeWind();
}

void TreeRef::Register()
{
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "Tree").Parent(EngineClass("Component"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
    FaceCalls("OrvaneEngine.Tree")
        .Bind<&TreeRef::get_data>("get_data")
        .Bind<&TreeRef::set_data>("set_data")
        .Bind<&TreeRef::get_hasSpeedTreeWind>("get_hasSpeedTreeWind");
}
} // namespace OrvaneEngine
