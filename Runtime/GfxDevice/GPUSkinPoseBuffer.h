#pragma once
// The bone matrices of one skinned renderer, held by the device for skinning on the GPU.
// Each device that can skin makes its own kind; the renderer only asks for the bone count.
class GPUSkinPoseBuffer
{
public:
    virtual int GetBoneCount() const = 0;
    virtual ~GPUSkinPoseBuffer() = default;
};
