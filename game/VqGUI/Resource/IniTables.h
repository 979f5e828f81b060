// The layouts of the three lookup tables the GUI reads from INI texts, and their lookups over
// a parsed table. No engine is needed here, so the fuzz target reads them as the GUI does.
//   device models:  [Models]      iPhone7,2=iPhone 6
//   legion titles:  [TitleSet<n>] <rank>=<title>
//   emotions:       [Emotion<n>]  Count=<frames>, Frame0=<sprite name>, Frame1=...
#pragma once

#include <optional>
#include <string>
#include <vector>

class IniParser;

namespace VqGUI::Resource
{
constexpr const char* kDeviceModelAsset = "group/gamedata/DeviceModels.ini";
constexpr const char* kTitleAsset = "group/gamedata/SynMemberTitles.ini";
constexpr const char* kEmotionAsset = "group/gamedata/Emotions.ini";
constexpr const char* kModelSection = "Models";
constexpr const char* kTitleSectionPrefix = "TitleSet";
constexpr const char* kEmotionSectionPrefix = "Emotion";
constexpr const char* kEmotionCountKey = "Count";
constexpr const char* kEmotionFrameKeyPrefix = "Frame";
constexpr const char* kEmotionSpritePrefix = "group/icons/emotion/";
// More frames than any emotion plays; a larger count is clamped.
constexpr int kMaxEmotionFrames = 64;

std::optional<std::string> LookUpModelName(const IniParser& table, const std::string& identifier);
std::optional<std::string> LookUpTitle(const IniParser& table, int titleSet, int rank);
// The frame names in order: the count key's value (absent or unreadable: 0, above 64: 64),
// each frame's name; a frame whose name is missing, holds a path separator or ".." is logged
// and left out, so no name reaches outside the emotion folder.
std::vector<std::string> LookUpEmotionFrames(const IniParser& table, int emotion);
bool IsPlainSpriteName(const std::string& name);
} // namespace VqGUI::Resource
