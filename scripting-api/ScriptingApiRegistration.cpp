/*
 * Tells the managed runtime about the C++ side of the script API. RegisterScriptingApiClasses is
 * the entry: it registers the engine assembly, ties the script value types to classes the runtime
 * already knows by layout, then runs the registration of one class or group after another. The
 * bindings themselves live with the classes, as in ScriptableObjectRef::Register, so what is kept
 * here is the list and its order. The steps share the runtime's class registry, which earlier
 * calls fill and later ones may look up.
 */
#include "scripting-api/ScriptingApiRegistration.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/ADBannerView.h"
#include "scripting-api/ADInterstitialAd.h"
#include "scripting-api/Android/AndroidJavaException.h"
#include "scripting-api/Android/AndroidJavaObject.h"
#include "scripting-api/Android/AndroidJavaProxy.h"
#include "scripting-api/Android/AndroidJavaRunnableProxy.h"
#include "scripting-api/Animation/AnimationClip.h"
#include "scripting-api/Animation/AnimationCurve.h"
#include "scripting-api/Animation/AnimationEvent.h"
#include "scripting-api/Animation/Animator.h"
#include "scripting-api/Animation/AnimatorControllerParameter.h"
#include "scripting-api/Animation/AnimatorOverrideController.h"
#include "scripting-api/Animation/AvatarClasses.h"
#include "scripting-api/Animation/LegacyAnimation.h"
#include "scripting-api/Animation/StateMachineBehaviour.h"
#include "scripting-api/AppleTVRemote.h"
#include "scripting-api/Application.h"
#include "scripting-api/Assert.h"
#include "scripting-api/AssetBundleRef.h"
#include "scripting-api/AsyncOperation.h"
#include "scripting-api/AttributeHelperEngine.h"
#include "scripting-api/Audio/AudioClip.h"
#include "scripting-api/Audio/AudioFilters.h"
#include "scripting-api/Audio/AudioListener.h"
#include "scripting-api/Audio/AudioMixer.h"
#include "scripting-api/Audio/AudioListener.h"
#include "scripting-api/Audio/AudioReverbZone.h"
#include "scripting-api/Audio/AudioSettings.h"
#include "scripting-api/Audio/AudioSource.h"
#include "scripting-api/Audio/Microphone.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Bounds.h"
#include "scripting-api/Caching.h"
#include "scripting-api/CameraRef.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/CanvasGroup.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/ClassLibraryInitializer.h"
#include "scripting-api/Color.h"
#include "scripting-api/CommandBuffer.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/ComputeShader.h"
#include "scripting-api/CrashReport.h"
#include "scripting-api/Cubemap.h"
#include "scripting-api/CustomYieldInstruction.h"
#include "scripting-api/Debug.h"
#include "scripting-api/DebugLogHandler.h"
#include "scripting-api/Director/DirectorPlayer.h"
#include "scripting-api/Display.h"
#include "scripting-api/Events/OrvaneEvent.h"
#include "scripting-api/Font.h"
#include "scripting-api/GUIBuiltinSkin.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/GeometryUtility.h"
#include "scripting-api/Handheld.h"
#include "scripting-api/Hash128.h"
#include "scripting-api/Input.h"
#include "scripting-api/JsonUtility.h"
#include "scripting-api/LODGroupRef.h"
#include "scripting-api/LayerMask.h"
#include "scripting-api/LensFlareRef.h"
#include "scripting-api/LightRef.h"
#include "scripting-api/LineRendererRef.h"
#include "scripting-api/MarkerAttributes.h"
#include "scripting-api/Material.h"
#include "scripting-api/Mathf.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/MeshRendererRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Navigation/NavMeshAgent.h"
#include "scripting-api/Navigation/NavMeshObstacle.h"
#include "scripting-api/Navigation/OffMeshLink.h"
#include "scripting-api/NetworkViewRef.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/OcclusionRef.h"
#include "scripting-api/OnDemandResources.h"
#include "scripting-api/OrvaneAdsManager.h"
#include "scripting-api/OrvaneAnalyticsManager.h"
#include "scripting-api/OrvaneConnectSettings.h"
#include "scripting-api/OrvaneEventQueueSystem.h"
#include "scripting-api/OrvaneLogWriter.h"
#include "scripting-api/OrvaneWebRequest.h"
#include "scripting-api/Particles/LegacyParticles.h"
#include "scripting-api/Particles/ParticleSystem.h"
#include "scripting-api/Physics/Physics.h"
#include "scripting-api/Physics/WheelCollider.h"
#include "scripting-api/Physics2D/Physics2D.h"
#include "scripting-api/PlayerPrefs.h"
#include "scripting-api/ProceduralMaterial.h"
#include "scripting-api/ProjectorRef.h"
#include "scripting-api/PropertyAttributes.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/RPCAttribute.h"
#include "scripting-api/Random.h"
#include "scripting-api/Rect.h"
#include "scripting-api/RectOffset.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/RenderTexture.h"
#include "scripting-api/Resources.h"
#include "scripting-api/SceneManager.h"
#include "scripting-api/Screen.h"
#include "scripting-api/ScriptableObjectRef.h"
#include "scripting-api/SendMouseEvents.h"
#include "scripting-api/SetupCoroutine.h"
#include "scripting-api/Shader.h"
#include "scripting-api/ShaderVariantCollection.h"
#include "scripting-api/SocialPlatforms/GameCenterPlatform.h"
#include "scripting-api/SparseTexture.h"
#include "scripting-api/SphericalHarmonicsL2.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/SpriteRendererRef.h"
#include "scripting-api/StackTraceUtility.h"
#include "scripting-api/SystemInfo.h"
#include "scripting-api/Terrain/Terrain.h"
#include "scripting-api/Terrain/TerrainData.h"
#include "scripting-api/TextAssetRef.h"
#include "scripting-api/Texture.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/Texture3D.h"
#include "scripting-api/Time.h"
#include "scripting-api/TouchScreenKeyboard.h"
#include "scripting-api/TrackedReference.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Types.h"
#include "scripting-api/UI/UIRegistration.h"
#include "scripting-api/UnhandledExceptionHandler.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/WWW.h"
#include "scripting-api/WebCamTexture.h"
#include "scripting-api/Wind/BillboardAsset.h"
#include "scripting-api/Wind/BillboardRenderer.h"
#include "scripting-api/Wind/WindZone.h"
#include "scripting-api/iOSDevice.h"

namespace
{
// The runtime registered the value types with their layouts alone; the script API's full types
// are the same classes.
template<class Full, class Layout>
void MapScriptValueType(MonoImage* image, const char* name)
{
    // Both types describe the same script value, so a differing size, say 16 bytes against 12,
    // stops the build. The check compares sizes alone: when fields are reordered or change type at
    // equal size, the two definitions have to be compared by hand.
    static_assert(sizeof(Full) == sizeof(Layout), "a script value type keeps the runtime's layout");
    // The lookup is by name within one namespace, so the name passed in must be spelled as the
    // runtime registered it.
    MonoClass* existing = mono_class_from_name(image, "OrvaneEngine", name);
    // Adds Full as a further C++ type of the existing class, so that a lookup by typeid of Full
    // can find it. A name the runtime does not know is skipped silently: no class is created, and
    // a misspelled name shows up later as a failed type lookup, not here.
    if (existing != nullptr)
        ManagedClassBuilder(existing).AlsoCppType<Full>();
}

// Pairs each full type with its layout twin. The two share a name and differ in namespace, so the
// order of the template arguments matters: the script API's type comes first, the runtime's Layout
// type second.
void MapScriptValueTypes()
{
    namespace Layout = OrvaneEngine::Layout;
    // The same image name that RegisterScriptAttribute uses, so both look for existing classes in
    // one place.
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    MapScriptValueType<OrvaneEngine::Vector2, Layout::Vector2>(image, "Vector2");
    MapScriptValueType<OrvaneEngine::Vector3, Layout::Vector3>(image, "Vector3");
    MapScriptValueType<OrvaneEngine::Vector4, Layout::Vector4>(image, "Vector4");
    MapScriptValueType<OrvaneEngine::Quaternion, Layout::Quaternion>(image, "Quaternion");
    MapScriptValueType<OrvaneEngine::Color, Layout::Color>(image, "Color");
    MapScriptValueType<OrvaneEngine::Color32, Layout::Color32>(image, "Color32");
    MapScriptValueType<OrvaneEngine::Rect, Layout::Rect>(image, "Rect");
    MapScriptValueType<OrvaneEngine::Matrix4x4, Layout::Matrix4x4>(image, "Matrix4x4");
    MapScriptValueType<OrvaneEngine::Bounds, Layout::Bounds>(image, "Bounds");
    MapScriptValueType<OrvaneEngine::LayerMask, Layout::LayerMask>(image, "LayerMask");
    // The network types are mapped like the math types, since they too have a Layout twin. A
    // further value type with such a twin needs its own line in this list.
    MapScriptValueType<OrvaneEngine::NetworkPlayer, Layout::NetworkPlayer>(image, "NetworkPlayer");
    MapScriptValueType<OrvaneEngine::NetworkViewID, Layout::NetworkViewID>(image, "NetworkViewID");
    MapScriptValueType<OrvaneEngine::NetworkMessageInfo, Layout::NetworkMessageInfo>(image, "NetworkMessageInfo");
}
} // namespace

// Runs in three stages: the assembly, the value type mapping, then the classes. The calls are
// plain statements in a fixed order; none reports a result here, and an exception leaving one of
// them would skip those after it. A new class needs its header included above and its call placed
// after the classes its registration looks up.
void RegisterScriptingApiClasses()
{
    // Comes first because the mapping that follows looks for existing classes and passes over
    // those it does not find.
    RegisterManagedEngineAssembly();
    // Done ahead of the class registrations, so that one which looks up a value type by its C++
    // type finds the full type already mapped.
    MapScriptValueTypes();
    OrvaneEngine::StackTraceUtility::Register();
    OrvaneEngine::UnhandledExceptionHandler::Register();
    OrvaneEngine::CrashReport::Register();
    OrvaneEngine::PlayerPrefs::Register();
    OrvaneEngine::Application::Register();
    OrvaneEngine::Input::Register();
    // Cursor and SleepTimeout share the header of Screen but declare no Register of their own, so
    // this is the one call here for that header.
    OrvaneEngine::Screen::Register();
    OrvaneEngine::Display::Register();
    OrvaneEngine::SystemInfo::Register();
    // Some calls are free functions that stand for a group instead of one class. Attribute classes
    // made through RegisterScriptAttribute reuse a class the runtime has already named, and look
    // up System::Attribute by C++ type for their parent, so that class has to be known by then.
    OrvaneEngine::RegisterPropertyAttributes();
    OrvaneEngine::SendMouseEvents::Register();
    OrvaneEngineInternal::RegisterReflectionClasses();
    OrvaneEngine::Assertions::Assert::Register();
    // The object handles go from general to specific: the object base, then game object and
    // component, Transform before RectTransform, Behaviour before MonoBehaviour. Keep a derived
    // handle after its base. The Ref ending belongs to the C++ name: ScriptableObjectRef, for one,
    // registers as the script class ScriptableObject.
    OrvaneEngine::ObjectRefBase::Register();
    OrvaneEngine::GameObjectRef::Register();
    OrvaneEngine::ComponentRef::Register();
    OrvaneEngine::TransformRef::Register();
    OrvaneEngine::RectTransformRef::Register();
    OrvaneEngine::BehaviourRef::Register();
    OrvaneEngine::MonoBehaviourRef::Register();
    OrvaneEngine::Experimental::Director::RegisterDirectorClasses();
    // Makes the creation calls reachable from scripts. The C++ CreateInstance<T>() does not pass
    // through these bindings, but it finds the script class through T's C++ type, so T needs its
    // own mapping before it is used that way.
    OrvaneEngine::ScriptableObjectRef::Register();
    OrvaneEngine::RegisterCustomYieldInstructions();
    OrvaneEngine::SetupCoroutine::Register();
    OrvaneEngine::RegisterAsyncOperations();
    OrvaneEngine::Resources::Register();
    OrvaneEngine::AssetBundleRef::Register();
    OrvaneEngine::TextAssetRef::Register();
    OrvaneEngine::Caching::Register();
    OrvaneEngine::Advertisements::OrvaneAdsManager::Register();
    OrvaneEngine::Advertisements::OrvaneAdsInternal::Register();
    OrvaneEngine::Analytics::OrvaneAnalyticsManager::Register();
    // The settings classes in Connect are separate from OrvaneAnalyticsManager in Analytics,
    // despite the similar names; each has its own call.
    OrvaneEngine::Connect::OrvaneAnalyticsSettings::Register();
    OrvaneEngine::Connect::OrvanePurchasingSettings::Register();
    OrvaneEngine::SceneManager::Register();
    OrvaneEngine::RegisterComponentAttributes();
    OrvaneEngine::RegisterMarkerAttributes();
    OrvaneEngine::RegisterRPCAttribute();
    OrvaneEngine::TrackedReference::Register();
    OrvaneEngine::Time::Register();
    OrvaneEngine::DebugLogHandler::Register();
    OrvaneEngine::OrvaneLogWriter::Register();
    OrvaneEngine::ClassLibraryInitializer::Register();
    OrvaneEngine::Debug::Register();
    OrvaneEngine::OrvaneEventQueueSystem::Register();
    OrvaneEngine::Mathf::Register();
    // Of the types mapped at the start, Vector3, LayerMask, Quaternion, Matrix4x4 and Bounds also
    // have a Register call here. Vector2, Vector4, Color, Color32, Rect and the network types have
    // none, so for them the mapping is the one step in this file.
    OrvaneEngine::Vector3::Register();
    OrvaneEngine::Random::Register();
    OrvaneEngine::LayerMask::Register();
    OrvaneEngine::Quaternion::Register();
    OrvaneEngine::Matrix4x4::Register();
    // This is the helper class ColorUtility; Color itself is covered by the value type mapping.
    OrvaneEngine::ColorUtility::Register();
    OrvaneEngine::Bounds::Register();
    OrvaneEngine::GeometryUtility::Register();
    // SphericalHarmonicsL2 and Hash128 are not in the mapping list, so their own Register is their
    // one step here.
    OrvaneEngine::Rendering::SphericalHarmonicsL2::Register();
    OrvaneEngine::Hash128::Register();
    OrvaneEngine::WWW::Register();
    OrvaneEngine::Experimental::Networking::OrvaneWebRequest::Register();
    OrvaneEngine::JsonUtility::Register();
    OrvaneEngine::Canvas::Register();
    OrvaneEngine::RectOffset::Register();
    OrvaneEngine::CanvasRenderer::Register();
    OrvaneEngine::CanvasGroup::Register();
    OrvaneEngine::Mesh::Register();
    OrvaneEngine::Font::Register();
    // Texture precedes the specific textures, some of which follow much further down, such as
    // RenderTexture, Cubemap and Texture3D.
    OrvaneEngine::Texture::Register();
    OrvaneEngine::Texture2D::Register();
    OrvaneEngine::Sprite::Register();
    // RendererRef goes before the specific renderers. It has no include named after it, and
    // neither do SkinnedMeshRendererRef, TrailRendererRef and MeshFilterRef: their declarations
    // arrive through other headers, so removing an include that looks unrelated can break these
    // lines.
    OrvaneEngine::RendererRef::Register();
    OrvaneEngine::MeshRendererRef::Register();
    OrvaneEngine::SkinnedMeshRendererRef::Register();
    OrvaneEngine::LineRendererRef::Register();
    OrvaneEngine::TrailRendererRef::Register();
    OrvaneEngine::SpriteRendererRef::Register();
    OrvaneEngine::MeshFilterRef::Register();
    OrvaneEngine::WebCamTexture::Register();
    OrvaneEngine::Shader::Register();
    OrvaneEngine::Material::Register();
    OrvaneEngine::RenderTexture::Register();
    OrvaneEngine::CameraRef::Register();
    OrvaneEngine::Rendering::CommandBuffer::Register();
    OrvaneEngine::ComputeShader::Register();
    OrvaneEngine::Cubemap::Register();
    OrvaneEngine::Texture3D::Register();
    OrvaneEngine::SparseTexture::Register();
    OrvaneEngine::ShaderVariantCollection::Register();
    OrvaneEngine::ProceduralMaterial::Register();
    OrvaneEngine::ProceduralTexture::Register();
    OrvaneEngine::Events::RegisterEventClasses();
    // Declared outside the OrvaneEngine namespace, unlike the other calls that register a group of
    // classes.
    RegisterUIScriptClasses();
    OrvaneEngine::LODGroupRef::Register();
    OrvaneEngine::OcclusionAreaRef::Register();
    OrvaneEngine::OcclusionPortalRef::Register();
    OrvaneEngine::ProjectorRef::Register();
    OrvaneEngine::LensFlareRef::Register();
    OrvaneEngine::FlareLayerRef::Register();
    OrvaneEngine::LightRef::Register();
    OrvaneEngine::RegisterIMGUIScriptClasses();
    OrvaneEngine::TouchScreenKeyboard::Register();
    OrvaneEngine::Handheld::Register();
    // No preprocessor condition surrounds the iOS, Apple TV and Android classes: they are
    // registered on whichever platform this is built for, so their headers and Register functions
    // have to compile and link there too.
    OrvaneEngine::iOS::Device::Register();
    OrvaneEngine::Apple::TV::Remote::Register();
    OrvaneEngine::iOS::OnDemandResources::Register();
    OrvaneEngine::iOS::ADBannerView::Register();
    OrvaneEngine::iOS::ADInterstitialAd::Register();
    OrvaneEngine::SocialPlatforms::GameCenter::GameCenterPlatform::Register();
    OrvaneEngine::AndroidJavaException::Register();
    OrvaneEngine::AndroidJavaObject::Register();
    OrvaneEngine::AndroidJavaProxy::Register();
    OrvaneEngine::AndroidJavaRunnableProxy::Register();
    OrvaneEngine::AudioSettings::Register();
    OrvaneEngine::AudioClip::Register();
    OrvaneEngine::AudioSource::Register();
    OrvaneEngine::AudioListener::Register();
    OrvaneEngine::AudioLowPassFilter::Register();
    OrvaneEngine::AudioHighPassFilter::Register();
    OrvaneEngine::AudioDistortionFilter::Register();
    OrvaneEngine::AudioEchoFilter::Register();
    OrvaneEngine::AudioChorusFilter::Register();
    OrvaneEngine::AudioReverbFilter::Register();
    OrvaneEngine::AudioReverbZone::Register();
    OrvaneEngine::Microphone::Register();
    OrvaneEngine::Audio::AudioMixer::Register();
    // ParticleSystem and its renderer are separate from the emitter, animator and renderer classes
    // after them; ParticleSystemRenderer and ParticleRenderer are two different classes.
    OrvaneEngine::ParticleSystem::Register();
    OrvaneEngine::ParticleSystemRenderer::Register();
    OrvaneEngine::ParticleEmitter::Register();
    OrvaneEngine::ParticleAnimator::Register();
    OrvaneEngine::ParticleRenderer::Register();
    OrvaneEngine::Physics::Register();
    OrvaneEngine::WheelColliderRef::Register();
    OrvaneEngine::Physics2D::Register();
    OrvaneEngine::TerrainData::Register();
    OrvaneEngine::TerrainRef::Register();
    OrvaneEngine::NavMeshAgentRef::Register();
    OrvaneEngine::AnimationCurve::Register();
    OrvaneEngine::AnimationEvent::Register();
    OrvaneEngine::AnimationClip::Register();
    OrvaneEngine::StateMachineBehaviour::Register();
    OrvaneEngine::AnimatorControllerParameter::Register();
    OrvaneEngine::AnimatorOverrideController::Register();
    OrvaneEngine::RegisterAvatarClasses();
    OrvaneEngine::AnimatorRef::Register();
    // AnimationState and AnimationRef are a different pair from the Animator classes before them,
    // so a change to one set does not carry over to the other.
    OrvaneEngine::AnimationState::Register();
    OrvaneEngine::AnimationRef::Register();
    OrvaneEngine::NavMeshObstacleRef::Register();
    OrvaneEngine::OffMeshLinkRef::Register();
    OrvaneEngine::NetworkViewRef::Register();
    OrvaneEngine::WindZoneRef::Register();
    OrvaneEngine::BillboardAsset::Register();
    OrvaneEngine::BillboardRendererRef::Register();
}
