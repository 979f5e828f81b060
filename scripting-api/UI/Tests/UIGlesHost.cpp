/*
 * Starts and stops a real graphics context around each UI test. The context comes up before the
 * shader is loaded and goes down after the objects and shaders are gone.
 */
#include "scripting-api/UI/Tests/UIGlesHost.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/Material.h"
#include "scripting-api/UI/Tests/UIFonts.h"

#include <gtest/gtest.h>

#include <string>

namespace UITesting
{
void UIGlesTest::SetUp()
{
    UIHostTest::SetUp();
    if (!gpu.Start(kGfxLevelES3, false, kGlesWidth, kGlesHeight))
        GTEST_SKIP() << "no OpenGL ES 3 context on the host";
    // Set only once the context runs. TearDown is also called after a skip in SetUp, and then must
    // not stop a context that never started.
    m_Started = true;
    SetScreen(kGlesWidth, kGlesHeight);
    ContentShadersForTests::InitializeRegistries();
    std::string error;
    Shader* shader = ContentShadersForTests::LoadContentShader("UI-Default", &error);
    ASSERT_NE(shader, nullptr) << error;
    OrvaneEngine::Canvas::GetDefaultCanvasMaterial()->Native()->SetShader(shader);
    m_Font = DejaVuSans(32);
    if (!m_Font)
        GTEST_SKIP() << "DejaVu Sans is not installed";
}

void UIGlesTest::TearDown()
{
    UIHostTest::TearDown();
    if (!m_Started)
        return;
    Shader::ResetForTests();
    gpu.Stop();
}
} // namespace UITesting
