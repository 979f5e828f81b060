#include "Runtime/Export/iOS/OnDemandResources.h"

#include <gtest/gtest.h>

TEST(OnDemandResourcesRequest, IsDoneAtOnceWithTheShellsAnswers)
{
    OnDemandResourcesRequest* request = new OnDemandResourcesRequest({"level1", "level1", "music"});
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->GetError(), "");
    EXPECT_EQ(request->GetProgress(), 1.0f);
    request->SetLoadingPriority(1.0f);
    EXPECT_EQ(request->GetLoadingPriority(), 0.5f);
    EXPECT_EQ(request->GetResourcePath("Sounds/intro.ogg"), "Sounds/intro.ogg");
    // AsyncOperation's defaults stand.
    EXPECT_EQ(request->GetPriority(), 0);
    EXPECT_TRUE(request->GetAllowSceneActivation());
    request->Release();
}

TEST(OnDemandResourcesRequest, CompletionKeepsTheErrorText)
{
    OnDemandResourcesRequest request({});
    OnDemandResourcesRequest::OnDemandResourcesRequestOnComplete(&request, "no such tag");
    EXPECT_TRUE(request.IsDone());
    EXPECT_EQ(request.GetError(), "no such tag");
}
