#include "Runtime/Terrain/GeneratedTexture.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture2D.h"

namespace TerrainTextures
{
Texture2D* Resolve(const PPtr<Texture2D>& reference, bool threaded)
{
    if (reference.GetInstanceID() == 0)
        return nullptr;
    if (threaded)
        return dynamic_object_cast<Texture2D>(
            InstanceIDToObjectPartiallyLoadedThreadSafe(reference.GetInstanceID(), true));
    return reference;
}

Texture2D* NewGenerated(bool threaded)
{
    Object::RTTI* rtti = Object::ClassIDToRTTI(Texture2D::kClassID);
    if (rtti == nullptr || rtti->factory == nullptr)
        return nullptr;
    // The class's own factory makes a Texture2D; its cached class ID comes with the instance ID.
    Object* object = rtti->factory(kMemTexture, threaded ? kCreateObjectFromNonMainThread : kCreateObjectDefault);
    Texture2D* texture = static_cast<Texture2D*>(object);
    if (texture != nullptr)
        texture->Reset();
    return texture;
}

void DestroyGenerated(Texture2D*& texture, int& instanceID)
{
    if (texture == nullptr)
        return;
    if (instanceID == 0)
    {
        Object::AllocateAndAssignInstanceID(texture);
        DestroySingleObject(texture);
    }
    else if (Object::IDToPointer(instanceID) == texture)
        DestroySingleObject(texture);
    texture = nullptr;
    instanceID = 0;
}
} // namespace TerrainTextures
