#pragma once
// Preset text: a snapshot of a procedural material's input values in the tools' preset form,
// read with plain substring searches.
#include <string>
#include <vector>

class ProceduralMaterial;

// The values of attribute key in line (see the preset format); the number found.
int ProceduralPreset_parseValues(std::vector<std::string>& out, const std::string& key, const std::string& line);
std::string WriteProceduralPreset(const ProceduralMaterial& material);
// False for text that is not a version-1.0 preset; otherwise applies what it can and rebuilds.
bool ApplyProceduralPreset(ProceduralMaterial& material, const std::string& text);
