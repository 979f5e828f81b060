/*
 * Checks the request with the shell's device host, with no host, and by calling its completion
 * directly. The host is shared by the whole process, so the first test takes it away again at its
 * end; the second depends on finding none.
 */
#include "Classes/ShellHosts.h"
#include "Runtime/Export/iOS/OnDemandResources.h"
#include "Runtime/Misc/DeviceHost.h"

#include <gtest/gtest.h>

namespace OnDemandResourcesTests
{
TEST(OnDemandResourcesRequest, IsDoneAtOnceWithTheShellsAnswers)
{
    SetDeviceHost(&GetShellDeviceHost());
    OnDemandResourcesRequest* request = new OnDemandResourcesRequest({"level1", "level1", "music"});
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->GetError(), "");
    EXPECT_EQ(request->GetProgress(), 1.0f);
    request->SetLoadingPriority(1.0f);
    // The shell does not keep the value: 0.5 is read back although 1.0 was set.
    EXPECT_EQ(request->GetLoadingPriority(), 0.5f);
    EXPECT_EQ(request->GetResourcePath("Sounds/intro.ogg"), "Sounds/intro.ogg");
    // AsyncOperation's defaults stand.
    EXPECT_EQ(request->GetPriority(), 0);
    EXPECT_TRUE(request->GetAllowSceneActivation());
    request->Release();
    SetDeviceHost(nullptr);
}

// Without the application's host a request ends at once with an error, so a script waiting on
// it goes on.
TEST(OnDemandResourcesRequest, WithoutAHostFailsAtOnce)
{
    OnDemandResourcesRequest request({"level1"});
    EXPECT_TRUE(request.IsDone());
    EXPECT_NE(request.GetError(), "");
    // Done and progress are separate answers: a failed request is done with its progress still at
    // 0.
    EXPECT_EQ(request.GetProgress(), 0.0f);
    EXPECT_EQ(request.GetResourcePath("Sounds/intro.ogg"), "");
}

TEST(OnDemandResourcesRequest, CompletionKeepsTheErrorText)
{
    OnDemandResourcesRequest request({});
    // The direct call replaces whatever error the constructor left.
    OnDemandResourcesRequest::OnDemandResourcesRequestOnComplete(&request, "no such tag");
    EXPECT_TRUE(request.IsDone());
    EXPECT_EQ(request.GetError(), "no such tag");
}
} // namespace OnDemandResourcesTests
