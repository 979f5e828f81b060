/*
 * SetUp starts the device, describes the shader parameters, uploads the mesh, sets default states
 * and opens the first frame, so a test body begins inside a running frame. A test then calls
 * BindPrograms and Draw and closes the frame with EndFrame; further frames need their own
 * StartFrame. TearDown hands back the mesh while the device still exists, because the base fixture
 * destroys the device in its destructor.
 */
#pragma once
// A started Metal device with a vertex and a fragment program, a one-stream mesh and helpers
// to bind the programs and draw.
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceFixture.h"

#include <cstring>

class MetalDrawFixture : public MetalDeviceFixture
{
protected:
    void SetUp() override
    {
        InitializeBuiltinShaderParamNames();
        // A failed start leaves SetUp here with mesh still null; gtest runs TearDown even then,
        // hence the check there.
        ASSERT_TRUE(Start());
        vertexProgram.reset(MakeProgram(kShaderGpuProgramMetalVS, "vertex V xlatMtlMain(A a [[stage_in]]) {}"));
        fragmentProgram.reset(MakeProgram(kShaderGpuProgramMetalFS, "fragment F xlatMtlMain(V v [[stage_in]]) {}"));
        vertexParams.AddConstantBuffer("VGlobals", 256, 0);
        vertexParams.AddMatrixParam(0, Prismel::kShaderParamFloat, "glstate_matrix_mvp", 4, 4, 0);
        // Offset 64 follows the first matrix: 4 x 4 floats of 4 bytes fill bytes 0 to 63.
        vertexParams.AddMatrixParam(64, Prismel::kShaderParamFloat, "_Object2World", 4, 4, 0);
        vertexParams.MakeReady();
        fragmentParams.AddConstantBuffer("FGlobals", 32, 0);
        fragmentParams.AddVectorParam(0, Prismel::kShaderParamFloat, 4, "_Color", 0);
        fragmentParams.MakeReady();
        VertexChannelsInfo info{};
        info.channels[kShaderChannelVertex] = ChannelInfo{};
        // Three components of 4 bytes give the 12-byte stride that Draw uses by default.
        info.channels[kShaderChannelVertex].dimension = 3;
        declaration = device->GetVertexDeclaration(info);
        channels.Bind(kShaderChannelVertex, 12);
        mesh = device->CreateVertexBuffer();
        // Three vertices at stride 12 read 36 bytes, well inside these 256.
        const std::vector<uint8_t> vertices(256, 0);
        device->UpdateBuffer(mesh, kGfxBufferModeImmutable, kGfxBufferLabelDefault, vertices.size(), vertices.data(),
                             0);
        opaque = device->CreateBlendState(GfxBlendState());
        device->SetBlendState(opaque);
        device->SetDepthState(device->CreateDepthState(GfxDepthState()));
        device->SetRasterState(device->CreateRasterState(GfxRasterState()));
        StartFrame();
    }
    void TearDown() override
    {
        if (mesh)
            device->DeleteBuffer(mesh);
        vertexProgram.reset();
        fragmentProgram.reset();
    }

    // The caller owns the result; the source is passed by length, without its terminator.
    GpuProgramMetal* MakeProgram(int type, const std::string& source)
    {
        return CreateMetalShaderPrismel(type, reinterpret_cast<const uint8_t*>(source.data()), source.size());
    }
    // Binds both programs with no packed values.
    void BindPrograms()
    {
        static const int32_t kEnd[2] = {-1, 0};
        GpuProgram* programs[kShaderTypeCount] = {nullptr, vertexProgram.get(), fragmentProgram.get()};
        const GpuProgramParameters* params[kShaderTypeCount] = {nullptr, &vertexParams, &fragmentParams};
        const uint8_t* buffers[kShaderTypeCount] = {nullptr, reinterpret_cast<const uint8_t*>(kEnd),
                                                    reinterpret_cast<const uint8_t*>(kEnd)};
        device->SetShadersThreadable(programs, params, buffers);
    }
    // All five streams name the same mesh, so streamCount may be 1 to 5 without more buffers. Null
    // assigns selects the fixture's own channels.
    void Draw(uint32_t stride = 12, const ChannelAssigns* assigns = nullptr, int streamCount = 1)
    {
        VertexStreamSource streams[5];
        for (VertexStreamSource& s : streams)
        {
            s.buffer = mesh;
            s.stride = stride;
        }
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangles;
        range.vertexCount = 3;
        device->DrawBuffers(nullptr, streams, streamCount, &range, 1, declaration, assigns ? *assigns : channels);
    }

    std::unique_ptr<GpuProgramMetal> vertexProgram;
    std::unique_ptr<GpuProgramMetal> fragmentProgram;
    GpuProgramParameters vertexParams;
    GpuProgramParameters fragmentParams;
    VertexDeclaration* declaration = nullptr;
    ChannelAssigns channels;
    GfxBuffer* mesh = nullptr;
    const DeviceBlendState* opaque = nullptr;
};
