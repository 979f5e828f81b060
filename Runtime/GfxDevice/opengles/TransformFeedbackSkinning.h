#pragma once
// Skinning on the GPU by transform feedback: a generated vertex shader moves each vertex by
// its weighted bone matrices with rasterisation off, and the moved positions, normals and
// tangents are captured into the destination vertex buffer, which ordinary draws then read.
// The bones reach the shader as plain uniforms, a uniform buffer or a small float texture,
// chosen per pose buffer from its bone count and the driver's limits. Requests wait in a queue
// until the frame's last one and then run grouped by program.
#include "Runtime/GfxDevice/GPUSkinPoseBuffer.h"

#include <cstdint>
#include <memory>

class GfxBuffer;
class Matrix4x4f;
struct VertexStreamSource;

// Where a pose buffer keeps its bones for the skinning shader.
class TFBoneMethod
{
public:
    enum Kind : uint32_t
    {
        kUniform = 0,
        kUniformBuffer = 1,
        kTexture = 2,
    };

    explicit TFBoneMethod(Kind kind) : m_Kind(kind) {}
    virtual ~TFBoneMethod() = default;
    TFBoneMethod(const TFBoneMethod&) = delete;
    TFBoneMethod& operator=(const TFBoneMethod&) = delete;

    // Room for `floatCount` floats (12 per bone); null when there is nowhere to write.
    virtual float* MapBoneBuffer(int floatCount) = 0;
    virtual void UnmapBoneBuffer() = 0;
    // `location`: the uniform location of "bones", or the block index of "MtxBlock".
    virtual void BindForRendering(int location) = 0;
    virtual void DoneRendering() = 0;
    virtual bool IsBoneCountSupported(int boneCount) const = 0;
    Kind GetKind() const { return m_Kind; }

private:
    Kind m_Kind;
};

class TransformFeedbackSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    // Always a multiple of 8, so similar skeletons share shaders.
    int GetBoneCount() const override { return m_BoneCount; }
    // Writes the first three rows of each matrix (the fourth is taken as 0, 0, 0, 1).
    void Update(const Matrix4x4f* matrices, int count);
    TFBoneMethod* GetMethod() const { return m_Method.get(); }

private:
    int m_BoneCount = 0;
    std::unique_ptr<TFBoneMethod> m_Method;
};

namespace TransformFeedbackSkinning
{
// Engine vertex channels the skinning reads and writes.
enum ChannelBits : uint32_t
{
    kChannelPosition = 1u << 0,
    kChannelNormal = 1u << 1,
    kChannelTangent = 1u << 7,
};

uint64_t ShaderKey(uint32_t channelMask, int bonesPerVertex, TFBoneMethod::Kind kind, int boneCount);
// Queues the request (dropped when its shader cannot be built) and, with `last`, runs the
// queue. Bones per vertex: 1, 2 or 4.
void SkinMesh(const VertexStreamSource& source, GfxBuffer* skin, TransformFeedbackSkinPoseBuffer* poseBuffer,
              GfxBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask, bool last);
// Queued requests that use the pose buffer or the buffer are dropped (they are going away).
void CancelRequestsUsing(const GPUSkinPoseBuffer* poseBuffer);
void CancelRequestsUsing(const GfxBuffer* buffer);
// Deletes every program, its vertex shader and the shared fragment shader.
void CleanupTransformFeedbackShaders();
size_t GetShaderCountForTests();
size_t GetQueuedCountForTests();
} // namespace TransformFeedbackSkinning
