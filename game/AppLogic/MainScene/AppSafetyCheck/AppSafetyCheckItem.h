// One row of the safety check: its title, icon and the state of one check of the passport's
// stored result, a loading mark while it "checks", the background of its place in its group,
// and what a tap opens (an instructions page or the lock dialog).
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <cstdint>
#include <string>

struct MonoImage;
struct MonoClass;

namespace AppLogic::MainScene::AppSafetyCheck
{
class AppSafetyCheckItem : public OrvaneEngine::MonoBehaviour
{
public:
    // Places in a group: the background each one takes.
    enum ListPositionType : int
    {
        Last = 0,
        Middle = 1,
        First = 2,
        Only = 3,
    };

    // Fills the row from the passport's stored result; whether the check passed (false without
    // a record, which leaves the row as it was).
    bool SetData(uint32_t id, const std::string& passport);
    void Show(float delay, bool withLoading, float size);
    void LoadFinish();
    void ChangeBgState(int positionType);
    void OnClicked();
    // The loading wait: one frame, then the mark for delay seconds of frame time.
    void Update();

    uint32_t ItemID() const { return m_Id; }
    int get_ListPositionType() const { return m_Position; }
    void set_ListPositionType(int type) { m_Position = type; }
    bool IsSuggested() const { return m_Suggested; }
    void SetSuggested(bool suggested) { m_Suggested = suggested; }
    bool Passed() const { return m_Passed; }
    bool IsLoading() const { return m_LoadingFrames >= 0; }
    // The background sprite the row shows now, empty before any.
    const std::string& BgName() const { return m_BgName; }

    static std::string IconName(uint32_t id);
    static const char* BgSprite(int positionType);

    static constexpr const char* kIconPart = "Icon";
    static constexpr const char* kTitlePart = "Title";
    static constexpr const char* kStatusPart = "StatusText";
    static constexpr const char* kLoadingPart = "Loading";
    static constexpr const char* kMarkerPart = "Marker";
    static constexpr const char* kBgPart = "Bg";

    static MonoClass* Register(MonoImage* image);

private:
    uint32_t m_Id = 0;
    std::string m_Passport;
    bool m_Suggested = false;
    int m_Position = Middle;
    bool m_Passed = false;
    bool m_KeyPassed = false;
    int m_LoadingFrames = -1; // -1: not loading
    float m_LoadingLeft = 0.0f;
    std::string m_BgName;
};
} // namespace AppLogic::MainScene::AppSafetyCheck
