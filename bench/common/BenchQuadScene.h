// A GLES benchmark's scene of quads drawn with one material: the device, the shader made from the
// benchmark's text with its material, the buffers the quads share and the quads, released in
// reverse while the device still lives. A benchmark's scene derives from it and adds its own.
#pragma once

#include "bench/common/BenchQuad.h"
#include "bench/common/BenchShaders.h"
#include "bench/common/GlesBenchDevice.h"

#include <memory>
#include <string>
#include <vector>

struct BenchQuadScene : GlesBenchDevice
{
    Shader* shader = nullptr;
    Orvane::Material* material = nullptr;
    BenchQuadMesh mesh;
    std::vector<std::unique_ptr<BenchQuad>> quads;

    // A 64 x 64 device, the shader of `text` with its material, and the shared buffers of the
    // corners (x, y, z each); false when the device or the shader cannot be made.
    bool OpenQuadScene(const char* name, const std::string& text, const float (&corners)[12])
    {
        StartBenchShaderRuntime();
        if (!OpenGlesDevice(64, 64))
            return false;
        shader = CompileBenchShader(name, text.c_str());
        if (shader == nullptr)
            return false;
        material = Orvane::Material::CreateMaterial(*shader, 0);
        mesh.Create(*device, corners);
        return material != nullptr;
    }
    // A new quad of the material on the shared buffers; the scene places it.
    BenchQuad& AddQuad()
    {
        BenchQuad& quad = *quads.emplace_back(std::make_unique<BenchQuad>());
        quad.material = material;
        mesh.Aim(quad);
        return quad;
    }

    BenchQuadScene() = default;
    ~BenchQuadScene()
    {
        quads.clear();
        if (device)
            mesh.Delete(*device);
        if (material)
            DestroySingleObject(material);
        if (shader)
            DestroySingleObject(shader);
    }
};
