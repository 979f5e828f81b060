// Descriptors of the engine library's classes and static methods that native code looks up
// by name but whose script-facing side is not built here: networking, iOS advertising and
// notifications, the social platform, and classes of modules still to come. Each is
// registered only when nothing registered it before, so a real class always wins; methods
// without code do nothing when called.
#include "Platform/ManagedRuntime/EngineAssembly.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoMetadata.h"

#include <cstring>

namespace
{
// Picks the parent that a newly created class gets, through EngineDescriptorBaseClass. Two values
// do more: kInterface also turns the class into an interface without a parent, and
// kScriptableObject also makes it abstract. The value has no effect on a class that was registered
// before.
enum class EngineDescriptorBase
{
    kSystemObject,
    kAttribute,
    kInterface,
    kYieldInstruction,
    kAsyncOperation,
    kBehaviour,
    kScriptableObject,
};

// One row of the table below: plain constant data pointing at string literals, so nothing here is
// owned or freed. A row with an empty method list only makes sure that its class can be found by
// name.
struct EngineClassDescriptor
{
    const char* nameSpace;
    const char* name;
    EngineDescriptorBase base;
    // Slots that a row leaves out are null, as aggregate initialization zeroes them. The longest
    // list, GameCenterPlatform's, has 21 names and so leaves one null slot. A list of 22 would
    // still work, because the loop that reads it also stops at the end of the array; a longer one
    // does not compile until the size is raised.
    const char* staticMethods[22]; // ends at the first null
};

constexpr const char* kIOS = "OrvaneEngine.iOS";
constexpr const char* kGameCenter = "OrvaneEngine.SocialPlatforms.GameCenter";

// Bases first: later entries derive from them.
const EngineClassDescriptor kEngineClassDescriptors[] = {
    {"OrvaneEngine", "AsyncOperation", EngineDescriptorBase::kYieldInstruction, {}},
    {"OrvaneEngine", "AnimationCurve", EngineDescriptorBase::kSystemObject, {}},
    {"OrvaneEngine", "AnimationEvent", EngineDescriptorBase::kSystemObject, {}},
    {"OrvaneEngine", "AnimationState", EngineDescriptorBase::kSystemObject, {}},
    {"OrvaneEngine", "Application", EngineDescriptorBase::kSystemObject, {"CallLogCallback"}},
    {"OrvaneEngine", "AssemblyIsEditorAssembly", EngineDescriptorBase::kAttribute, {}},
    {"OrvaneEngine", "AssetBundleCreateRequest", EngineDescriptorBase::kAsyncOperation, {}},
    {"OrvaneEngine", "AssetBundleRequest", EngineDescriptorBase::kAsyncOperation, {}},
    {"OrvaneEngine",
     "AttributeHelperEngine",
     EngineDescriptorBase::kSystemObject,
     {"CheckIsEditorScript", "GetParentTypeDisallowingMultipleInclusion", "GetRequiredComponents"}},
    {"OrvaneEngine", "AudioSettings", EngineDescriptorBase::kSystemObject, {"InvokeOnAudioConfigurationChanged"}},
    {"OrvaneEngine", "BitStream", EngineDescriptorBase::kSystemObject, {}},
    {"OrvaneEngine",
     "Camera",
     EngineDescriptorBase::kBehaviour,
     {"FireOnPostRender", "FireOnPreCull", "FireOnPreRender"}},
    {"OrvaneEngine", "CullingGroup", EngineDescriptorBase::kSystemObject, {"SendEvents"}},
    {"OrvaneEngine", "Display", EngineDescriptorBase::kSystemObject, {"FireDisplaysUpdated", "RecreateDisplayList"}},
    {"OrvaneEngine", "Gradient", EngineDescriptorBase::kSystemObject, {}},
    {"OrvaneEngine", "HostData", EngineDescriptorBase::kSystemObject, {}},
    {"OrvaneEngine", "ISerializationCallbackReceiver", EngineDescriptorBase::kInterface, {}},
    {"OrvaneEngine", "Keyframe", EngineDescriptorBase::kSystemObject, {}},
    {"OrvaneEngine", "NetworkMessageInfo", EngineDescriptorBase::kSystemObject, {}},
    {"OrvaneEngine", "NetworkPlayer", EngineDescriptorBase::kSystemObject, {}},
    {"OrvaneEngine", "NetworkViewID", EngineDescriptorBase::kSystemObject, {}},
    {"OrvaneEngine", "RectTransform", EngineDescriptorBase::kSystemObject, {"SendReapplyDrivenProperties"}},
    {"OrvaneEngine", "ResourceRequest", EngineDescriptorBase::kAsyncOperation, {}},
    {"OrvaneEngine", "RPC", EngineDescriptorBase::kAttribute, {}},
    {"OrvaneEngine", "SendMouseEvents", EngineDescriptorBase::kSystemObject, {"DoSendMouseEvents", "SetMouseMoved"}},
    {"OrvaneEngine", "SetupCoroutine", EngineDescriptorBase::kSystemObject, {"InvokeMember", "InvokeMoveNext"}},
    {"OrvaneEngine", "SharedBetweenAnimatorsAttribute", EngineDescriptorBase::kAttribute, {}},
    {"OrvaneEngine",
     "StackTraceUtility",
     EngineDescriptorBase::kSystemObject,
     {"ExtractStackTrace", "ExtractStringFromExceptionInternal", "SetProjectFolder"}},
    {"OrvaneEngine", "StateMachineBehaviour", EngineDescriptorBase::kScriptableObject, {}},
    {"OrvaneEngine", "UnhandledExceptionHandler", EngineDescriptorBase::kSystemObject, {"RegisterUECatcher"}},
    {"OrvaneEngine.Experimental.Director", "Playable", EngineDescriptorBase::kSystemObject, {}},
    {kIOS,
     "ADBannerView",
     EngineDescriptorBase::kSystemObject,
     {"FireBannerFailedToLoad", "FireBannerWasClicked", "FireBannerWasLoaded"}},
    {kIOS,
     "ADInterstitialAd",
     EngineDescriptorBase::kSystemObject,
     {"FireInterstitialWasLoaded", "FireInterstitialWasViewed"}},
    {kIOS, "LocalNotification", EngineDescriptorBase::kSystemObject, {}},
    {kIOS, "RemoteNotification", EngineDescriptorBase::kSystemObject, {}},
    {"OrvaneEngine.Serialization", "FormerlySerializedAsAttribute", EngineDescriptorBase::kAttribute, {}},
    {kGameCenter,
     "GameCenterPlatform",
     EngineDescriptorBase::kSystemObject,
     {"AchievementCallbackWrapper",
      "AuthenticateCallbackWrapper",
      "ClearAchievementDescriptions",
      "ClearFriends",
      "ClearUsers",
      "LeaderboardCallbackWrapper",
      "PopulateLocalUser",
      "ProgressCallbackWrapper",
      "SafeSetUserImage",
      "ScoreCallbackWrapper",
      "ScoreLoaderCallbackWrapper",
      "SetAchievementDescription",
      "SetAchievementDescriptionImage",
      "SetFriendImage",
      "SetFriends",
      "SetUser",
      "SetUserImage",
      "TriggerAchievementDescriptionCallback",
      "TriggerFriendsCallbackWrapper",
      "TriggerResetAchievementCallback",
      "TriggerUsersCallbackWrapper"}},
    {kGameCenter, "GcAchievementData", EngineDescriptorBase::kSystemObject, {}},
    {kGameCenter, "GcAchievementDescriptionData", EngineDescriptorBase::kSystemObject, {}},
    {kGameCenter, "GcScoreData", EngineDescriptorBase::kSystemObject, {}},
    {kGameCenter, "GcUserProfileData", EngineDescriptorBase::kSystemObject, {}},
};

// Without the project's frames to strip, the trace is answered as it is.
MonoString* PostprocessStacktraceAsGiven(MonoString* text, bool)
{
    // The same string object goes back, so nothing is allocated and a null text comes back as
    // null; the flag has no effect.
    return text;
}

// Finds the parent at the moment a class is built, so a parent looked up by name must already be
// in the image. AsyncOperation comes from the table's first row, which is why the rows built on
// it, such as AssetBundleRequest, have to follow it. YieldInstruction, Behaviour and
// ScriptableObject have no row and must be registered before the descriptors are.
MonoClass* EngineDescriptorBaseClass(MonoImage* image, EngineDescriptorBase base)
{
    switch (base)
    {
    case EngineDescriptorBase::kAttribute:
        // Looked up by its C++ type, so unlike the named parents `image` plays no part here.
        return mono_orvane_class_for_cpp_type(typeid(System::Attribute));
    case EngineDescriptorBase::kYieldInstruction:
        return mono_class_from_name(image, "OrvaneEngine", "YieldInstruction");
    case EngineDescriptorBase::kAsyncOperation:
        return mono_class_from_name(image, "OrvaneEngine", "AsyncOperation");
    case EngineDescriptorBase::kBehaviour:
        return mono_class_from_name(image, "OrvaneEngine", "Behaviour");
    case EngineDescriptorBase::kScriptableObject:
        return mono_class_from_name(image, "OrvaneEngine", "ScriptableObject");
    case EngineDescriptorBase::kSystemObject:
    case EngineDescriptorBase::kInterface:
        break;
    }
    return mono_orvane_defaults().objectClass;
}

// Compares names only and looks only at the class's own methods: an overload with other parameters
// counts as declared, while a method inherited from a parent does not.
bool EngineClassDeclaresMethod(MonoClass* klass, const char* name)
{
    for (const std::unique_ptr<MonoMethod>& method : klass->methods)
        if (method->name == name)
            return true;
    return false;
}
} // namespace

// Fills gaps at two levels, first a missing class and then the missing methods of that class,
// whether it was found or just made. Only what was registered before this call can win, so it has
// to run after the real classes. A repeated call adds nothing, since each step looks before it
// adds.
void RegisterManagedEngineAssemblyDescriptors(MonoImage* image)
{
    for (const EngineClassDescriptor& descriptor : kEngineClassDescriptors)
    {
        MonoClass* klass = mono_class_from_name(image, descriptor.nameSpace, descriptor.name);
        if (klass == nullptr)
        {
            ManagedClassBuilder builder(image, descriptor.nameSpace, descriptor.name);
            builder.Parent(EngineDescriptorBaseClass(image, descriptor.base));
            // The second Parent call overrides the object class set just above: an interface has
            // no parent.
            if (descriptor.base == EngineDescriptorBase::kInterface)
                builder.Parent(nullptr).Interface();
            if (descriptor.base == EngineDescriptorBase::kScriptableObject)
                builder.Abstract();
            klass = builder;
        }
        // Opens the class again for adding, so a real class is completed in the same way as a new
        // one. If a real Camera already declares FireOnPreCull, it keeps that method and gains
        // only FireOnPostRender and FireOnPreRender.
        ManagedClassBuilder existing(klass);
        for (const char* method : descriptor.staticMethods)
        {
            if (method == nullptr)
                break;
            if (!EngineClassDeclaresMethod(klass, method))
                existing.AddMethod({method, METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC});
        }
    }
    // The table has a row for this class, so the loop has made sure that it exists. The method is
    // bound apart from the table because it has code and is private, while a row can only describe
    // public static methods without code.
    MonoClass* stackTraceUtility = mono_class_from_name(image, "OrvaneEngine", "StackTraceUtility");
    if (!EngineClassDeclaresMethod(stackTraceUtility, "PostprocessStacktrace"))
        ManagedClassBuilder(stackTraceUtility)
            .Method<&PostprocessStacktraceAsGiven>("PostprocessStacktrace",
                                                   METHOD_ATTRIBUTE_PRIVATE | METHOD_ATTRIBUTE_STATIC);
    // These two are virtual instance methods, while a row can only list static ones. The interface
    // itself comes from its row in the table.
    MonoClass* receiver = mono_class_from_name(image, "OrvaneEngine", "ISerializationCallbackReceiver");
    for (const char* method : {"OnAfterDeserialize", "OnBeforeSerialize"})
        if (!EngineClassDeclaresMethod(receiver, method))
            ManagedClassBuilder(receiver).AddMethod({method, METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_VIRTUAL});
}
