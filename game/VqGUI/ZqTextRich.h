// The chat line widget: a TextRich whose rewrite also replaces emotion tokens ("#07") by a
// two-character placeholder and lays pooled, animated emotion images over the placeholders a
// few frames later, once the engine has laid the new text out. It keeps the link records the
// chat code attaches to a message; a link's name in the markup is the index of its record.
#pragma once
#include "game/GameLogic/ChatHistory.h"
#include "game/VqGUI/TextRich.h"

#include <string>
#include <vector>

namespace VqGUI
{
using TextLinkIndexInfo = GameLogic::SpecialTextIndexInfo;

struct TextEmotionIndexInfo
{
};

class ZqTextRich : public TextRich
{
public:
    static constexpr int kEmotionLayoutFrames = 2;
    static constexpr float kEmotionSize = 32.0f;

    std::string GetOutputText() override;
    void EmotionAni(OrvaneEngine::UI::Image* image, const std::string& name) override;
    // Arms the emotion layout: hide the old images next frame, place the new ones on the third.
    bool AddEmotionImg();
    void ClearTextInfos();
    void Update();

    std::vector<TextLinkIndexInfo>& LinkInfos() { return m_LinkInfos; }
    std::vector<TextEmotionIndexInfo>& EmotionInfos() { return m_EmotionInfos; }
    std::vector<TextEmotionIndexInfo2>& EmotionInfos2() { return m_EmotionInfos2; }
    const std::vector<OrvaneEngine::ObjectRef<OrvaneEngine::UI::Image>>& Images() { return ImagePool(); }

    bool EmotionEnabled = false;
    OrvaneEngine::Vector2 EmotionPivot = OrvaneEngine::Vector2(0.5f, 0.0f);
    bool HideImagesPending = false;
    bool EmotionLayoutPending = false;
    int EmotionLayoutDelay = 0;

    static MonoClass* Register(MonoImage* image);

private:
    std::vector<TextLinkIndexInfo> m_LinkInfos;
    std::vector<TextEmotionIndexInfo> m_EmotionInfos;
    std::vector<TextEmotionIndexInfo2> m_EmotionInfos2;
};
} // namespace VqGUI
