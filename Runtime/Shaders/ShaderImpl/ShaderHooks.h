#pragma once
// What the runtime shader needs from the shader asset, through narrow hooks the asset fills
// when it exists: its stored program blobs, its name for messages, the error shader to draw
// with instead, and the end-of-frame queue of shaders found broken. Unset hooks answer "none".
#include <cstdint>
#include <string>
#include <vector>

class Shader;

namespace Prismel
{
class ShaderState;

struct ShaderHooks
{
    // The compiled blob of the index; false when the asset holds none.
    bool (*getBlobData)(const Shader* shader, int index, std::vector<uint8_t>& out) = nullptr;
    // The asset's name for messages (its object name, else its parsed name).
    std::string (*getName)(const Shader* shader) = nullptr;
    int (*getInstanceID)(const Shader* shader) = nullptr;
    // The render state of the default error shader's first pass; null when there is none.
    ShaderState* (*getErrorShaderState)() = nullptr;
    // A shader whose state became unsupported (true) or that recorded errors (false) while drawing.
    void (*queueForHandling)(const Shader* shader, bool unsupported) = nullptr;
};

ShaderHooks& GetShaderHooks();
// Tests only: every hook unset again.
void ResetShaderHooksForTests();

bool GetShaderBlobData(const Shader* shader, int index, std::vector<uint8_t>& out);
// "<unknown shader>" without a shader.
std::string GetShaderNameForMessages(const Shader* shader);
int GetShaderInstanceID(const Shader* shader);
} // namespace Prismel
