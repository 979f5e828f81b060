#pragma once
// The content builder: stored object files from JSON text. One source describes one output
// file: its name and its objects by local ID, each with a class (by name or ID), an optional
// name, parent (for transforms) and game object (for components), and fields by transfer name.
// References are {"id": N} (this file) or {"file": NAME, "id": N}.
//
//   {"file": "level0", "objects": [
//     {"id": 1, "class": "GameObject", "name": "Main"},
//     {"id": 2, "class": "Transform", "gameObject": 1, "parent": 4,
//      "fields": {"m_LocalPosition": {"x": 1, "y": 0, "z": 0}}}]}
//
// Each object is filled generically: its given fields become a stream described by a type
// tree of just those fields, read with the safe binary read into a default object, which the
// engine's writer then stores whole. The engine's object model and persistent manager must be
// running; references are resolved through the manager's (file, local ID) identities.
//
// A script component's own fields cannot be generated without its script runtime: the object
// declares them in stored order ("scriptFields", ScriptFieldLayout.h), the source may declare
// the structures they use ("types"), and their values sit with the other fields. They are
// stored after the engine's under a script type of the object's own:
//
//     {"id": 6, "class": "MonoBehaviour", "gameObject": 4,
//      "scriptFields": [["m_Interactable", "bool"], ["m_OnClick", "Button/ButtonClickedEvent"]],
//      "fields": {"m_Script": {"file": "sharedassets0.assets", "id": 2}, "m_Interactable": true}}
#include <cstdint>
#include <string>
#include <vector>

class ContentShaderTable;

struct ContentFile
{
    std::string name; // the stored file's name, as other files name it
    std::vector<uint8_t> bytes;
};

// False with the reason in error for malformed JSON, an unknown class or field, or a value
// that does not fit its field.
bool BuildContentFile(const std::string& json, ContentFile& out, std::string& error);
// The same with the build's shader records ({"id": N, "class": "Shader", "shader": FILE}):
// compiled text, program blob and baked dependencies (ShaderRecords.h).
bool BuildContentFile(const std::string& json, ContentFile& out, std::string& error, const ContentShaderTable* shaders);

// The whole text of a file; false when it cannot be read.
bool ReadContentText(const std::string& path, std::string& out);

// A source file with every {"bytesFromFile": NAME} replaced by the bytes of the file NAME, a
// relative path below the source's folder (no "..", not absolute), as a text value: a text
// asset's bytes kept beside its source rather than quoted in it. False with the reason in
// error when the source or a named file cannot be read or a name leaves the folder.
bool ReadContentSource(const std::string& path, std::string& out, std::string& error);
// Moves the bytes of every {"streamedFromFile": NAME} value of a source's text into resource
// and puts the stored reference to them in its place: m_Source is resourceName (the stored
// file's name with ".resource"), which the data folder holds beside the stored file.
bool MoveStreamedResources(std::string& text, const std::string& sourcePath, std::string& resourceName,
                           std::vector<uint8_t>& resource, std::string& error);

// Every "*.json" of the folder, in name order, written under outFolder/Data/<name>, and the
// script assemblies named by the sources' "managed" lists as empty markers under
// outFolder/Data/Managed/. False with the reason in error.
bool BuildContentFolder(const std::string& contentFolder, const std::string& outFolder, std::string& error);

struct ContentFolderOptions
{
    // Sources written into every pack before its own (the engine's built-in resources); a
    // source's file name is written by its last path component.
    std::string builtinFolder;
    // Where shader records find their shader files.
    std::string shaderFolder;
    // gi-precompute's output for the level giLevel: its scene mapping ("mapping.json") goes into
    // that level's source (GIRecords.h), and its GI folder ("GI") is copied to Data/GI/<giLevel>,
    // where the runtime looks for the level's GI files. Empty: no realtime GI.
    std::string giFolder;
    std::string giLevel = "level0";
};
bool BuildContentFolder(const std::string& contentFolder, const std::string& outFolder,
                        const ContentFolderOptions& options, std::string& error);
