/*
 * Awake caches the main camera, Start records the object's own rotation, and Update combines the
 * two each frame.
 */
#include "game/Global/Billboard.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/TransformRef.h"

void Billboard::Awake()
{
    m_Camera = OrvaneEngine::CameraRef::get_main();
}

void Billboard::Start()
{
    // Must be read before the first Update overwrites the rotation; read later, it would already
    // contain the camera's turn.
    m_InitialRotation = OrvaneEngine::TransformRef(OrvaneEngine::MonoBehaviourRef(this).get_transform()).get_localRotation();
}

void Billboard::Update()
{
    // The fallback is not stored, so it is looked up again each frame while the cached reference
    // is empty.
    const OrvaneEngine::CameraRef camera = m_Camera ? m_Camera : OrvaneEngine::CameraRef::get_current();
    if (!camera)
        return;
    const OrvaneEngine::TransformRef cameraTransform(camera.get_transform());
    OrvaneEngine::TransformRef(OrvaneEngine::MonoBehaviourRef(this).get_transform())
        .set_rotation(cameraTransform.get_rotation() * m_InitialRotation);
}

MonoClass* Billboard::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "Billboard")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<Billboard>()
        .Method<&Billboard::Awake>("Awake")
        .Method<&Billboard::Start>("Start")
        .Method<&Billboard::Update>("Update");
}
