/*
 * Gives parser tests a known starting state and two helpers on top of it: one turns text into an
 * owned parsed shader, the other looks through the collected messages. SetUp rebuilds the name,
 * keyword and tag registries before the test body runs, and Parse reports into m_Errors, which
 * starts empty because gtest builds a new fixture object for each test.
 */
#pragma once
// The registries a parse touches, fresh for each test, and a quiet log.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ParserStateStack.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class ShaderParserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prismel::CommonPropertyNames::StaticInitialize();
        // Cleanup comes first because the registry outlives a test and may still hold keywords an
        // earlier one registered.
        keywords::Cleanup();
        keywords::Initialize();
        shadertag::Cleanup();
        shadertag::Initialize();
        ResetGraphicsCapsForTests();
    }
    void TearDown() override { ResetGraphicsCapsForTests(); }

    // On a device that keeps every sub-program unless a test picks another.
    std::unique_ptr<Prismel::ParserShader> Parse(const std::string& text, int renderer = kGfxRendererMetal)
    {
        return std::unique_ptr<Prismel::ParserShader>(
            Prismel::PreParseShader(text.data(), text.size(), renderer, m_Errors));
    }

    // Matches the whole message text and the warning flag, so an error never satisfies a search
    // for a warning.
    static bool HasError(const ShaderErrors& errors, const std::string& message, bool warning = false)
    {
        for (const ShaderErrors::ShaderError& e : errors.GetErrors())
        {
            if (e.message == message && e.warning == warning)
                return true;
        }
        return false;
    }

    ShaderErrors m_Errors;
};
