// The QR-code login dialog (main-scene dialog 8): the player picks one of the bound passports in
// a horizontal strip and aims the back camera at the QR code the PC client shows. Every camera
// frame is copied into the preview; the part under the on-screen scan frame is cut out and
// decoded at most twice a second, and a decoded text is sent with the passport's name to the
// native library, whose answer opens the confirmation dialog or tells what went wrong.
//
// The scanned text is a login credential: it is never logged, and decode failures log their
// code only.
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/MainScene/QRCodeLogin/QrScanFrame.h"
#include "scripting-api/Color.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Quaternion.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgPassportInfo;
}
} // namespace CppMsg

namespace OrvaneEngine
{
class Texture2D;
namespace UI
{
class RawImage;
class ScrollRect;
class Image;
class LayoutElement;
} // namespace UI
} // namespace OrvaneEngine

namespace AppLogic::MainScene::QRCodeLogin
{
class GuiQrPassportItem;
class QrCameraFeed;
class QrCameraSource;
} // namespace AppLogic::MainScene::QRCodeLogin

class GuiQRCodeLoginDlg : public GUIBaseWindow
{
public:
    static constexpr const char* kObjectName = "GuiQRCodeLoginDlg";
    static constexpr const char* kCameraTimeoutKey = "QrCameraTimeout";
    static constexpr const char* kSwipeTipKey = "QrLoginSwipeTip";
    static constexpr float kDefaultCameraTimeout = 60.0f;
    static constexpr float kScanInterval = 0.5f;
    static constexpr float kWarmUpInterval = 0.5f;
    static constexpr int kMaxCameraWidth = 640;
    static constexpr int kMaxCameraHeight = 960;
    static constexpr int kFrameRate = 30;
    static constexpr int kLoginCtrl = 1100;
    static constexpr int kLoginEventType = 7;
    static constexpr int16_t kLoginAnswerId = 116;
    static constexpr int16_t kKickBindId = 7;
    static constexpr float kSlideSpeed = 800.0f;
    static constexpr float kSweepSeconds = 4.0f;
    static constexpr float kFadeSeconds = 1.0f;
    // Camera status answers.
    static constexpr int kCameraNotAsked = 0;
    static constexpr int kCameraRestricted = 1;
    static constexpr int kCameraDenied = 2;
    static constexpr int kCameraAuthorised = 3;

    // The parts' names in the prefab.
    static constexpr const char* kCameraAreaPart = "CameraArea";
    static constexpr const char* kScanFramePart = "ScanFrame";
    static constexpr const char* kPreviewPart = "Preview";
    static constexpr const char* kCutOutPart = "CutOut";
    static constexpr const char* kPreviewHolderPart = "PreviewHolder";
    static constexpr const char* kPreviewBorderPart = "PreviewBorder";
    static constexpr const char* kScanLinePart = "ScanLine";
    static constexpr const char* kStripViewportPart = "StripViewport";
    static constexpr const char* kStripScrollerPart = "StripScroller";
    static constexpr const char* kStripContentPart = "StripContent";
    static constexpr const char* kItemTemplatePart = "PassportItem";
    static constexpr const char* kNextArrowPart = "ArrowNext";
    static constexpr const char* kPrevArrowPart = "ArrowPrev";
    static constexpr const char* kRebindNoticePart = "RebindNotice";
    static constexpr const char* kRebindButtonPart = "BtnRebind";
    static constexpr const char* kScanHintPart = "ScanHint";
    static constexpr const char* kSwipeTipPart = "SwipeTip";
    static constexpr const char* kScanPausedPart = "ScanPaused";
    static constexpr const char* kOptionalPart1 = "Extra1";
    static constexpr const char* kOptionalPart2 = "Extra2";

    GuiQRCodeLoginDlg();
    ~GuiQRCodeLoginDlg() override;

    // A logout of the companion application: the dialog in the scene stops its camera; with
    // no dialog nothing happens.
    static void DoWhenLogout();

    void Awake();
    void OnDestroy();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void Leave() override;
    void OnUpdate() override;
    void FixedUpdate();

    void InitCamera();
    void StopCamera();
    void ScanQrCode();
    void ScanAndParseQrCode();
    void QrCodeLogin();
    void InitListItems();
    void SelectPassportItem(int index);
    void StartMoveScrollView();
    void MoveScrollView();
    void StopMoveScrollView();
    void StartMoveScanLine();
    void DoMoveScanLine();
    void StopMoveScanLine();
    void HandleTouches();

    // Handlers and buttons.
    void OnQrCodeLoginFinish(std::shared_ptr<CppMsg::CppMsgStrInfo> info);
    void OnPassportKickBind(std::shared_ptr<CppMsg::CppMsgStrInfo> info);
    void ReflashPassportInfo();
    void OpenCamera(const std::string& result);
    void ShowNotAuthorizatedMsg();
    void BtnLeftClick();
    void BtnRightClick();
    void BtnHideScroolTip();
    void OnTouchStopScanTipPanel();

    // Dialog callbacks (0 confirm, 1 cancel, 2 time-out).
    void OnNoCameraPerminsion();
    void OnInitCamereFail();
    void DoReturn(int result);
    void OnWaitServerReturnTimeOut(int result);
    void OnQrCodeLoginFail();
    void DoRebind(int result);
    void DoSecureLock(int result);

    // ---- What tests look at ----
    bool IsCameraRunning() const;
    int SelectedIndex() const { return m_SelectedIndex; }
    int ItemCount() const { return m_ItemCount; }
    bool IsStripMoving() const { return m_StripMoving; }
    bool IsTouchInStrip() const { return m_TouchInStrip; }
    const std::string& ScannedText() const { return m_ScannedText; }
    const AppLogic::MainScene::QRCodeLogin::ScanLayout& Layout() const { return m_Layout; }
    OrvaneEngine::Texture2D* FrameTexture() const;
    OrvaneEngine::Texture2D* CutOutTexture() const;
    float ScanLineY() const { return m_LinePosition[1]; }
    float ScanLineAlpha() const { return m_LineColour.a; }
    int WarmUpReads() const { return m_WarmUpReads; }
    float StripTarget() const { return m_StripTarget; }

    // The cameras the dialog opens (the engine's by default); null restores them.
    static void SetCameraSourceForTests(AppLogic::MainScene::QRCodeLogin::QrCameraSource* source);

    static MonoClass* Register(MonoImage* image);

private:
    // The platform's permission answer, sent by name as an engine message with a text.
    void OpenCameraMessage(MonoObject* result);
    void BindParts();
    void FirstFrameSetUp();
    void CopyFrame();
    bool IsActive();
    float ItemWidth() const;
    void ShowRebindNotice(bool shown);

    // The dialog in the scene: there is at most one, and it leaves when destroyed.
    static inline GuiQRCodeLoginDlg* s_InScene = nullptr;

    OrvaneEngine::GameObjectRef m_CameraArea;
    OrvaneEngine::GameObjectRef m_ScanFrame;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::RawImage> m_Preview;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::RawImage> m_CutOut;
    OrvaneEngine::GameObjectRef m_PreviewHolder;
    OrvaneEngine::GameObjectRef m_PreviewBorder;
    OrvaneEngine::GameObjectRef m_ScanLine;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Image> m_ScanLineGraphic;
    OrvaneEngine::GameObjectRef m_StripViewport;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::ScrollRect> m_StripScroller;
    OrvaneEngine::GameObjectRef m_StripContent;
    OrvaneEngine::GameObjectRef m_NextArrow;
    OrvaneEngine::GameObjectRef m_PrevArrow;
    OrvaneEngine::GameObjectRef m_RebindNotice;
    OrvaneEngine::GameObjectRef m_RebindButton;
    OrvaneEngine::GameObjectRef m_ScanHint;
    OrvaneEngine::GameObjectRef m_SwipeTip;
    OrvaneEngine::GameObjectRef m_ScanPaused;
    OrvaneEngine::GameObjectRef m_Optional1;
    OrvaneEngine::GameObjectRef m_Optional2;

    std::unique_ptr<AppLogic::MainScene::QRCodeLogin::QrCameraFeed> m_Camera;
    ScriptRef<OrvaneEngine::Texture2D> m_FrameTexture;
    ScriptRef<OrvaneEngine::Texture2D> m_CutOutTexture;
    std::vector<OrvaneEngine::Color32> m_FramePixels;
    std::vector<OrvaneEngine::Color32> m_CutOutPixels;
    std::vector<uint8_t> m_DecodeBuffer;
    std::string m_ScannedText;
    std::shared_ptr<CppMsg::CppMsgPassportInfo> m_SelectedPassport;
    int m_SelectedIndex = -1;
    int m_ItemCount = 0;
    std::vector<OrvaneEngine::GameObjectRef> m_Items;
    std::vector<OrvaneEngine::ObjectRef<AppLogic::MainScene::QRCodeLogin::GuiQrPassportItem>> m_ItemScripts;
    bool m_ItemsMade = false;
    float m_CameraStartTime = 0.0f;
    float m_LastScanTime = 0.0f;
    float m_CameraTimeout = kDefaultCameraTimeout;
    float m_WarmUpTime = 0.0f;
    int m_WarmUpReads = 0;
    AppLogic::MainScene::QRCodeLogin::ScanLayout m_Layout;
    OrvaneEngine::Quaternion m_SavedRotation = OrvaneEngine::Quaternion::get_identity();
    int m_SavedMovementType = 0;
    int m_SavedFrameRate = 15;
    float m_StripTarget = 0.0f;
    float m_StripStart = 0.0f;
    float m_SlideStartTime = 0.0f;
    float m_SlideSpeed = kSlideSpeed;
    bool m_StripMoving = false;
    bool m_TouchInStrip = false;
    float m_TouchStartX = 0.0f;
    float m_LineStartTime = 0.0f;
    float m_SweepSpeed = 0.0f;
    float m_FadeRate = 1.0f / kFadeSeconds;
    OrvaneEngine::Color m_LineColour = OrvaneEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    std::array<float, 2> m_LinePosition = {0.0f, 0.0f};
    bool m_CopyFailureLogged = false;
    bool m_Registered = false;
};
