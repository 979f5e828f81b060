#include "game/AppLogic/MainScene/QRCodeLogin/GuiQRCodeLoginDlg.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoException.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "PlatformDependent/iPhonePlayer/ZbarLib.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/MainScene/QRCodeLogin/GuiQrPassportItem.h"
#include "game/AppLogic/MainScene/QRCodeLogin/QrCameraFeed.h"
#include "game/AppLogic/MainScene/QRCodeLogin/TranslateErrorCode.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/AppLogic/WindowParts.h"
#include "game/CppInterface/CppGuiEventHandler.h"
#include "game/CppInterface/CppInfoGetter.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/GameContent/Config/CommonConfig.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/GameContents.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/Application.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/Input.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/PlayerPrefs.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/RectTransformUtility.h"
#include "scripting-api/Screen.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/RawImage.h"
#include "scripting-api/UI/ScrollRect.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

namespace
{
using AppLogic::Alive;
using AppLogic::EnumSubDlg;
using AppLogic::SetPartActive;
using AppLogic::MainScene::QRCodeLogin::GuiQrPassportItem;
using AppLogic::MainScene::QRCodeLogin::QrCameraSource;
using GameContent::Config::StrDefConfig;
using VqGUI::CommonDlg::EnumCommonDlgResult;
using VqGUI::CommonDlg::GuiCommonDlg;
using QrStrDelegate = Network::HandleMsgDelegate<CppMsg::CppMsgStrInfo>;
using QrListHandler = MessageHandler<>;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector3;

constexpr int kQrScanNoCameraText = 10248;
constexpr int kQrScanFrontOnlyText = 10237;
constexpr int kQrScanDeniedText = 10268;
constexpr int kQrScanNoPassportText = 10180;
constexpr int kQrScanLoginWaitText = 10230;
constexpr int kQrScanWaitTimeoutText = 10012;
constexpr int kQrScanLoginErrorText = 10231;
constexpr int kQrScanOkButtonText = 10239;
constexpr int kQrScanRebindOkText = 10329;
constexpr int kQrScanRebindCancelText = 10330;
constexpr int kQrScanLockOkText = 10331;
constexpr int kQrScanLockCancelText = 10332;
constexpr float kQrScanWaitSeconds = 20.0f;
constexpr float kQrScanWaitTextSeconds = 1.0f;
constexpr int kQrScanUnsizedCamera = 16;
constexpr int kQrScanTouchBegan = 0;
constexpr int kQrScanTouchEnded = 3;

QrCameraSource* g_CameraSourceForTests = nullptr;

QrCameraSource& QrScanCameras()
{
    return g_CameraSourceForTests != nullptr ? *g_CameraSourceForTests
                                             : AppLogic::MainScene::QRCodeLogin::EngineCameraSource();
}

float QrScanGameTime()
{
    return VqGUI::Clock().GameTime();
}

float QrScanRealTime()
{
    return VqGUI::Clock().RealTimeSinceStartup();
}

float QrScanScreenWidth()
{
    return static_cast<float>(OrvaneEngine::Screen::get_width());
}

float QrScanScreenHeight()
{
    return static_cast<float>(OrvaneEngine::Screen::get_height());
}

Network::MessageHandlerMgr& QrScanQrBridgeTable()
{
    return VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->m_MsgHandlerMgr;
}

int QrScanCommonValue(const char* key)
{
    const GameContents* contents = Singleton<GameContents>::InstanceIfExists();
    return contents != nullptr && contents->common ? contents->common->GetNValue(key) : 0;
}

OrvaneEngine::RectTransformRef QrScanRectOf(const OrvaneEngine::GameObjectRef& part)
{
    return part ? OrvaneEngine::RectTransformRef(part.get_transform()) : OrvaneEngine::RectTransformRef();
}

bool QrScanIsShownPart(const OrvaneEngine::GameObjectRef& part)
{
    return part && part.get_activeSelf();
}

template<class T>
void QrScanSetComponentShown(T* component, bool shown)
{
    if (component != nullptr)
        OrvaneEngine::ComponentRef(component).get_gameObject().SetActive(shown);
}

template<class T>
bool QrScanIsComponentShown(T* component)
{
    return component != nullptr && OrvaneEngine::ComponentRef(component).get_gameObject().get_activeSelf();
}

bool QrScanIsValidPassport(const std::shared_ptr<CppMsg::CppMsgPassportInfo>& passport)
{
    return passport != nullptr && passport->state == CppMsg::CppMsgPassportInfo_PassportState::PASSPORT_VALID;
}

bool QrScanNeedsRebind(const std::shared_ptr<CppMsg::CppMsgPassportInfo>& passport)
{
    return passport != nullptr && passport->state == CppMsg::CppMsgPassportInfo_PassportState::PASSPORT_INVALID;
}

int QrScanDecimalCode(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end && !text.empty() ? value : -1;
}
} // namespace

// ---- Life cycle ---------------------------------------------------------------------------

GuiQRCodeLoginDlg::GuiQRCodeLoginDlg()
{
    s_InScene = this;
}

GuiQRCodeLoginDlg::~GuiQRCodeLoginDlg()
{
    if (s_InScene == this)
        s_InScene = nullptr;
}

void GuiQRCodeLoginDlg::DoWhenLogout()
{
    if (s_InScene == nullptr)
        return;
    LogModule::LogDebug("GuiQRCodeLoginDlg: logout stops the camera");
    s_InScene->StopCamera();
}

void GuiQRCodeLoginDlg::BindParts()
{
    m_CameraArea = AppLogic::ScreenParts(this).Object(kCameraAreaPart);
    m_ScanFrame = AppLogic::ScreenParts(this).Object(kScanFramePart);
    m_Preview = AppLogic::ScreenParts(this).Keep<OrvaneEngine::UI::RawImage>(kPreviewPart);
    m_CutOut = AppLogic::ScreenParts(this).Keep<OrvaneEngine::UI::RawImage>(kCutOutPart);
    m_PreviewHolder = AppLogic::ScreenParts(this).Object(kPreviewHolderPart);
    m_PreviewBorder = AppLogic::ScreenParts(this).Object(kPreviewBorderPart);
    m_ScanLine = AppLogic::ScreenParts(this).Object(kScanLinePart);
    m_ScanLineGraphic = AppLogic::ScreenParts(this).Keep<OrvaneEngine::UI::Image>(kScanLinePart);
    m_StripViewport = AppLogic::ScreenParts(this).Object(kStripViewportPart);
    m_StripScroller = AppLogic::ScreenParts(this).Keep<OrvaneEngine::UI::ScrollRect>(kStripScrollerPart);
    m_StripContent = AppLogic::ScreenParts(this).Object(kStripContentPart);
    m_NextArrow = AppLogic::ScreenParts(this).Object(kNextArrowPart);
    m_PrevArrow = AppLogic::ScreenParts(this).Object(kPrevArrowPart);
    m_RebindNotice = AppLogic::ScreenParts(this).Object(kRebindNoticePart);
    m_RebindButton = AppLogic::ScreenParts(this).Object(kRebindButtonPart);
    m_ScanHint = AppLogic::ScreenParts(this).Object(kScanHintPart);
    m_SwipeTip = AppLogic::ScreenParts(this).Object(kSwipeTipPart);
    m_ScanPaused = AppLogic::ScreenParts(this).Object(kScanPausedPart);
    m_Optional1 = AppLogic::ScreenParts(this).Object(kOptionalPart1);
    m_Optional2 = AppLogic::ScreenParts(this).Object(kOptionalPart2);
}

void GuiQRCodeLoginDlg::Awake()
{
    s_InScene = this;
    BindParts();
    QrScanQrBridgeTable().RegisterDelegate<CppMsg::CppMsgStrInfo>(
        kLoginAnswerId, QrStrDelegate::Bind<&GuiQRCodeLoginDlg::OnQrCodeLoginFinish>(this));
    QrScanQrBridgeTable().RegisterDelegate<CppMsg::CppMsgStrInfo>(
        kKickBindId, QrStrDelegate::Bind<&GuiQRCodeLoginDlg::OnPassportKickBind>(this));
    MessageHelper::AddListener(MessageName::PassportListChanged,
                               QrListHandler::Bind<&GuiQRCodeLoginDlg::ReflashPassportInfo>(this));
    m_Registered = true;
    const int timeout = QrScanCommonValue(kCameraTimeoutKey);
    m_CameraTimeout = timeout > 0 ? static_cast<float>(timeout) : kDefaultCameraTimeout;
}

void GuiQRCodeLoginDlg::OnDestroy()
{
    if (m_Camera != nullptr)
        m_Camera->Stop();
    if (!m_Registered)
        return;
    QrScanQrBridgeTable().RemoveDelegate<CppMsg::CppMsgStrInfo>(
        kLoginAnswerId, QrStrDelegate::Bind<&GuiQRCodeLoginDlg::OnQrCodeLoginFinish>(this));
    QrScanQrBridgeTable().RemoveDelegate<CppMsg::CppMsgStrInfo>(
        kKickBindId, QrStrDelegate::Bind<&GuiQRCodeLoginDlg::OnPassportKickBind>(this));
    MessageHelper::RemoveListener(MessageName::PassportListChanged,
                                  QrListHandler::Bind<&GuiQRCodeLoginDlg::ReflashPassportInfo>(this));
    m_Registered = false;
}

bool GuiQRCodeLoginDlg::IsActive()
{
    return OrvaneEngine::MonoBehaviourRef(this).get_gameObject().get_activeInHierarchy();
}

void GuiQRCodeLoginDlg::Init(const CppMsg::CppMsgStrInfo*, bool isReturn)
{
    if (!isReturn)
        m_SelectedIndex = -1;
    m_StripMoving = false;
    m_TouchInStrip = false;
    m_SavedRotation =
        OrvaneEngine::TransformRef(OrvaneEngine::MonoBehaviourRef(this).get_transform()).get_localRotation();
    if (OrvaneEngine::UI::ScrollRect* scroller = Alive(m_StripScroller))
        m_SavedMovementType = scroller->get_movementType();
    InitCamera();
    InitListItems();
    if (m_Optional1)
    {
        SetPartActive(m_Optional1, false);
        SetPartActive(m_Optional2, false);
    }
    m_SavedFrameRate = OrvaneEngine::Application::get_targetFrameRate();
    OrvaneEngine::Application::set_targetFrameRate(kFrameRate);
}

void GuiQRCodeLoginDlg::Leave()
{
    if (OrvaneEngine::UI::ScrollRect* scroller = Alive(m_StripScroller))
        scroller->set_movementType(m_SavedMovementType);
    StopCamera();
    OrvaneEngine::Application::set_targetFrameRate(m_SavedFrameRate);
}

void GuiQRCodeLoginDlg::OnUpdate()
{
    GUIBaseWindow::OnUpdate();
    HandleTouches();
    ScanQrCode();
    MoveScrollView();
}

void GuiQRCodeLoginDlg::FixedUpdate()
{
    DoMoveScanLine();
}

// ---- The camera ---------------------------------------------------------------------------

bool GuiQRCodeLoginDlg::IsCameraRunning() const
{
    return m_Camera != nullptr && m_Camera->IsPlaying();
}

OrvaneEngine::Texture2D* GuiQRCodeLoginDlg::FrameTexture() const
{
    return m_FrameTexture.Get();
}

OrvaneEngine::Texture2D* GuiQRCodeLoginDlg::CutOutTexture() const
{
    return m_CutOutTexture.Get();
}

void GuiQRCodeLoginDlg::InitCamera()
{
    m_CameraStartTime = QrScanRealTime();
    m_LastScanTime = m_CameraStartTime;
    SetPartActive(m_ScanPaused, false);
    QrScanSetComponentShown(Alive(m_CutOut), false);
    QrScanSetComponentShown(Alive(m_Preview), false);
    m_WarmUpTime = 0.0f;
    m_CopyFailureLogged = false;
    const int status = CppInterface::CppInfoGetter::GetCameraStatus();
    if (m_Camera != nullptr)
    {
        if (status == kCameraAuthorised)
        {
            QrScanSetComponentShown(Alive(m_CutOut), true);
            if (!m_Camera->IsPlaying())
                m_Camera->Play();
        }
    }
    else
    {
        const std::vector<OrvaneEngine::WebCamDevice> devices = QrScanCameras().Devices();
        if (devices.empty())
        {
            GuiCommonDlg::ShowOk(
                StrDefConfig::GetStrById(kQrScanNoCameraText), [this] { OnInitCamereFail(); }, std::string(), 0);
            return;
        }
        const auto back = std::find_if(devices.begin(), devices.end(),
                                       [](const OrvaneEngine::WebCamDevice& d) { return !d.get_isFrontFacing(); });
        if (back == devices.end())
        {
            GuiCommonDlg::ShowOk(
                StrDefConfig::GetStrById(kQrScanFrontOnlyText), [this] { OnInitCamereFail(); }, std::string(), 0);
        }
        else
        {
            float areaW = 0.0f, areaH = 0.0f;
            if (const OrvaneEngine::RectTransformRef area = QrScanRectOf(m_CameraArea))
            {
                areaW = (area.get_anchorMax().x - area.get_anchorMin().x) * QrScanScreenWidth();
                areaH = (area.get_anchorMax().y - area.get_anchorMin().y) * QrScanScreenHeight();
            }
            areaW = std::clamp(std::isfinite(areaW) ? areaW : 0.0f, 0.0f, static_cast<float>(kMaxCameraWidth));
            areaH = std::clamp(std::isfinite(areaH) ? areaH : 0.0f, 0.0f, static_cast<float>(kMaxCameraHeight));
            // The preview is turned a quarter: the camera's width runs along the area's height.
            m_Camera = QrScanCameras().Open(back->get_name(), static_cast<int>(areaH), static_cast<int>(areaW));
            if (OrvaneEngine::UI::RawImage* preview = Alive(m_Preview))
                OrvaneEngine::TransformRef(OrvaneEngine::ComponentRef(preview).get_transform())
                    .set_localScale(Vector3(1.0f, 1.0f, 1.0f));
            if (m_Camera != nullptr && status == kCameraAuthorised)
            {
                QrScanSetComponentShown(Alive(m_CutOut), true);
                m_Camera->Play();
            }
        }
    }
    if (m_Camera != nullptr && status == kCameraDenied)
        ShowNotAuthorizatedMsg();
}

void GuiQRCodeLoginDlg::StopCamera()
{
    if (m_Camera != nullptr)
        m_Camera->Stop();
    StopMoveScanLine();
}

void GuiQRCodeLoginDlg::OpenCamera(const std::string& result)
{
    if (result == "success")
        InitCamera();
    else
        ShowNotAuthorizatedMsg();
}

void GuiQRCodeLoginDlg::OpenCameraMessage(MonoObject* result)
{
    OpenCamera(result != nullptr ? reinterpret_cast<MonoString*>(result)->text : std::string());
}

void GuiQRCodeLoginDlg::ShowNotAuthorizatedMsg()
{
    GuiCommonDlg::ShowOk(
        StrDefConfig::GetStrById(kQrScanDeniedText), [this] { OnNoCameraPerminsion(); }, std::string(), 0);
}

// ---- Scanning -----------------------------------------------------------------------------

void GuiQRCodeLoginDlg::FirstFrameSetUp()
{
    using namespace AppLogic::MainScene::QRCodeLogin;
    const int width = m_Camera->Width();
    const int height = m_Camera->Height();
    ScanLayoutInput in;
    in.cameraWidth = width;
    in.cameraHeight = height;
    in.screenWidth = QrScanScreenWidth();
    in.screenHeight = QrScanScreenHeight();
    if (const OrvaneEngine::RectTransformRef area = QrScanRectOf(m_CameraArea))
    {
        in.areaMinX = area.get_anchorMin().x;
        in.areaMinY = area.get_anchorMin().y;
        in.areaMaxX = area.get_anchorMax().x;
        in.areaMaxY = area.get_anchorMax().y;
    }
    const OrvaneEngine::RectTransformRef frame = QrScanRectOf(m_ScanFrame);
    if (frame)
    {
        const Vector3 position = frame.get_position();
        in.frameX = position.x;
        in.frameY = position.y;
        in.frameSizeX = frame.get_sizeDelta().x;
        in.frameSizeY = frame.get_sizeDelta().y;
    }
    OrvaneEngine::UI::RawImage* preview = Alive(m_Preview);
    OrvaneEngine::Canvas* canvas = preview != nullptr ? preview->get_canvas() : nullptr;
    // The preview is still hidden here, and a hidden graphic finds no canvas: the dialog's is
    // the same one.
    if (canvas == nullptr)
        canvas = OrvaneEngine::MonoBehaviourRef(this).GetComponentInParent<OrvaneEngine::Canvas>().GetWrapper();
    in.canvasScale = canvas != nullptr ? canvas->get_scaleFactor() : 0.0f;
    std::string why;
    const std::optional<ScanLayout> layout = frame ? ComputeScanLayout(in, &why) : std::nullopt;
    if (!layout)
    {
        if (!m_CopyFailureLogged)
            LogModule::Warn("GuiQRCodeLoginDlg: no scan with a {0}x{1} camera: {2}", width, height,
                            frame ? why : std::string("the layout has no scan frame"));
        m_CopyFailureLogged = true;
        return;
    }
    m_Layout = *layout;
    // The preview's holder turns it by the camera's angle, carrying it away from where the
    // layout placed it: the cut-out takes the camera pixels the turned preview shows under the
    // frame, so that it lies over the preview's own picture of them instead of beside it.
    const int degrees = m_Camera->VideoRotationAngle();
    const Vector3 holder =
        m_PreviewHolder ? OrvaneEngine::TransformRef(m_PreviewHolder.get_transform()).get_position() : Vector3();
    if (const std::optional<CutOutRect> cut =
            m_PreviewHolder ? CutOutUnderFrame(in, m_Layout, holder.x, holder.y, degrees) : std::optional<CutOutRect>())
    {
        m_Layout.cutOffsetX = cut->x;
        m_Layout.cutOffsetY = cut->y;
        m_Layout.cutWidth = cut->width;
        m_Layout.cutHeight = cut->height;
    }
    LogModule::Info("GuiQRCodeLoginDlg: a {0}x{1} camera, scale {2}; the scan frame cuts out {3}x{4} at ({5}, {6})",
                    width, height, m_Layout.scale, m_Layout.cutWidth, m_Layout.cutHeight, m_Layout.cutOffsetX,
                    m_Layout.cutOffsetY);
    m_FrameTexture = Scripting::New<OrvaneEngine::Texture2D>(width, height);
    if (preview != nullptr)
    {
        const OrvaneEngine::RectTransformRef rect = preview->get_rectTransform();
        rect.set_sizeDelta(Vector2(m_Layout.previewSizeX, m_Layout.previewSizeY));
        rect.set_position(Vector3(m_Layout.previewX, m_Layout.previewY, 0.0f));
        if (const OrvaneEngine::RectTransformRef border = QrScanRectOf(m_PreviewBorder))
        {
            border.set_sizeDelta(Vector2(m_Layout.previewSizeX + 10.0f, m_Layout.previewSizeY + 10.0f));
            border.set_anchoredPosition(rect.get_anchoredPosition());
        }
        preview->set_texture(m_FrameTexture.Get());
    }
    constexpr int kArgb32 = 5;
    m_CutOutTexture = Scripting::New<OrvaneEngine::Texture2D>(m_Layout.cutWidth, m_Layout.cutHeight, kArgb32, false);
    const OrvaneEngine::Quaternion turn =
        OrvaneEngine::Quaternion::AngleAxis(static_cast<float>(degrees), Vector3(0.0f, 0.0f, -1.0f));
    if (OrvaneEngine::UI::RawImage* cutOut = Alive(m_CutOut))
    {
        cutOut->set_texture(m_CutOutTexture.Get());
        // Turned as the preview is, at the preview's scale, centred in the frame.
        const OrvaneEngine::RectTransformRef rect = cutOut->get_rectTransform();
        rect.set_anchorMin(Vector2(0.5f, 0.5f));
        rect.set_anchorMax(Vector2(0.5f, 0.5f));
        rect.set_anchoredPosition(Vector2(0.0f, 0.0f));
        rect.set_sizeDelta(Vector2(static_cast<float>(m_Layout.cutWidth) * m_Layout.scale / in.canvasScale,
                                   static_cast<float>(m_Layout.cutHeight) * m_Layout.scale / in.canvasScale));
        OrvaneEngine::TransformRef(rect).set_localRotation(turn);
    }
    if (m_PreviewHolder)
        OrvaneEngine::TransformRef(m_PreviewHolder.get_transform()).set_localRotation(m_SavedRotation * turn);
}

void GuiQRCodeLoginDlg::CopyFrame()
{
    const int width = m_Camera->Width();
    const int height = m_Camera->Height();
    if (width != m_FrameTexture->get_width() || height != m_FrameTexture->get_height())
    {
        // The textures keep the first frame's size for the dialog's life.
        if (!m_CopyFailureLogged)
            LogModule::Warn("GuiQRCodeLoginDlg: the camera changed its size to {0}x{1}", width, height);
        m_CopyFailureLogged = true;
        return;
    }
    const size_t framePixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (m_FramePixels.size() != framePixels)
        m_FramePixels = std::vector<OrvaneEngine::Color32>(framePixels);
    if (!m_Camera->ReadPixels(m_FramePixels))
    {
        LogModule::Warn("GuiQRCodeLoginDlg: the camera gave no frame");
        return;
    }
    m_FrameTexture->SetPixels32(m_FramePixels);
    m_FrameTexture->Apply();
    if (!m_CutOutTexture)
        return;
    const size_t cutPixels = static_cast<size_t>(m_Layout.cutWidth) * static_cast<size_t>(m_Layout.cutHeight);
    if (m_CutOutPixels.size() != cutPixels)
        m_CutOutPixels = std::vector<OrvaneEngine::Color32>(cutPixels);
    if (!AppLogic::MainScene::QRCodeLogin::CopyRect(m_FramePixels, width, height, m_CutOutPixels, m_Layout.cutOffsetX,
                                                    m_Layout.cutOffsetY, m_Layout.cutWidth, m_Layout.cutHeight) &&
        !m_CopyFailureLogged)
    {
        LogModule::Warn("GuiQRCodeLoginDlg: the scan frame at ({0}, {1}) size {2}x{3} leaves the {4}x{5} camera frame",
                        m_Layout.cutOffsetX, m_Layout.cutOffsetY, m_Layout.cutWidth, m_Layout.cutHeight, width, height);
        m_CopyFailureLogged = true;
    }
    m_CutOutTexture->SetPixels32(m_CutOutPixels);
    m_CutOutTexture->Apply();
}

void GuiQRCodeLoginDlg::ScanQrCode()
{
    if (!QrScanIsValidPassport(m_SelectedPassport))
        return;
    if (m_Camera == nullptr || !m_Camera->IsPlaying())
        return;
    const float now = QrScanRealTime();
    if (now - m_CameraStartTime >= m_CameraTimeout)
    {
        StopCamera();
        SetPartActive(m_ScanPaused, true);
        return;
    }
    try
    {
        if (!m_FrameTexture && !m_CutOutTexture)
        {
            if (m_Camera->Width() <= kQrScanUnsizedCamera)
            {
                // Some cameras deliver their first sized frame only once their pixels are read.
                if (m_Camera->DidUpdateThisFrame())
                {
                    const float game = QrScanGameTime();
                    if (std::fabs(m_WarmUpTime) < 0.0001f || game - m_WarmUpTime > kWarmUpInterval)
                    {
                        LogModule::LogDebug("GuiQRCodeLoginDlg: the camera has no size yet; reading it");
                        std::vector<OrvaneEngine::Color32> discarded(
                            static_cast<size_t>(std::max(m_Camera->Width(), 0) * std::max(m_Camera->Height(), 0)));
                        m_Camera->ReadPixels(discarded);
                        m_WarmUpTime = game;
                        ++m_WarmUpReads;
                    }
                }
                return;
            }
            FirstFrameSetUp();
        }
        if (OrvaneEngine::UI::RawImage* preview = Alive(m_Preview);
            preview != nullptr && !QrScanIsComponentShown(preview))
        {
            GuiCommonDlg::CloseWait(false);
            QrScanSetComponentShown(preview, true);
        }
        if (m_FrameTexture)
            CopyFrame();
    }
    catch (const std::exception& error)
    {
        LogModule::Warn("GuiQRCodeLoginDlg: a camera frame failed: {0}", std::string(error.what()));
    }
    catch (const MonoException&)
    {
        LogModule::Warn("GuiQRCodeLoginDlg: a camera frame failed");
    }
    if (now - m_LastScanTime < kScanInterval)
        return;
    if (m_StripMoving || m_TouchInStrip)
        return;
    if (!QrScanIsShownPart(m_ScanLine))
        StartMoveScanLine();
    m_LastScanTime = now;
    m_ScannedText.clear();
    ScanAndParseQrCode();
    if (!m_ScannedText.empty())
    {
        QrCodeLogin();
        StopCamera();
    }
}

void GuiQRCodeLoginDlg::ScanAndParseQrCode()
{
    if (!m_CutOutTexture)
        return;
    try
    {
        if (m_DecodeBuffer.size() != static_cast<size_t>(kDecodeOutSize))
            m_DecodeBuffer.assign(kDecodeOutSize, 0);
        std::fill(m_DecodeBuffer.begin(), m_DecodeBuffer.end(), uint8_t{0});
        const std::vector<uint8_t> raw = m_CutOutTexture->GetRawTextureData();
        const int32_t n = Decode(m_CutOutTexture->get_width(), m_CutOutTexture->get_height(), raw.data(),
                                 static_cast<int32_t>(raw.size()), m_DecodeBuffer.data());
        const AppLogic::MainScene::QRCodeLogin::DecodedText decoded =
            AppLogic::MainScene::QRCodeLogin::ReadDecodedText(m_DecodeBuffer.data(), m_DecodeBuffer.size(), n);
        if (decoded.found)
        {
            m_ScannedText = decoded.text;
            return;
        }
        // Only the code: the buffer may hold part of a credential.
        if (n != kDecodeNothingFound)
            LogModule::LogDebug("GuiQRCodeLoginDlg: decode gave {0}", n);
    }
    catch (const std::exception&)
    {
        m_ScannedText.clear();
    }
}

void GuiQRCodeLoginDlg::QrCodeLogin()
{
    if (m_ItemCount <= 0 || m_ScannedText.empty())
        return;
    if (m_SelectedIndex < 0 || m_SelectedIndex >= static_cast<int>(m_ItemScripts.size()))
        return;
    const GuiQrPassportItem* item = Alive(m_ItemScripts[static_cast<size_t>(m_SelectedIndex)]);
    if (item == nullptr || item->GetInfo() == nullptr)
        return;
    VqSingleton<CppInterface::CppGuiEventHandler>::GetInstance()->Handle(
        kLoginCtrl, kLoginEventType, {"login", item->GetInfo()->passportName.value_or(std::string()), m_ScannedText});
    GuiCommonDlg::ShowWait(
        kQrScanLoginWaitText, kQrScanWaitTimeoutText,
        [this](EnumCommonDlgResult result) { OnWaitServerReturnTimeOut(static_cast<int>(result)); }, kQrScanWaitSeconds,
        kQrScanWaitTextSeconds);
}

// ---- Answers ------------------------------------------------------------------------------

void GuiQRCodeLoginDlg::OnQrCodeLoginFinish(std::shared_ptr<CppMsg::CppMsgStrInfo> info)
{
    // Hidden, the answer belongs to nobody; the waiting dialog runs to its own time-out.
    if (!IsActive())
        return;
    GuiCommonDlg::CloseWait(false);
    if (info == nullptr || info->infos.empty())
        return;
    const std::string& first = info->infos[0];
    if (first == "success")
    {
        if (info->infos.size() < 4)
            return;
        std::string name;
        if (m_SelectedIndex >= 0 && m_SelectedIndex < static_cast<int>(m_ItemScripts.size()))
            if (const GuiQrPassportItem* item = Alive(m_ItemScripts[static_cast<size_t>(m_SelectedIndex)]))
                if (item->GetInfo() != nullptr)
                    name = item->GetInfo()->passportName.value_or(std::string());
        std::string line = info->infos[1];
        const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
        if (!AppLogic::MainScene::QRCodeLogin::IsValidUtf8(bytes, line.size()))
        {
            LogModule::Error("GuiQRCodeLoginDlg: the server's line text is not UTF-8");
            line.clear();
        }
        CppMsg::CppMsgStrInfo parameters;
        parameters.infos = {name, line, info->infos[2], info->infos[3]};
        AppLogic::AppMainScene::ShowDlg(EnumSubDlg::QRCodeLoginConfirm, &parameters, EnumSubDlg::QRCodeLogin, false);
        return;
    }
    const std::string message =
        ZQ::Format(StrDefConfig::GetStrById(kQrScanLoginErrorText),
                   {OrvaneEngine::FormatArgument(
                       AppLogic::MainScene::QRCodeLogin::TranslateErrorCode::TranslateQrCodeLoginErrCode(first))});
    switch (QrScanDecimalCode(first))
    {
    case 13:
        GuiCommonDlg::ShowOkCancel(
            message, [this](EnumCommonDlgResult result) { DoRebind(static_cast<int>(result)); }, std::string(),
            ZQ::GET_STR(kQrScanRebindOkText), ZQ::GET_STR(kQrScanRebindCancelText));
        break;
    case 18:
        GuiCommonDlg::ShowOkCancel(
            message, [this](EnumCommonDlgResult result) { DoSecureLock(static_cast<int>(result)); }, std::string(),
            ZQ::GET_STR(kQrScanLockOkText), ZQ::GET_STR(kQrScanLockCancelText));
        break;
    default:
        GuiCommonDlg::ShowOk(
            message, [this] { OnQrCodeLoginFail(); }, StrDefConfig::GetStrById(kQrScanOkButtonText), 0);
        break;
    }
}

void GuiQRCodeLoginDlg::OnPassportKickBind(std::shared_ptr<CppMsg::CppMsgStrInfo>)
{
    if (IsActive())
        StopCamera();
}

void GuiQRCodeLoginDlg::ReflashPassportInfo()
{
    if (IsActive())
        InitListItems();
}

// ---- The strip ----------------------------------------------------------------------------

float GuiQRCodeLoginDlg::ItemWidth() const
{
    if (m_Items.empty() || !m_Items.front())
        return 0.0f;
    const OrvaneEngine::UI::LayoutElement* layout =
        m_Items.front().GetComponent<OrvaneEngine::UI::LayoutElement>().GetWrapper();
    return layout != nullptr ? layout->get_preferredWidth() : 0.0f;
}

void GuiQRCodeLoginDlg::InitListItems()
{
    AppLogic::PassportInfoMgr* store = Singleton<AppLogic::PassportInfoMgr>::Get();
    const std::vector<AppLogic::PassportInfoMgr::PassportPtr>& infos = store->Infos();
    if (infos.empty())
    {
        GuiCommonDlg::ShowOk(
            StrDefConfig::GetStrById(kQrScanNoPassportText),
            [this] { DoReturn(static_cast<int>(EnumCommonDlgResult::Ok)); }, std::string(), 0);
        return;
    }
    if (!m_ItemsMade)
    {
        m_ItemsMade = true;
        const int maximum = QrScanCommonValue(GameContent::Config::CommonConfig::kMaxPassportKey);
        const OrvaneEngine::GameObjectRef itemTemplate = AppLogic::ScreenParts(this).Object(kItemTemplatePart);
        if (maximum > 0 && itemTemplate)
        {
            if (auto* layout = itemTemplate.GetComponent<OrvaneEngine::UI::LayoutElement>().GetWrapper())
                if (const OrvaneEngine::RectTransformRef viewport = QrScanRectOf(m_StripViewport))
                    layout->set_preferredWidth(viewport.get_rect().get_width());
            m_Items.push_back(itemTemplate);
            for (int i = 1; i < maximum; ++i)
            {
                const OrvaneEngine::GameObjectRef copy(
                    OrvaneEngine::ObjectRefBase::Instantiate(itemTemplate).GetWrapper());
                if (!copy)
                    continue;
                const OrvaneEngine::TransformRef transform(copy.get_transform());
                if (m_StripContent)
                    transform.SetParent(OrvaneEngine::TransformRef(m_StripContent.get_transform()), false);
                transform.set_localScale(Vector3(1.0f, 1.0f, 1.0f));
                m_Items.push_back(copy);
            }
            for (const OrvaneEngine::GameObjectRef& item : m_Items)
                m_ItemScripts.emplace_back(item.GetComponent<GuiQrPassportItem>().GetWrapper());
        }
    }
    for (const OrvaneEngine::GameObjectRef& item : m_Items)
        SetPartActive(item, false);
    m_ItemCount = 0;
    int defaultIndex = 0;
    for (const AppLogic::PassportInfoMgr::PassportPtr& info : infos)
    {
        if (m_ItemCount >= static_cast<int>(m_Items.size()))
            break;
        SetPartActive(m_Items[static_cast<size_t>(m_ItemCount)], true);
        if (GuiQrPassportItem* item = Alive(m_ItemScripts[static_cast<size_t>(m_ItemCount)]))
            item->SetInfo(info);
        if (info != nullptr && info->bIsCurrPassport)
            defaultIndex = m_ItemCount;
        ++m_ItemCount;
    }
    if (m_SelectedIndex == -1 || m_SelectedIndex >= static_cast<int>(infos.size()))
        SelectPassportItem(defaultIndex);
    else
        SelectPassportItem(m_SelectedIndex);
    SetPartActive(m_SwipeTip, m_ItemCount >= 2 && !OrvaneEngine::PlayerPrefs::HasKey(kSwipeTipKey));
}

void GuiQRCodeLoginDlg::ShowRebindNotice(bool shown)
{
    SetPartActive(m_RebindNotice, shown);
    SetPartActive(m_RebindButton, shown);
    SetPartActive(m_ScanHint, !shown);
}

void GuiQRCodeLoginDlg::SelectPassportItem(int index)
{
    m_SelectedPassport = nullptr;
    const int last = std::max(m_ItemCount - 1, 0);
    index = std::clamp(index, 0, last);
    m_SelectedIndex = index;
    m_StripTarget = -(ItemWidth() * static_cast<float>(index));
    StartMoveScrollView();
    SetPartActive(m_NextArrow, index != m_ItemCount - 1);
    SetPartActive(m_PrevArrow, index != 0);
    if (index < static_cast<int>(m_ItemScripts.size()))
        if (const GuiQrPassportItem* item = Alive(m_ItemScripts[static_cast<size_t>(index)]))
            m_SelectedPassport = item->GetInfo();
    if (QrScanNeedsRebind(m_SelectedPassport))
    {
        ShowRebindNotice(true);
        StopCamera();
    }
    else
    {
        ShowRebindNotice(false);
        InitCamera();
    }
}

void GuiQRCodeLoginDlg::StartMoveScrollView()
{
    m_StripMoving = true;
    m_SlideStartTime = QrScanRealTime();
    const OrvaneEngine::RectTransformRef content = QrScanRectOf(m_StripContent);
    m_StripStart = content ? content.get_anchoredPosition().x : 0.0f;
    m_SlideSpeed = m_StripStart <= m_StripTarget ? kSlideSpeed : -kSlideSpeed;
    if (OrvaneEngine::UI::ScrollRect* scroller = Alive(m_StripScroller))
        scroller->set_movementType(OrvaneEngine::UI::ScrollRect::Unbounded);
    StopMoveScanLine();
}

void GuiQRCodeLoginDlg::MoveScrollView()
{
    if (!m_StripMoving)
        return;
    float x = m_StripStart + (QrScanRealTime() - m_SlideStartTime) * m_SlideSpeed;
    const bool ended = m_SlideSpeed > 0.0f ? m_StripTarget < x : x < m_StripTarget;
    if (ended)
        x = m_StripTarget;
    if (const OrvaneEngine::RectTransformRef content = QrScanRectOf(m_StripContent))
        content.set_anchoredPosition(Vector2(x, content.get_anchoredPosition().y));
    if (ended)
        StopMoveScrollView();
}

void GuiQRCodeLoginDlg::StopMoveScrollView()
{
    m_StripMoving = false;
    if (OrvaneEngine::UI::ScrollRect* scroller = Alive(m_StripScroller))
        scroller->set_movementType(m_SavedMovementType);
}

void GuiQRCodeLoginDlg::HandleTouches()
{
    const bool touching = OrvaneEngine::Input::get_touchCount() > 0;
    const OrvaneEngine::Touch touch = touching ? OrvaneEngine::Input::GetTouch(0) : OrvaneEngine::Touch();
    const bool down = OrvaneEngine::Input::GetMouseButtonDown(0) || (touching && touch.phase == kQrScanTouchBegan);
    const bool up = OrvaneEngine::Input::GetMouseButtonUp(0) || (touching && touch.phase == kQrScanTouchEnded);
    if (!down && !up)
        return;
    const Vector3 mouse = OrvaneEngine::Input::get_mousePosition();
    const Vector2 point = touching ? touch.position : Vector2(mouse.x, mouse.y);
    if (down)
    {
        const OrvaneEngine::RectTransformRef viewport = QrScanRectOf(m_StripViewport);
        m_TouchInStrip = viewport && OrvaneEngine::RectTransformUtility::RectangleContainsScreenPoint(viewport, point);
        LogModule::LogDebug("GuiQRCodeLoginDlg: touch in the strip: {0}", m_TouchInStrip);
        if (m_TouchInStrip)
        {
            StopMoveScrollView();
            StopMoveScanLine();
            m_TouchStartX = point.x;
        }
    }
    if (up)
    {
        const OrvaneEngine::RectTransformRef content = QrScanRectOf(m_StripContent);
        if (m_TouchInStrip && m_ItemCount > 0 && content)
        {
            const float x = content.get_anchoredPosition().x;
            if (x >= 0.0f)
                m_SelectedIndex = 0;
            else if (x < -(ItemWidth() * static_cast<float>(m_ItemCount)))
                m_SelectedIndex = m_ItemCount - 1;
            else
            {
                m_SelectedIndex += m_TouchStartX >= point.x ? 1 : -1;
                SelectPassportItem(m_SelectedIndex);
            }
        }
        m_TouchInStrip = false;
    }
}

void GuiQRCodeLoginDlg::BtnLeftClick()
{
    if (m_SelectedIndex < m_ItemCount - 1)
        SelectPassportItem(m_SelectedIndex + 1);
}

void GuiQRCodeLoginDlg::BtnRightClick()
{
    if (m_SelectedIndex > 0)
        SelectPassportItem(m_SelectedIndex - 1);
}

void GuiQRCodeLoginDlg::BtnHideScroolTip()
{
    SetPartActive(m_SwipeTip, false);
    OrvaneEngine::PlayerPrefs::SetInt(kSwipeTipKey, 0);
    OrvaneEngine::PlayerPrefs::Save();
}

void GuiQRCodeLoginDlg::OnTouchStopScanTipPanel()
{
    SetPartActive(m_ScanPaused, false);
    InitCamera();
}

// ---- The scan line ------------------------------------------------------------------------

void GuiQRCodeLoginDlg::StartMoveScanLine()
{
    SetPartActive(m_ScanLine, true);
    m_LineStartTime = QrScanGameTime();
    const OrvaneEngine::RectTransformRef frame = QrScanRectOf(m_ScanFrame);
    const float height = frame ? frame.get_rect().get_height() : 0.0f;
    m_SweepSpeed = height / kSweepSeconds;
    m_FadeRate = 1.0f / kFadeSeconds;
    m_LineColour = OrvaneEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    m_LinePosition = {0.0f, 0.0f};
    if (const OrvaneEngine::RectTransformRef line = QrScanRectOf(m_ScanLine))
        line.set_anchoredPosition(Vector2(0.0f, 0.0f));
    if (OrvaneEngine::UI::Image* graphic = Alive(m_ScanLineGraphic))
        graphic->set_color(m_LineColour);
}

void GuiQRCodeLoginDlg::DoMoveScanLine()
{
    if (std::fabs(m_LineStartTime) <= 0.001f)
        return;
    const float elapsed = QrScanGameTime() - m_LineStartTime;
    const OrvaneEngine::RectTransformRef frame = QrScanRectOf(m_ScanFrame);
    const float height = frame ? frame.get_rect().get_height() : 0.0f;
    if (elapsed < kSweepSeconds)
        m_LinePosition[1] = std::max(-elapsed * m_SweepSpeed, -height);
    else if (elapsed < kSweepSeconds + kFadeSeconds)
    {
        m_LinePosition[1] = -height;
        m_LineColour.a = std::max(1.0f - (elapsed - kSweepSeconds) * m_FadeRate, 0.0f);
    }
    else
        StartMoveScanLine();
    if (const OrvaneEngine::RectTransformRef line = QrScanRectOf(m_ScanLine))
        line.set_anchoredPosition(Vector2(m_LinePosition[0], m_LinePosition[1]));
    if (OrvaneEngine::UI::Image* graphic = Alive(m_ScanLineGraphic))
        graphic->set_color(m_LineColour);
}

void GuiQRCodeLoginDlg::StopMoveScanLine()
{
    m_LineStartTime = 0.0f;
    SetPartActive(m_ScanLine, false);
}

// ---- Dialog callbacks ---------------------------------------------------------------------

void GuiQRCodeLoginDlg::OnNoCameraPerminsion()
{
    BtnReturnClick();
}

void GuiQRCodeLoginDlg::OnInitCamereFail()
{
    AppLogic::AppMainScene::ShowDlg(EnumSubDlg::AppMain, nullptr, EnumSubDlg::None, true);
}

void GuiQRCodeLoginDlg::DoReturn(int result)
{
    if (result == static_cast<int>(EnumCommonDlgResult::Ok))
        BtnReturnClick();
}

void GuiQRCodeLoginDlg::OnWaitServerReturnTimeOut(int)
{
    InitCamera();
}

void GuiQRCodeLoginDlg::OnQrCodeLoginFail()
{
    InitCamera();
}

void GuiQRCodeLoginDlg::DoRebind(int result)
{
    if (result != static_cast<int>(EnumCommonDlgResult::Ok) || m_SelectedPassport == nullptr)
        return;
    CppMsg::CppMsgStrInfo info;
    info.infos.push_back(m_SelectedPassport->passportName.value_or(std::string()));
    AppLogic::AppMainScene::ShowDlg(EnumSubDlg::AddPassport, &info, EnumSubDlg::QRCodeLogin, false);
}

void GuiQRCodeLoginDlg::DoSecureLock(int result)
{
    if (result != static_cast<int>(EnumCommonDlgResult::Ok) || m_SelectedPassport == nullptr)
        return;
    CppMsg::CppMsgStrInfo info;
    info.infos.push_back(m_SelectedPassport->passportName.value_or(std::string()));
    AppLogic::AppMainScene::ShowDlg(EnumSubDlg::SecretLock, &info, EnumSubDlg::QRCodeLogin, false);
}

// ---- Tests and registration ---------------------------------------------------------------

void GuiQRCodeLoginDlg::SetCameraSourceForTests(AppLogic::MainScene::QRCodeLogin::QrCameraSource* source)
{
    g_CameraSourceForTests = source;
}

MonoClass* GuiQRCodeLoginDlg::Register(MonoImage* image)
{
    AppLogic::MainScene::QRCodeLogin::GuiQrPassportItem::Register(image);
    return ManagedClassBuilder(image, "", "GuiQRCodeLoginDlg")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GuiQRCodeLoginDlg>()
        .Method<&GuiQRCodeLoginDlg::Awake>("Awake")
        .Method<&GuiQRCodeLoginDlg::OnDestroy>("OnDestroy")
        .Method<&GuiQRCodeLoginDlg::FixedUpdate>("FixedUpdate")
        .Method<&GuiQRCodeLoginDlg::OpenCameraMessage>("OpenCamera")
        .Method<&GuiQRCodeLoginDlg::BtnLeftClick>("BtnLeftClick")
        .Method<&GuiQRCodeLoginDlg::BtnRightClick>("BtnRightClick")
        .Method<&GuiQRCodeLoginDlg::BtnHideScroolTip>("BtnHideScroolTip")
        .Method<&GuiQRCodeLoginDlg::OnTouchStopScanTipPanel>("OnTouchStopScanTipPanel");
}
