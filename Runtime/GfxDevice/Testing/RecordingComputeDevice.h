/*
 * Stands in for a compute backend: calls become text lines in one list, in order of arrival, and
 * the answers come from public fields that a test sets beforehand. No shader runs and no buffer
 * contents are kept, so a test can judge what was asked but not what was computed. The graphics
 * device at the end hands out whatever compute device its pointer holds.
 */
#pragma once
// Test fakes: a compute device that writes each call it is asked for into a list (programs
// are counted handles, constant buffers get IDs from 100), and a recording graphics device
// that answers it as its compute device.
#include "Runtime/GfxDevice/GfxComputeDevice.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Shaders/ComputeShader.h"

#include <memory>
#include <string>
#include <vector>

class RecordingComputeDevice : public GfxComputeDevice
{
public:
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) override
    {
        // The code bytes go into the line as text, so a short readable string works well as
        // program code in a test. The line is written before the refusal, so refused attempts show
        // too.
        calls.push_back("CreateComputeProgram " + std::string(reinterpret_cast<const char*>(code), size));
        if (refusePrograms)
            return ComputeProgramHandle();
        // The handle is the address of a heap integer, which stays put when the vector grows. The
        // integer holds the count before it was added: 0 for the first program, 1 for the second.
        programs.push_back(std::make_unique<int>(static_cast<int>(programs.size())));
        return ComputeProgramHandle{programs.back().get()};
    }
    void DestroyComputeProgram(ComputeProgramHandle& program) override
    {
        calls.push_back("DestroyComputeProgram");
        // Only the caller's handle is reset. The integer stays in the list, so later programs keep
        // getting new numbers and addresses.
        program = ComputeProgramHandle();
    }
    void ResolveComputeProgramResources(ComputeProgramHandle, ComputeShaderKernel&, std::vector<ComputeShaderCB>&,
                                        std::vector<ComputeShaderParam>& uniforms, bool) override
    {
        // Replaces the caller's list instead of adding to it, so an empty `loose` leaves no
        // uniforms. This call writes no line.
        uniforms = loose;
    }
    void SetComputeUniform(ComputeProgramHandle, const ComputeShaderParam& param, size_t byteSize, const void*) override
    {
        calls.push_back("SetComputeUniform " + std::string(param.name.GetName()) + " " + std::to_string(byteSize));
    }
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* handles) override
    {
        std::string call = "CreateComputeConstantBuffers";
        for (int i = 0; i < count; ++i)
        {
            // Numbering starts again at 100 on each call. Sizes 16 and 64 give the IDs 100 and 101
            // and the line "CreateComputeConstantBuffers 16 64".
            handles[i] = ComputeBufferID(100 + i);
            call += " " + std::to_string(sizes[i]);
        }
        calls.push_back(call);
    }
    void DestroyComputeConstantBuffers(int count, ComputeBufferID*) override
    {
        calls.push_back("DestroyComputeConstantBuffers " + std::to_string(count));
    }
    void UpdateComputeConstantBuffers(int count, const ComputeBufferID*, uint32_t dirtyMask, const uint8_t*,
                                      const uint32_t*, const uint32_t*, const int*) override
    {
        calls.push_back("UpdateComputeConstantBuffers " + std::to_string(count) + " dirty " +
                        std::to_string(dirtyMask));
    }
    void UpdateComputeResources(int textureCount, const TextureID* textures, const int*, const uint32_t*,
                                int bufferCount, const ComputeBufferID* buffers, const int*,
                                const ComputeBufferCounter*, int targetCount, const ComputeBufferID* targetBuffers,
                                const TextureID* targetTextures, const uint32_t* targetBindPoints,
                                const ComputeBufferCounter*) override
    {
        // Texture 7, buffer 100 and a write target with buffer 0 and texture 9 give
        // "UpdateComputeResources t7 b100 w0/9T"; the last letter is B when the bind point lacks
        // the texture bit.
        std::string call = "UpdateComputeResources";
        for (int i = 0; i < textureCount; ++i)
            call += " t" + std::to_string(textures[i].m_ID);
        for (int i = 0; i < bufferCount; ++i)
            call += " b" + std::to_string(buffers[i].m_ID);
        for (int i = 0; i < targetCount; ++i)
            call += " w" + std::to_string(targetBuffers[i].m_ID) + "/" + std::to_string(targetTextures[i].m_ID) +
                    ((targetBindPoints[i] & kComputeWriteTargetIsTexture) ? "T" : "B");
        calls.push_back(call);
    }
    void DispatchComputeProgram(ComputeProgramHandle, int x, int y, int z) override
    {
        calls.push_back("Dispatch " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
    }
    void CreateComputeBuffer(ComputeBufferID, uint32_t count, uint32_t stride, uint32_t) override
    {
        calls.push_back("CreateComputeBuffer " + std::to_string(count) + "x" + std::to_string(stride));
    }
    void DestroyComputeBuffer(ComputeBufferID) override { calls.push_back("DestroyComputeBuffer"); }
    void SetComputeBufferData(ComputeBufferID, const void*, size_t size) override
    {
        calls.push_back("SetComputeBufferData " + std::to_string(size));
    }
    bool GetComputeBufferData(ComputeBufferID, void*, size_t size) override
    {
        calls.push_back("GetComputeBufferData " + std::to_string(size));
        // Reports success but leaves the destination as it was, so its contents stay whatever the
        // caller put there.
        return true;
    }
    void CopyComputeBufferCount(ComputeBufferID, ComputeBufferID, uint32_t offset) override
    {
        calls.push_back("CopyComputeBufferCount " + std::to_string(offset));
    }

    std::vector<std::string> calls;
    std::vector<ComputeShaderParam> loose;
    std::vector<std::unique_ptr<int>> programs;
    // While set, CreateComputeProgram returns an empty handle, for tests of the failure path.
    bool refusePrograms = false;
};

class ComputeRecordingDevice : public RecordingGfxDevice
{
public:
    GfxComputeDevice* GetComputeDevice() override { return compute; }
    // Borrowed, not owned: the test keeps it alive while this device may hand it out. Null means
    // no compute device.
    GfxComputeDevice* compute = nullptr;
};
