#pragma once
// The registries a parse touches, fresh for each test, and a quiet log.
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ParserStateStack.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <gtest/gtest.h>

#include <string>

class ShaderParserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prismel::CommonPropertyNames::StaticInitialize();
        keywords::Cleanup();
        keywords::Initialize();
        shadertag::Cleanup();
        shadertag::Initialize();
        ResetGraphicsCapsForTests();
    }
    void TearDown() override { ResetGraphicsCapsForTests(); }

    static bool HasError(const ShaderErrors& errors, const std::string& message, bool warning = false)
    {
        for (const ShaderErrors::ShaderError& e : errors.GetErrors())
        {
            if (e.message == message && e.warning == warning)
                return true;
        }
        return false;
    }
};
