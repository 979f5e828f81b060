#include "game/AppLogic/MainScene/Novel/GuiMsgBoxNovelNetSetting.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/DialogPrefab.h"
#include "game/AppLogic/Novel/NovelSetting.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/Toggle.h"
#include "scripting-api/UI/WidgetSupport.h"

namespace AppLogic::MainScene::Novel
{
using VqGUI::CommonDlg::EnumCommonDlgResult;

namespace
{
// Cleared when the box is destroyed or its script object freed, so it never names a box that is
// gone.
GuiMsgBoxNovelNetSetting*& TheBox()
{
    static GuiMsgBoxNovelNetSetting* box = nullptr;
    return box;
}
} // namespace

GuiMsgBoxNovelNetSetting* GuiMsgBoxNovelNetSetting::Instance()
{
    GuiMsgBoxNovelNetSetting* box = TheBox();
    return box != nullptr && OrvaneEngine::UI::AliveScript(box) ? box : nullptr;
}

GuiMsgBoxNovelNetSetting* GuiMsgBoxNovelNetSetting::AddDlg()
{
    const OrvaneEngine::GameObjectRef root = OrvaneEngine::GameObjectRef::Find(AppMainScene::kAppCommonDlgRootName);
    if (!root)
    {
        LogModule::Warn("GuiMsgBoxNovelNetSetting: no {0} to show the box under", AppMainScene::kAppCommonDlgRootName);
        return nullptr;
    }
    const OrvaneEngine::GameObjectRef box =
        InstantiateDialogPrefab(kPrefabPath, OrvaneEngine::TransformRef(root.get_transform()), "GuiMsgBoxNovelNetSetting");
    if (!box)
        return nullptr;
    box.SetActive(true);
    auto* made = box.GetComponent<GuiMsgBoxNovelNetSetting>().GetWrapper();
    if (made == nullptr)
    {
        LogModule::Warn("GuiMsgBoxNovelNetSetting: the prefab {0} holds no box", kPrefabPath);
        OrvaneEngine::ObjectRefBase::Destroy(box);
        return nullptr;
    }
    TheBox() = made;
    return made;
}

void GuiMsgBoxNovelNetSetting::Show(VqGUI::CommonDlg::CommonDlgCallBack callback)
{
    GuiMsgBoxNovelNetSetting* box = Instance();
    if (box == nullptr)
        box = AddDlg();
    if (box == nullptr)
    {
        if (callback)
            callback(EnumCommonDlgResult::Cancel);
        return;
    }
    box->ShowInner(std::move(callback));
}

GuiMsgBoxNovelNetSetting::~GuiMsgBoxNovelNetSetting()
{
    if (TheBox() == this)
        TheBox() = nullptr;
}

void GuiMsgBoxNovelNetSetting::OnDestroy()
{
    if (TheBox() == this)
        TheBox() = nullptr;
}

void GuiMsgBoxNovelNetSetting::ShowInner(VqGUI::CommonDlg::CommonDlgCallBack callback)
{
    OrvaneEngine::BehaviourRef(this).get_gameObject().SetActive(true);
    m_Callback = std::move(callback);
    if (auto* toggle = ScreenParts(this).Get<OrvaneEngine::UI::Toggle>(kTogglePart))
        toggle->set_isOn(!Singleton<AppLogic::Novel::NovelSettingMgr>::Get()->get_DownLoadWifiOnly());
}

void GuiMsgBoxNovelNetSetting::Answer(EnumCommonDlgResult result)
{
    VqGUI::CommonDlg::CommonDlgCallBack callback = std::move(m_Callback);
    m_Callback = nullptr;
    if (callback)
        callback(result);
}

void GuiMsgBoxNovelNetSetting::OnBtnOkClick()
{
    Close();
    Answer(EnumCommonDlgResult::Ok);
    const auto* toggle = ScreenParts(this).Get<OrvaneEngine::UI::Toggle>(kTogglePart);
    if (toggle == nullptr || !toggle->get_isOn())
        return;
    AppLogic::Novel::NovelSettingMgr& settings = *Singleton<AppLogic::Novel::NovelSettingMgr>::Get();
    settings.set_DownLoadWifiOnly(false);
    settings.SaveToFile();
    MessageHelper::Broadcast<AppLogic::Novel::SettingType>(MessageName::NovelSettingChanged,
                                                           AppLogic::Novel::SettingType::DownloadMode);
}

void GuiMsgBoxNovelNetSetting::OnBtnCancelClick()
{
    Close();
    Answer(EnumCommonDlgResult::Cancel);
}

void GuiMsgBoxNovelNetSetting::Close()
{
    OrvaneEngine::BehaviourRef(this).get_gameObject().SetActive(false);
}

MonoClass* GuiMsgBoxNovelNetSetting::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.Novel", "GuiMsgBoxNovelNetSetting")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GuiMsgBoxNovelNetSetting>()
        .Method<&GuiMsgBoxNovelNetSetting::OnDestroy>("OnDestroy")
        .Method<&GuiMsgBoxNovelNetSetting::OnBtnOkClick>("OnBtnOkClick")
        .Method<&GuiMsgBoxNovelNetSetting::OnBtnCancelClick>("OnBtnCancelClick");
}
} // namespace AppLogic::MainScene::Novel
