/*
 * Collects digits on a keypad and hands them to one callback. Showing the pad installs the
 * callback and an optional countdown; each key press then adds to or removes from a digit buffer,
 * whose length is mirrored by a row of indicators. OK, return and the countdown's end all pass
 * through Answer, which gives up the callback before calling it, so one showing answers at most
 * once. A showing number, raised at Init and at each answer, tells a current countdown from an
 * outdated one.
 */
#include "game/GameLogic/Login/GuiSecretTokenWnd.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/Global/LogModule.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "game/VqGUI/GUICtrl/CtrlShowCountDown.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/UIStoredFields.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <algorithm>

namespace GameLogic::Login
{
using AppLogic::EnumSubDlgAppCommon;
using VqGUI::GUICtrl::LivePart;
using VqGUI::GUICtrl::SetShown;

void GuiSecretTokenWnd::ShowDlg(SecretTokenCallBack callback, bool withCountDown, int seconds)
{
    AppLogic::AppMainScene::ShowAppCommonDlg(EnumSubDlgAppCommon::SecretToken, nullptr,
                                             EnumSubDlgAppCommon::CloseToMain, false);
    auto* pad =
        dynamic_cast<GuiSecretTokenWnd*>(AppLogic::AppMainScene::GetAppCommonDlg(EnumSubDlgAppCommon::SecretToken));
    if (pad == nullptr)
        return;
    // Set only after the show call: Init clears the callback and retires the countdown, so values
    // set before an Init would be lost.
    pad->SetCallBack(std::move(callback));
    pad->SetCountDown(withCountDown, seconds);
}

void GuiSecretTokenWnd::SetParts(std::vector<OrvaneEngine::RectTransformRef> indicators,
                                 OrvaneEngine::UI::InputField* input, VqGUI::GUICtrl::CtrlShowCountDown* countDown,
                                 OrvaneEngine::UI::Text* label)
{
    m_Indicators.clear();
    for (const OrvaneEngine::RectTransformRef& indicator : indicators)
        m_Indicators.push_back(OrvaneEngine::UI::StoreRect(indicator));
    // The managed array mirrors the vector, and Awake can rebuild the vector from it.
    m_StoredIndicators = VqGUI::GUICtrl::StoreParts(OrvaneEngine::EngineClass("RectTransform"), m_Indicators);
    m_Input = ScriptRef<MonoObject>(input);
    m_CountDown = ScriptRef<MonoObject>(countDown);
    m_Label = ScriptRef<MonoObject>(label);
}

void GuiSecretTokenWnd::Awake()
{
    // Filled only when empty, so indicators already given through SetParts are kept.
    if (m_Indicators.empty())
        m_Indicators = VqGUI::GUICtrl::PartsOf(m_StoredIndicators);
}

void GuiSecretTokenWnd::Init(const CppMsg::CppMsgStrInfo*, bool)
{
    RetireCountDown();
    m_CallBack = nullptr;
    if (auto* input = LivePart<OrvaneEngine::UI::InputField>(m_Input))
        input->set_text("");
    ResetUI();
}

// Starts the countdown only when it is wanted, has a positive length and its part is alive;
// otherwise the label shows the end text and no timed answer comes.
void GuiSecretTokenWnd::SetCountDown(bool on, int seconds)
{
    auto* countDown = LivePart<VqGUI::GUICtrl::CtrlShowCountDown>(m_CountDown);
    if (on && seconds > 0 && countDown != nullptr)
    {
        // By instance ID: a held reference would make the pad and its countdown keep each other.
        const int self = OrvaneEngine::ObjectRef<GuiSecretTokenWnd>(this).GetInstanceID();
        // If Init raised the number to 1, the lambda keeps 1; pressing OK makes it 2, and a late
        // end compares 2 with 1 and does nothing.
        const uint32_t showing = m_Showing;
        // Only the countdown of this showing ends it: an answer or a new showing retires it.
        countDown->StartCountdown(kCountDownText, kCountDownEndText, seconds,
                                  [self, showing]()
                                  {
                                      ::Object* native = ::Object::IDToPointer(self);
                                      auto* pad =
                                          native != nullptr
                                              ? dynamic_cast<GuiSecretTokenWnd*>(Scripting::ScriptingWrapperFor(native))
                                              : nullptr;
                                      if (pad != nullptr && pad->m_Showing == showing)
                                          pad->DelCountDownFinish();
                                  });
        return;
    }
    if (auto* label = LivePart<OrvaneEngine::UI::Text>(m_Label))
        label->set_text(ZQ::GET_STR(kCountDownEndText));
}

void GuiSecretTokenWnd::OnNumberPress(int32_t digit)
{
    if (digit < 0 || digit > 9)
    {
        // The key, not its value: what was pressed stays out of the log.
        LogModule::Warn("GuiSecretTokenWnd: a key that is no digit was ignored");
        return;
    }
    // The indicator count is the capacity: with four indicators a fifth press is ignored, and with
    // none no digit is accepted.
    if (m_Digits.size() >= m_Indicators.size())
        return;
    m_Digits.push_back(static_cast<char>('0' + digit));
    // The digit is already stored, so the new size minus one is its indicator: the first digit
    // shows indicator 0.
    SetShown(m_Indicators[m_Digits.size() - 1], true);
}

void GuiSecretTokenWnd::OnDelPress()
{
    if (m_Digits.empty())
        return;
    // SetParts can replace the indicators while digits are held, so the index is checked before
    // use.
    if (m_Digits.size() <= m_Indicators.size())
        SetShown(m_Indicators[m_Digits.size() - 1], false);
    m_Digits.back() = '\0';
    m_Digits.pop_back();
}

void GuiSecretTokenWnd::WipeDigits()
{
    // Overwritten first because clear() resets the length and need not erase every character in
    // the buffer.
    std::fill(m_Digits.begin(), m_Digits.end(), '\0');
    m_Digits.clear();
}

void GuiSecretTokenWnd::ResetUI()
{
    WipeDigits();
    for (const ScriptRef<MonoObject>& indicator : m_Indicators)
        SetShown(indicator, false);
}

// One digit is enough to pass; the indicators need not all be filled.
int GuiSecretTokenWnd::CheckSecretToken() const
{
    return m_Digits.empty() ? kNoDigitText : 0;
}

// With two digits entered on four indicators this gives "1100".
std::string GuiSecretTokenWnd::ShownIndicators() const
{
    std::string shown;
    for (const ScriptRef<MonoObject>& indicator : m_Indicators)
        shown += VqGUI::GUICtrl::IsShown(indicator) ? '1' : '0';
    return shown;
}

void GuiSecretTokenWnd::RetireCountDown()
{
    // Raised before the stop, and even when no countdown runs, so an end callback that still fires
    // finds its number outdated.
    ++m_Showing;
    auto* countDown = LivePart<VqGUI::GUICtrl::CtrlShowCountDown>(m_CountDown);
    if (countDown != nullptr && countDown->get_IsCountdowning())
        countDown->StopCountdown();
}

void GuiSecretTokenWnd::Answer(bool withDigits)
{
    // Retired before the callback runs, so a countdown started by showing the pad again from there
    // is not stopped here.
    RetireCountDown();
    // Taken first: the callback may show the pad again, which sets a new one.
    SecretTokenCallBack callback = std::move(m_CallBack);
    m_CallBack = nullptr;
    // A copy, because an Init during the callback would wipe m_Digits while the callback still
    // reads its argument.
    std::string token = withDigits ? m_Digits : std::string();
    if (callback)
        callback(token);
    std::fill(token.begin(), token.end(), '\0');
    ResetUI();
}

void GuiSecretTokenWnd::BtnSecretTokenOkClick()
{
    // With no digit entered the pad stays open, and its callback and countdown remain in force.
    if (const int text = CheckSecretToken(); text != 0)
    {
        ZQ::ShowOk(text);
        return;
    }
    Answer(true);
    Leave();
    OrvaneEngine::MonoBehaviourRef(this).get_gameObject().SetActive(false);
}

void GuiSecretTokenWnd::BtnReturnClick()
{
    Answer(false);
    GUIBaseWindow::BtnReturnClick();
}

void GuiSecretTokenWnd::DelCountDownFinish()
{
    Answer(false);
    // The qualified call skips this class's override, which would run Answer a second time and
    // could use up a callback set meanwhile.
    GUIBaseWindow::BtnReturnClick();
}

MonoClass* GuiSecretTokenWnd::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, "GameLogic.Login", "GuiSecretTokenWnd");
    builder.Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GuiSecretTokenWnd>()
        .Method<&GuiSecretTokenWnd::Awake>("Awake")
        .Method<&GuiSecretTokenWnd::OnNumberPress>("OnNumberPress")
        .Method<&GuiSecretTokenWnd::OnDelPress>("OnDelPress")
        .Method<&GuiSecretTokenWnd::BtnSecretTokenOkClick>("BtnSecretTokenOkClick")
        .Method<&GuiSecretTokenWnd::BtnReturnClick>("BtnReturnClick");
    // The managed field is bound to the stored array, not to the C++ vector of the same name.
    builder.AddField({"m_Indicators",
                      MONO_TYPE_SZARRAY,
                      OrvaneEngine::EngineClass("RectTransform"),
                      ORVANE_SCRIPT_FIELD_OFFSET(GuiSecretTokenWnd, m_StoredIndicators),
                      FIELD_ATTRIBUTE_PUBLIC,
                      {},
                      nullptr,
                      1});
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Class("m_Input", mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::UI::InputField)),
                 ORVANE_SCRIPT_FIELD_OFFSET(GuiSecretTokenWnd, m_Input));
    fields.Class("m_CountDown", mono_orvane_class_for_cpp_type(typeid(VqGUI::GUICtrl::CtrlShowCountDown)),
                 ORVANE_SCRIPT_FIELD_OFFSET(GuiSecretTokenWnd, m_CountDown));
    fields.Class("m_Label", mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::UI::Text)),
                 ORVANE_SCRIPT_FIELD_OFFSET(GuiSecretTokenWnd, m_Label));
    return builder;
}
} // namespace GameLogic::Login
