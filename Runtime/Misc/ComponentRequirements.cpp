#include "Runtime/Misc/ComponentRequirements.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/Format.h"

#include <map>

namespace
{
using ClassTable = std::map<ClassIDType, ComponentClassSet>;

ClassTable* gRequiredClasses = nullptr;
ClassTable* gConflictingClasses = nullptr;
ComponentClassSet* gAllowsMultipleInclusion = nullptr;
bool gIsInitialized = false;
uint32_t gBuiltForClassTableGeneration = 0;

// Class IDs of the rules (the class table's numbers).
enum : ClassIDType
{
    kRenderer = 25,
    kMeshFilter = 33,
    kParticleAnimator = 12,
    kEllipsoidParticleEmitter = 15,
    kWorldParticleCollider = 76,
    kParticleSystem = 198,
    kParticleSystemRenderer = 199,
    kCamera = 20,
    kLight = 108,
    kSpriteRenderer = 212,
    kRigidbody = 54,
    kRigidbody2D = 50,
    kCollider2D = 53,
    kJoint2D = 230,
    kConstantForce2D = 247,
    kGUIElement = 133,
    kAudioSource = 82,
    kAudioListener = 81,
    kAudioReverbZone = 167,
    kAudioLowPassFilter = 169,
    kAudioEchoFilter = 168,
    kAudioDistortionFilter = 170,
    kAudioReverbFilter = 164,
    kAudioHighPassFilter = 165,
    kAudioChorusFilter = 166,
    kAudioBehaviour = 180,
    kTextMesh = 102,
    kMeshRenderer = 23,
    kCollider = 56,
    kJoint = 57,
    kConstantForce = 75,
    kFlareLayer = 124,
    kGUILayer = 92,
    kHalo = 122,
    kCanvas = 223,
    kCloth = 183,
    kSkinnedMeshRenderer = 137,
    kPhysicsUpdateBehaviour2D = 246,
    kEffector2D = 248,
};

constexpr ClassIDType kMultipleInclusionClasses[] = {
    231, 232, 255, 256, 233, 254, 257, 234, 235, 247, 59, 138, 144, 153,
    145, 82,  191, 45,  114, 148, 65,  135, 136, 64,  58, 61,  68,  60,
};

void AddRequirementRuleIMPL(ClassTable& table, ClassIDType classID, ClassIDType target)
{
    dynamic_array<ClassIDType> derived(kMemTempAlloc);
    Object::FindAllDerivedClasses(classID, derived, false);
    for (ClassIDType derivedID : derived)
        table[derivedID].insert(target);
    table[classID].insert(target);
}

void AddRequiredClassIMPL(ClassIDType classID, ClassIDType required)
{
    AddRequirementRuleIMPL(*gRequiredClasses, classID, required);
}

void AddConflictingClassIMPL(ClassIDType classID, ClassIDType conflicting)
{
    if (classID == -1 || conflicting == -1)
        return;
    AddRequirementRuleIMPL(*gConflictingClasses, classID, conflicting);
}

void RegisterRequiredClasses()
{
    for (ClassIDType classID :
         {kRenderer, kMeshFilter, kParticleAnimator, kEllipsoidParticleEmitter, kWorldParticleCollider, kParticleSystem,
          kParticleSystemRenderer, kCamera, kLight, kSpriteRenderer, kRigidbody, kRigidbody2D, kCollider2D})
        AddRequiredClassIMPL(classID, kClassTransform);
    AddRequiredClassIMPL(kJoint2D, kClassTransform);
    AddRequiredClassIMPL(kJoint2D, kRigidbody2D);
    AddRequiredClassIMPL(kConstantForce2D, kRigidbody2D);
    AddRequiredClassIMPL(kGUIElement, kClassTransform);
    for (ClassIDType classID : {kAudioSource, kAudioListener, kAudioReverbZone})
        AddRequiredClassIMPL(classID, kClassTransform);
    for (ClassIDType classID : {kAudioLowPassFilter, kAudioEchoFilter, kAudioDistortionFilter, kAudioReverbFilter,
                                kAudioHighPassFilter, kAudioChorusFilter})
        AddRequiredClassIMPL(classID, kAudioBehaviour);
    AddRequiredClassIMPL(kTextMesh, kClassTransform);
    AddRequiredClassIMPL(kTextMesh, kMeshRenderer);
    AddRequiredClassIMPL(kCollider, kClassTransform);
    AddRequiredClassIMPL(kJoint, kRigidbody);
    AddRequiredClassIMPL(kConstantForce, kRigidbody);
    AddRequiredClassIMPL(kFlareLayer, kCamera);
    AddRequiredClassIMPL(kGUILayer, kCamera);
    AddRequiredClassIMPL(kHalo, kClassTransform);
    AddRequiredClassIMPL(kCanvas, kClassRectTransform);
    AddRequiredClassIMPL(kCloth, kClassTransform);
    AddRequiredClassIMPL(kCloth, kSkinnedMeshRenderer);
}

void RegisterConflictingClasses()
{
    AddConflictingClassIMPL(kMeshFilter, kTextMesh);
    AddConflictingClassIMPL(kMeshFilter, kSpriteRenderer);
    AddConflictingClassIMPL(kTextMesh, kMeshFilter);
    AddConflictingClassIMPL(kMeshRenderer, kSpriteRenderer);
    AddConflictingClassIMPL(kSpriteRenderer, kMeshFilter);
    AddConflictingClassIMPL(kSpriteRenderer, kMeshRenderer);
    const ClassIDType physics3D[] = {kRigidbody, kCollider, kJoint, kConstantForce};
    const ClassIDType physics2D[] = {kRigidbody2D, kCollider2D, kJoint2D};
    for (ClassIDType classID : physics3D)
    {
        for (ClassIDType other : physics2D)
            AddConflictingClassIMPL(classID, other);
    }
    for (ClassIDType classID : physics2D)
    {
        for (ClassIDType other : physics3D)
            AddConflictingClassIMPL(classID, other);
    }
    for (ClassIDType other : {kRigidbody, kCollider, kJoint})
        AddConflictingClassIMPL(kPhysicsUpdateBehaviour2D, other);
    for (ClassIDType other : {kRigidbody, kCollider, kEffector2D})
        AddConflictingClassIMPL(kEffector2D, other);
}

void ComponentRequirementsInitCallback(void*)
{
    ComponentRequirements::StaticInitialize();
}

void ComponentRequirementsDestroyCallback(void*)
{
    ComponentRequirements::StaticDestroy();
}

RegisterRuntimeInitializeAndCleanup s_ComponentRequirementsCallbacks(ComponentRequirementsInitCallback,
                                                                     ComponentRequirementsDestroyCallback);

const ComponentClassSet& FindRequirementEntry(ClassTable& table, ClassIDType classID)
{
    return table[classID];
}
} // namespace

namespace ComponentRequirements
{
void StaticInitialize()
{
    if (gRequiredClasses != nullptr)
        return;
    gRequiredClasses = new ClassTable();
    gConflictingClasses = new ClassTable();
    gAllowsMultipleInclusion = new ComponentClassSet();
}

void StaticDestroy()
{
    delete gRequiredClasses;
    delete gConflictingClasses;
    delete gAllowsMultipleInclusion;
    gRequiredClasses = nullptr;
    gConflictingClasses = nullptr;
    gAllowsMultipleInclusion = nullptr;
    gIsInitialized = false;
}
} // namespace ComponentRequirements

void InitComponentRequirements()
{
    if (gIsInitialized && gBuiltForClassTableGeneration == Object::GetClassTableGeneration())
        return;
    ComponentRequirements::StaticInitialize();
    gIsInitialized = true;
    gBuiltForClassTableGeneration = Object::GetClassTableGeneration();
    gRequiredClasses->clear();
    gConflictingClasses->clear();
    gAllowsMultipleInclusion->clear();
    RegisterRequiredClasses();
    RegisterConflictingClasses();
    gAllowsMultipleInclusion->insert(std::begin(kMultipleInclusionClasses), std::end(kMultipleInclusionClasses));
}

const ComponentClassSet& FindRequiredComponentsForComponent(ClassIDType classID)
{
    InitComponentRequirements();
    return FindRequirementEntry(*gRequiredClasses, classID);
}

const ComponentClassSet& FindConflictingComponents(ClassIDType classID)
{
    InitComponentRequirements();
    return FindRequirementEntry(*gConflictingClasses, classID);
}

bool DoesComponentAllowMultipleInclusion(ClassIDType classID)
{
    InitComponentRequirements();
    return gAllowsMultipleInclusion->count(classID) != 0;
}

bool CanAddComponent(Orvane::GameObject& gameObject, ClassIDType classID)
{
    if (gameObject.CountDerivedComponents(classID) != 0 && !DoesComponentAllowMultipleInclusion(classID))
        return false;
    return gameObject.FindConflictingComponentPtr(classID) == nullptr;
}

bool CheckForAbstractClass(Orvane::GameObject& gameObject, ClassIDType classID, std::string* error)
{
    const Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    if (rtti == nullptr || !rtti->isAbstract)
        return true;
    if (error == nullptr)
        return false;
    dynamic_array<ClassIDType> derived(kMemTempAlloc);
    Object::FindAllDerivedClasses(classID, derived, true);
    std::string names;
    for (ClassIDType derivedID : derived)
    {
        if (!names.empty())
            names += " or ";
        names += "'";
        names += Object::ClassIDToString(derivedID);
        names += "'";
    }
    *error = Format("Adding component failed. Add required component of type %s to the game object '%s' first.",
                    names.c_str(), gameObject.GetName());
    return false;
}

namespace
{
ScriptingClassPtr ParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass)
{
    const ScriptingMethodMono& method =
        GetCoreScriptingClasses().attributeHelperEngineGetParentTypeDisallowingMultipleInclusion;
    if (klass == nullptr || method.IsNull())
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(scripting_class_get_object(klass));
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr type = invocation.Invoke(&exception);
    return type != nullptr && exception == nullptr ? scripting_class_from_systemtypeinstance(type) : nullptr;
}

ScriptingClassPtr ScriptClassOfBehaviour(const Orvane::Component& component)
{
    if (component.GetClassID() != kClassMonoBehaviour)
        return nullptr;
    return static_cast<const MonoBehaviour&>(component).GetClass();
}
} // namespace

bool CanAddScript(Orvane::GameObject& gameObject, ScriptingClassPtr scriptClass, ScriptingClassPtr& disallowingClass,
                  ScriptingClassPtr& existingClass)
{
    disallowingClass = ParentTypeDisallowingMultipleInclusion(scriptClass);
    existingClass = nullptr;
    if (disallowingClass == nullptr)
        return true;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const Orvane::Component* component = gameObject.GetComponentPtrAtIndex(i);
        ScriptingClassPtr klass = component != nullptr ? ScriptClassOfBehaviour(*component) : nullptr;
        if (klass != nullptr && scripting_class_is_subclass_of(klass, disallowingClass))
        {
            existingClass = klass;
            return false;
        }
    }
    return true;
}

ScriptingClassPtr ScriptingClassForClassID(ClassIDType classID)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || classID < 0 || classID >= manager->GetClassIDTableSize())
        return nullptr;
    return manager->ClassIDToScriptingClass(classID);
}

bool IsComponentSubclassOfMonoClass(const Orvane::Component& component, ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return false;
    ScriptingClassPtr componentClass = component.GetClassID() == kClassMonoBehaviour
                                           ? ScriptClassOfBehaviour(component)
                                           : ScriptingClassForClassID(component.GetClassID());
    return componentClass != nullptr && scripting_class_is_subclass_of(componentClass, klass);
}
