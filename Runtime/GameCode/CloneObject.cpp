#include "Runtime/GameCode/CloneObject.h"

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <string>

// ---- Remap table ----

TempRemapTable::TempRemapTable() : m_Pairs(kMemTempAlloc) {}

void TempRemapTable::sort()
{
    std::sort(m_Pairs.begin(), m_Pairs.end(),
              [](const value_type& a, const value_type& b) { return a.first < b.first; });
}

int TempRemapTable::find(int source) const
{
    const value_type* found = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), source,
                                               [](const value_type& pair, int id) { return pair.first < id; });
    return found != m_Pairs.end() && found->first == source ? found->second : 0;
}

namespace
{
constexpr TransferInstructionFlags kCloneWriteFlags = kIsCloningObject;
constexpr TransferInstructionFlags kCloneReadFlags = 0x10000000u | kIsCloningObject;

class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& remap) : m_Remap(remap) {}
    int GenerateInstanceID(int instanceID, TransferMetaFlags) override
    {
        const int clone = m_Remap.find(instanceID);
        return clone != 0 ? clone : instanceID;
    }

private:
    const TempRemapTable& m_Remap;
};

// What a failed clone leaves behind: every object produced so far, unlinked first so that no
// destructor follows a half-built hierarchy.
void AbandonClones(const TempRemapTable& remap)
{
    dynamic_array<Object*> clones(kMemTempAlloc);
    for (const TempRemapTable::value_type& pair : remap)
        if (Object* clone = Object::IDToPointer(pair.second))
            clones.push_back(clone);
    for (Object* clone : clones)
    {
        if (Transform* transform = dynamic_object_cast<Transform>(clone))
        {
            transform->GetChildrenInternal().clear();
            transform->GetParentPtrInternal() = nullptr;
        }
        if (Orvane::Component* component = dynamic_object_cast<Orvane::Component>(clone))
            component->SetGameObjectInternal(nullptr);
        else if (Orvane::GameObject* go = dynamic_object_cast<Orvane::GameObject>(clone))
            go->GetComponentContainerInternal().clear();
    }
    for (size_t i = clones.size(); i-- > 0;)
        DestroySingleObject(clones[i]);
}

// The object itself when it is a game object, else the game object of a component.
Orvane::GameObject* GameObjectOfObject(Object& object)
{
    if (Orvane::GameObject* go = dynamic_object_cast<Orvane::GameObject>(&object))
        return go;
    Orvane::Component* component = dynamic_object_cast<Orvane::Component>(&object);
    return component != nullptr ? component->GetGameObjectPtr() : nullptr;
}

Object* ProduceClone(Object& source, TempRemapTable& remap)
{
    Object* clone = Object::Produce(source.GetClassID(), 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    if (clone == nullptr)
    {
        const std::string message = Format("Could not clone object '%s': no object of class %s could be produced.",
                                           source.GetName(), source.GetClassName());
        ErrorString(message.c_str());
        return nullptr;
    }
    remap.push_unsorted(source.GetInstanceID(), clone->GetInstanceID());
    if (source.IsDerivedFrom(kClassMonoBehaviour))
        static_cast<MonoBehaviour*>(clone)->SetScriptingDataFrom(static_cast<MonoBehaviour&>(source));
    return clone;
}

// The copy of a game object and, with a transform given, of its whole subtree; the copy's top
// transform starts at the root. Null when an object could not be produced.
Orvane::GameObject* CollectAndProduceGameObjectHierarchy(Orvane::GameObject& source, Transform* sourceTransform,
                                                         TempRemapTable& remap, Transform** cloneTransformOut)
{
    Object* produced = ProduceClone(source, remap);
    if (produced == nullptr)
        return nullptr;
    Orvane::GameObject& clone = *static_cast<Orvane::GameObject*>(produced);
    source.CopyProperties(clone);

    const Orvane::GameObject::Container& components = source.GetComponentContainer();
    Orvane::GameObject::Container& cloneComponents = clone.GetComponentContainerInternal();
    cloneComponents.resize_initialized(components.size());
    for (size_t i = 0; i < components.size(); ++i)
    {
        Object* component = ProduceClone(*components[i].GetComponentPtr(), remap);
        if (component == nullptr)
            return nullptr;
        Orvane::Component* cloneComponent = static_cast<Orvane::Component*>(component);
        cloneComponents[i].classID = components[i].classID;
        cloneComponents[i].component = cloneComponent;
        cloneComponent->SetGameObjectInternal(&clone);
    }

    if (cloneTransformOut != nullptr)
        *cloneTransformOut = nullptr;
    if (sourceTransform == nullptr)
        return &clone;
    Transform* cloneTransform = clone.QueryComponentTransform();
    if (cloneTransform == nullptr)
        return &clone;
    cloneTransform->CopyTRSNoNotification(*sourceTransform);
    Transform::TransformComList& children = cloneTransform->GetChildrenInternal();
    const int childCount = sourceTransform->GetChildrenCount();
    children.resize_initialized(static_cast<size_t>(childCount));
    for (int i = 0; i < childCount; ++i)
    {
        Transform& sourceChild = sourceTransform->GetChild(i);
        Transform* childClone = nullptr;
        if (CollectAndProduceGameObjectHierarchy(sourceChild.GetGameObject(), &sourceChild, remap, &childClone) ==
                nullptr ||
            childClone == nullptr)
        {
            children.resize_initialized(static_cast<size_t>(i));
            return nullptr;
        }
        childClone->GetParentPtrInternal() = cloneTransform;
        children[static_cast<size_t>(i)] = childClone;
    }
    if (cloneTransformOut != nullptr)
        *cloneTransformOut = cloneTransform;
    return &clone;
}

bool CollectAndProduceClonedIsland(Object& source, TempRemapTable& remap)
{
    remap.reserve(64);
    Orvane::GameObject* go = GameObjectOfObject(source);

    LockObjectCreation();
    bool produced;
    if (go != nullptr)
        produced = CollectAndProduceGameObjectHierarchy(*go, go->QueryComponentTransform(), remap, nullptr) != nullptr;
    else
        produced = ProduceClone(source, remap) != nullptr;
    UnlockObjectCreation();
    remap.sort();
    return produced;
}

void CopyClonedData(const TempRemapTable& remap)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    RemapFunctorTempRemapTable functor(remap);
    for (const TempRemapTable::value_type& pair : remap)
    {
        Object* source = Object::IDToPointer(pair.first);
        Object* clone = Object::IDToPointer(pair.second);
        if (source == nullptr || clone == nullptr)
            continue;
        const ClassIDType classID = source->GetClassID();
        // Their state was copied while producing.
        if (classID == kClassGameObject || classID == kClassTransform)
            continue;

        StreamedBinaryWrite<false> writer;
        CachedWriter& writeCache = writer.Init(kCloneWriteFlags, BuildTargetSelection::NoTarget());
        writeCache.InitWrite(blocks);
        source->VirtualRedirectTransfer(writer);
        const size_t length = writeCache.GetPosition();
        writeCache.CompleteWriting();

        MemoryCacherReadBlocks reader(blocks.GetBlocks(), static_cast<int>(length), BlockMemoryCacheWriter::kNodeSize);
        StreamedBinaryRead<false> read(kCloneReadFlags, nullptr, clone->GetMemoryLabel());
        CachedReader& readCache = read.GetCachedReader();
        readCache.InitRead(reader, 0, length);
        clone->VirtualRedirectTransfer(read);
        readCache.End();

        RemapPPtrTransfer remapper(kCloneWriteFlags, true);
        remapper.SetGenerateIDFunctor(&functor);
        clone->VirtualRedirectTransfer(remapper);
    }
}

Object* CloneObjectImpl(Object& source, TempRemapTable& remap)
{
    if (!CollectAndProduceClonedIsland(source, remap))
    {
        AbandonClones(remap);
        remap.clear();
        return nullptr;
    }
    CopyClonedData(remap);
    Object* clone = Object::IDToPointer(remap.find(source.GetInstanceID()));
    if (clone != nullptr)
        clone->SetName((std::string(source.GetName()) + "(Clone)").c_str());
    return clone;
}

Transform* TransformOfClone(Object& clone)
{
    Orvane::GameObject* go = GameObjectOfObject(clone);
    return go != nullptr ? go->QueryComponentTransform() : nullptr;
}
} // namespace

Object* CloneObject(Object& source)
{
    TempRemapTable remap;
    Object* clone = CloneObjectImpl(source, remap);
    if (clone != nullptr)
        AwakeAndActivateClonedObjects(remap);
    return clone;
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation, TempRemapTable& remap)
{
    Object* clone = CloneObjectImpl(source, remap);
    if (clone == nullptr)
        return nullptr;
    if (Transform* transform = TransformOfClone(*clone))
    {
        if (transform->GetClassID() == kClassRectTransform)
            transform->AwakeFromLoad(kDefaultAwakeFromLoad);
        transform->SetPosition(position);
        transform->SetRotationSafe(rotation);
    }
    return clone;
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable remap;
    Object* clone = InstantiateObject(source, position, rotation, remap);
    if (clone != nullptr)
        AwakeAndActivateClonedObjects(remap);
    return clone;
}

void AwakeAndActivateClonedObjects(const TempRemapTable& remap)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Reserve(remap.size());
    for (const TempRemapTable::value_type& pair : remap)
    {
        Object* clone = Object::IDToPointer(pair.second);
        if (clone == nullptr)
            continue;
        clone->SetHideFlags(0);
        queue.Add(*clone, nullptr, false, -1);
    }
    queue.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad, false);
}
