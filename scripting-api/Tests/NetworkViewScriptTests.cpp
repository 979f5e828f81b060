// The script faces of the legacy network layer's views: the view ID value type with its boxed
// equality and text forms, and the view handle's members over a native view, refusing a group
// outside 0 to 31 and raising on a destroyed view.
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/NetworkViewRef.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace NetworkViewScriptTests
{
using OrvaneEngine::NetworkViewID;
using OrvaneEngine::NetworkViewRef;
using NetworkViewScriptTest = ScriptingApiTesting::ScriptingApiTest;

TEST_F(NetworkViewScriptTest, ViewIDsCompareFieldForFieldAndOnlyWithBoxedViewIDs)
{
    EXPECT_EQ(NetworkViewID::get_unassigned(), NetworkViewID());
    EXPECT_EQ(NetworkViewID::get_unassigned().ToString(), "AllocatedID: 0");
    const NetworkViewID scene{3, 7, 1};
    EXPECT_EQ(scene.ToString(), "SceneID: 7 Level Prefix: 3");
    EXPECT_EQ(scene.GetHashCode(), 3 ^ 7 ^ 1);
    EXPECT_NE(scene, (NetworkViewID{3, 7, 0}));

    const int32_t seven = 7;
    MonoObject* boxedInt = mono_value_box(mono_domain_get(), mono_orvane_class_for_cpp_type(typeid(int32_t)), &seven);
    EXPECT_FALSE(scene.Equals(boxedInt));
    EXPECT_FALSE(scene.Equals(nullptr));
    MonoObject* boxedView = mono_value_box(mono_domain_get(), GetCoreScriptingClasses().networkViewID, &scene);
    EXPECT_TRUE(scene.Equals(boxedView));
    const NetworkViewID other{0, 7, 1};
    MonoObject* boxedOther = mono_value_box(mono_domain_get(), GetCoreScriptingClasses().networkViewID, &other);
    EXPECT_FALSE(scene.Equals(boxedOther));
    // Without a network manager nobody owns anything.
    EXPECT_FALSE(scene.get_isMine());
    EXPECT_EQ(scene.get_owner().index, -1);
}

TEST_F(NetworkViewScriptTest, TheViewHandleReachesTheNativeViewAndRefusesGroupsPast31)
{
    Orvane::GameObject& object = CreateGameObject("Viewed", "Transform", "NetworkView", nullptr);
    ::NetworkView& native = *object.QueryComponent<::NetworkView>();
    native.Reset();
    const NetworkViewRef view = OrvaneEngine::FaceOf<NetworkViewRef>(&native);
    ASSERT_TRUE(view);

    const NetworkViewID id{0, 12, 1};
    view.set_viewID(id);
    EXPECT_EQ(native.GetViewID().GetIDValue(), 12u);
    EXPECT_TRUE(native.GetViewID().IsSceneID());
    EXPECT_EQ(view.get_viewID(), id);

    view.set_group(5);
    EXPECT_EQ(view.get_group(), 5);
    for (int bad : {-1, 32})
    {
        CapturedLog log;
        view.set_group(bad);
        EXPECT_TRUE(log.Contains("Network groups are 0 to 31")) << log.Text();
        EXPECT_EQ(view.get_group(), 5);
    }

    view.set_stateSynchronization(OrvaneEngine::NetworkStateSynchronization::Unreliable);
    EXPECT_EQ(native.GetStateSynchronization(), 2);
    EXPECT_EQ(view.get_observed().GetWrapper(), ::Scripting::ScriptingWrapperFor(object.QueryComponentTransform()));
    view.set_observed(OrvaneEngine::ComponentRef());
    EXPECT_EQ(native.GetObserved(), nullptr);

    // Without a manager no view is found; a destroyed view raises.
    EXPECT_FALSE(NetworkViewRef::Find(id));
    DestroyObjectHighLevel(&object);
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { view.get_group(); }), "");
}
} // namespace NetworkViewScriptTests
