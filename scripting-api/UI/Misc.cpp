/*
 * Destroys engine objects through ObjectRefBase; Destroy acts at once outside play and defers the
 * work during play.
 */
#include "scripting-api/UI/Misc.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/TransformRef.h"

namespace OrvaneEngine::UI::Misc
{
void Destroy(const ObjectRefBase& obj)
{
    if (!obj)
        return;
    if (!IsWorldPlaying())
    {
        ObjectRefBase::DestroyImmediate(obj);
        return;
    }
    ::Object& native = ObjectRefBase::NativeObjectOrRaise(obj.GetWrapper());
    // Components skip this step, as only a game object can leave its parent. The empty
    // TransformRef makes it a root.
    if (dynamic_cast<Orvane::GameObject*>(&native) != nullptr)
        TransformRef(GameObjectRef(obj.GetWrapper()).get_transform()).SetParent(TransformRef(), true);
    ObjectRefBase::Destroy(obj);
}

void DestroyImmediate(const ObjectRefBase& obj)
{
    if (!obj)
        return;
    ObjectRefBase::Destroy(obj);
}
} // namespace OrvaneEngine::UI::Misc
