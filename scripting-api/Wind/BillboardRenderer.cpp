/*
 * Lets a script read and replace the billboard asset that an engine renderer draws. Both accessors
 * look the engine renderer up from the script wrapper on every call, so no engine pointer is kept
 * here, and they convert between the engine asset and its script object on the way. Register must
 * run before scripts can reach them by name.
 */
#include "scripting-api/Wind/BillboardRenderer.h"

#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/RendererFaceSupport.h"

namespace OrvaneEngine
{
::BillboardRenderer& BillboardRendererRef::Native() const
{
    return static_cast<::BillboardRenderer&>(NativeObjectOrRaise(GetWrapper()));
}

ObjectRef<BillboardAsset> BillboardRendererRef::get_billboard() const
{
    ::BillboardAsset* asset = Native().GetBillboard();
    return ObjectRef<BillboardAsset>(BillboardAsset::From(asset));
}

void BillboardRendererRef::set_billboard(const ObjectRef<BillboardAsset>& value) const
{
    ::BillboardRenderer& native = Native();
    // An empty reference is stored as a null asset pointer, so a script clears the billboard by
    // assigning null.
    native.SetBillboard(PPtr<::BillboardAsset>(
        value ? static_cast<::BillboardAsset*>(static_cast<::Object*>(value.GetCachedPtr())) : nullptr));
}

void BillboardRendererRef::Register()
{
    ManagedClassBuilder builder =
        EngineClassBuilder("OrvaneEngine", "BillboardRenderer").Parent(EngineClass("Renderer"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
    FaceCalls("OrvaneEngine.BillboardRenderer")
        .Bind<&BillboardRendererRef::get_billboard>("get_billboard")
        .Bind<&BillboardRendererRef::set_billboard>("set_billboard");
}
} // namespace OrvaneEngine
