#pragma once
// UIBehaviour: the base of every UI component. It turns the behaviour messages and the
// engine's UI notifications into virtual operations with empty defaults, and answers the two
// questions every UI component is asked: is it active, and has it been destroyed.
#include "Platform/ManagedRuntime/EngineAssembly.h"

struct MonoClass;

namespace OrvaneEngine::EventSystems
{
class UIBehaviour : public MonoBehaviour
{
public:
    ~UIBehaviour() override = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Enabled, and its game object active in the hierarchy.
    virtual bool IsActive() const;
    virtual void OnRectTransformDimensionsChange() {}
    virtual void OnBeforeTransformParentChanged() {}
    virtual void OnTransformParentChanged() {}
    virtual void OnDidApplyAnimationProperties() {}
    virtual void OnCanvasGroupChanged() {}
    virtual void OnCanvasHierarchyChanged() {}
    // The engine object is gone while this script object is still referenced.
    bool IsDestroyed() const;

    // The script class "OrvaneEngine.EventSystems.UIBehaviour" with its messages; subclasses
    // find them through it.
    static MonoClass* Register();
    static MonoClass* Class();

protected:
    UIBehaviour() = default;
};
} // namespace OrvaneEngine::EventSystems
