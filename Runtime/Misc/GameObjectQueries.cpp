// Game-object queries, hierarchy paths, descriptions and primitives (declared in
// GameObjectUtility.h).
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/Format.h"

namespace
{
constexpr unsigned kMainCameraTag = 5;
constexpr ClassIDType kClassCameraForQueries = 20;
constexpr ClassIDType kClassColliderForPrimitives = 56;

// Appends without clearing, so that recursive callers gather a whole hierarchy in one array.
// Components of classes derived from classID match too.
void AppendDerivedComponents(const Orvane::GameObject& gameObject, ClassIDType classID,
                             dynamic_array<Orvane::Component*>& out)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), classID))
            out.push_back(gameObject.GetComponentPtrAtIndex(i));
    }
}

// A game object stands for itself and a component for its owner, which may be null; any other kind
// of object has no place in a hierarchy and gives null.
Orvane::GameObject* HierarchyGameObject(Object* object)
{
    if (auto* gameObject = dynamic_object_cast<Orvane::GameObject>(object))
        return gameObject;
    if (auto* component = dynamic_object_cast<Orvane::Component>(object))
        return component->GetGameObjectPtr();
    return nullptr;
}

struct PrimitiveDescription
{
    const char* name;
    const char* collider;
};
// Indexed directly by primitive type, so the rows must keep the order of the kPrimitive constants
// from sphere to quad. The cylinder shares the capsule's collider.
constexpr PrimitiveDescription kPrimitives[] = {
    {"Sphere", "SphereCollider"}, {"Capsule", "CapsuleCollider"}, {"Cylinder", "CapsuleCollider"},
    {"Cube", "BoxCollider"},      {"Plane", "MeshCollider"},      {"Quad", "MeshCollider"},
};
} // namespace

void SendMessageToEveryone(const MessageIdentifier& message, MessageData data)
{
    // By instance ID, so a receiver may destroy any game object, itself included.
    dynamic_array<int> instanceIDs(kMemTempAlloc);
    Object::FindInstanceIDsOfType(kClassGameObject, instanceIDs, false);
    for (int instanceID : instanceIDs)
    {
        // Looked up again on each turn: an object destroyed by an earlier receiver gives null
        // here. Activity is also tested at this moment, so an object that an earlier message
        // deactivated is skipped, and objects created during the loop are not reached.
        Orvane::GameObject* go = dynamic_object_cast<Orvane::GameObject>(Object::IDToPointer(instanceID));
        if (go != nullptr && go->IsActive())
            go->SendMessageAny(message, data);
    }
}

// Returns the first match in the order of the manager's tagged list, or null; with several objects
// under one tag the result depends on that order.
Orvane::GameObject* FindGameObjectWithTag(unsigned tag)
{
    Orvane::GameObjectManager::GameObjectList& tagged = Orvane::GetGameObjectManager().m_TaggedNodes;
    for (auto* node = tagged.begin(); node != tagged.end(); node = node->GetNext())
    {
        if (node->GetData()->GetTag() == tag)
            return node->GetData();
    }
    return nullptr;
}

// Several objects may carry the main camera tag, so the search does not stop at the first: those
// without a camera or with a disabled one are passed over. Null means no enabled camera was found.
Camera* FindMainCamera()
{
    Orvane::GameObjectManager::GameObjectList& tagged = Orvane::GetGameObjectManager().m_TaggedNodes;
    for (auto* node = tagged.begin(); node != tagged.end(); node = node->GetNext())
    {
        Orvane::GameObject& gameObject = *node->GetData();
        if (gameObject.GetTag() != kMainCameraTag)
            continue;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            // The class is compared exactly, which is what makes the static cast below valid.
            if (gameObject.GetComponentClassIDAtIndex(i) != kClassCameraForQueries)
                continue;
            auto* camera = static_cast<Camera*>(gameObject.GetComponentPtrAtIndex(i));
            if (camera->GetEnabled())
                return camera;
        }
    }
    return nullptr;
}

// The order matters: SmartReset follows Reset so that the plain defaults do not overwrite what it
// fits, and AwakeFromLoad comes last to work from the final values.
void SmartResetObject(Object& object)
{
    object.Reset();
    object.SmartReset();
    object.AwakeFromLoad(kDefaultAwakeFromLoad);
}

Orvane::Component* GetComponentWithScript(Orvane::GameObject& gameObject, ClassIDType classID, MonoScript* script)
{
    // A native class is identified by its ID alone, and the script argument is then ignored.
    // Scripts share one class ID, so they need the comparison by script class below.
    if (classID != kClassMonoBehaviour)
        return gameObject.QueryComponentImplementation(classID);
    ScriptingClassPtr klass = script != nullptr ? script->GetClass() : nullptr;
    if (klass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), kClassMonoBehaviour))
            continue;
        auto* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        // Behaviours without a live instance or a class are skipped. A script derived from the
        // requested one matches, so asking for a base class finds the first derived behaviour.
        if (behaviour->GetInstance() != nullptr && behaviour->GetClass() != nullptr &&
            scripting_class_is_subclass_of(behaviour->GetClass(), klass))
            return behaviour;
    }
    return nullptr;
}

void GetComponentsInChildren(const Orvane::GameObject& gameObject, bool includeInactive, ClassIDType classID,
                             dynamic_array<Orvane::Component*>& out)
{
    // An inactive object contributes nothing itself, but its children are still visited.
    // Components come out parent first, depth first.
    if (includeInactive || gameObject.IsActive())
        AppendDerivedComponents(gameObject, classID, out);
    Transform* transform = gameObject.QueryComponentTransform();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        if (Orvane::GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            GetComponentsInChildren(*child, includeInactive, classID, out);
    }
}

// The variant without an activity test: every object of the hierarchy contributes. It takes the
// transform and each child's game object by reference, so unlike the function above it has no
// branch for either being absent.
template<>
void GetComponentsInChildrenImpl<false>(Orvane::GameObject& gameObject, ClassIDType classID,
                                        dynamic_array<Orvane::Component*>& out)
{
    AppendDerivedComponents(gameObject, classID, out);
    Transform& transform = gameObject.GetComponentTransform();
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        GetComponentsInChildrenImpl<false>(transform.GetChild(i).GetGameObject(), classID, out);
}

Orvane::Component* FindAncestorComponentExactTypeImpl(Orvane::GameObject& gameObject, ClassIDType classID)
{
    // The search starts at the object itself and climbs to the root, so the nearest match wins.
    // Only the exact class counts, not derived ones.
    for (Transform* transform = gameObject.QueryComponentTransform(); transform != nullptr;
         transform = transform->GetParent())
    {
        // The loop's own step still moves on to the parent, so a transform without a game object
        // does not end the climb.
        if (transform->GetGameObjectPtr() == nullptr)
            continue;
        if (Orvane::Component* found = transform->GetGameObject().QueryComponentExactTypeImplementation(classID))
            return found;
    }
    return nullptr;
}

int ExtractTagThrowing(ICallString& name)
{
    if (name.IsNull())
        Scripting::RaiseNullException("Tag: tag name is null.");
    const std::string text = name.AsUTF8();
    const int tag = GetTagManager().StringToTag(text);
    // -1 is the tag manager's answer for an unknown name; it becomes a script exception rather
    // than a tag value.
    if (tag == -1)
        Scripting::RaiseMonoException("Tag: %s is not defined.", text.c_str());
    return tag;
}

std::string GetSceneHierarchyPath(Object* object)
{
    Orvane::GameObject* gameObject = HierarchyGameObject(object);
    if (gameObject == nullptr)
        return std::string();
    Transform* transform = gameObject->QueryComponentTransform();
    if (transform == nullptr)
        return gameObject->GetName();
    std::string path;
    for (; transform != nullptr; transform = transform->GetParent())
    {
        const char* name = transform->GetGameObjectPtr() != nullptr ? transform->GetGameObject().GetName() : "";
        // Each ancestor is put in front: Arm under Body under Robot grows from "Arm" to "Body/Arm"
        // to "Robot/Body/Arm". The slash is left out while the path is empty, so a nameless leaf
        // leaves no trailing slash.
        path = path.empty() ? std::string(name) : std::string(name) + "/" + path;
    }
    return path;
}

std::string GetSceneHierarchyPathDescriptive(Object* object)
{
    const std::string path = GetSceneHierarchyPath(object);
    // An empty path stays empty instead of becoming a sentence with empty quotes.
    return path.empty() ? path : "Scene hierarchy path \"" + path + "\"";
}

std::string OrvaneObjectToString(Object* object)
{
    if (object == nullptr)
        return "null";
    std::string type;
    // Scripts show their own full class name and native objects get the engine prefix: a camera
    // named Main reads "Main (OrvaneEngine.Camera)".
    if (object->GetClassID() == kClassMonoBehaviour)
        type = static_cast<MonoBehaviour*>(object)->GetScriptFullClassName();
    else
        type = Format("OrvaneEngine.%s", object->GetClassName());
    return Format("%s (%s)", object->GetName(), type.c_str());
}

Orvane::GameObject* CreatePrimitive(int type)
{
    // Must come before the table access below; an unknown type gives null. The other overload
    // repeats the test for callers that bring their own name.
    if (type < kPrimitiveSphere || type > kPrimitiveQuad)
        return nullptr;
    return CreatePrimitive(kPrimitives[type].name, type);
}

Orvane::GameObject* CreatePrimitive(const std::string& name, int type)
{
    if (type < kPrimitiveSphere || type > kPrimitiveQuad)
        return nullptr;
    // The mesh filter would bring the transform as its requirement; naming it first keeps the
    // same order and leaves no primitive without a transform while the mesh classes are absent.
    Orvane::GameObject& gameObject =
        CreateGameObject(name, "Transform", "MeshFilter", kPrimitives[type].collider, "MeshRenderer", nullptr);
    // The built-in meshes, the default material and the capsule height come with the mesh,
    // material and physics modules; until then the collider is only refitted.
    if (type == kPrimitiveCube || type == kPrimitivePlane || type == kPrimitiveQuad)
    {
        // Asked for by the general collider class, so that one query serves both the cube's box
        // collider and the mesh colliders of the plane and quad.
        if (Orvane::Component* collider = gameObject.QueryComponentImplementation(kClassColliderForPrimitives))
            SmartResetObject(*collider);
    }
    return &gameObject;
}

bool CalculateWorldAABB(Orvane::GameObject& gameObject, AABB& out)
{
    auto* renderer = static_cast<Renderer*>(gameObject.QueryComponentImplementation(Renderer::kClassID));
    if (renderer != nullptr)
    {
        renderer->GetWorldAABB(out);
        // Bounds without any extent count as no bounds, so the caller gets false and a zero box,
        // just as it does without a renderer.
        if (out.GetExtent() != Vector3f(0.0f, 0.0f, 0.0f))
            return true;
    }
    out = AABB::zero;
    return false;
}

bool CalculateLocalAABB(Orvane::GameObject& gameObject, AABB& out)
{
    auto* renderer = static_cast<Renderer*>(gameObject.QueryComponentImplementation(Renderer::kClassID));
    if (renderer == nullptr)
    {
        out = AABB::zero;
        return false;
    }
    // The renderer's bounds live in its own draw space (a skinned renderer draws from its root
    // bone), so they are carried through world space into the game object's.
    const TransformInfo& info = renderer->GetTransformInfo();
    // An empty box is refused before the matrices are applied, since moving it would give a point
    // that looks like a real position.
    if (info.localAABB.GetExtent() == Vector3f(0.0f, 0.0f, 0.0f))
    {
        out = AABB::zero;
        return false;
    }
    // The right-hand matrix applies first: draw space to world, then world to object. With the
    // object at x = 10 and the drawing bone at x = 12, unrotated and unscaled, a box centred on 0
    // moves to 12 in the world and ends up at 2 in the object's space.
    const Matrix4x4f toObject = gameObject.GetComponentTransform().GetWorldToLocalMatrix() * info.worldMatrix;
    TransformAABB(info.localAABB, toObject, out);
    return true;
}
