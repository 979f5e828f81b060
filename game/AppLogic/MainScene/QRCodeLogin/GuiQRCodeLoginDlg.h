// The QR-code login dialog, as far as a logout reaches it: the dialog that is in the scene (if
// any) stops its camera. The scan itself joins with the dialog's screen.
#pragma once

class GuiQRCodeLoginDlg
{
public:
    GuiQRCodeLoginDlg();
    virtual ~GuiQRCodeLoginDlg();
    GuiQRCodeLoginDlg(const GuiQRCodeLoginDlg&) = delete;
    GuiQRCodeLoginDlg& operator=(const GuiQRCodeLoginDlg&) = delete;

    // A logout of the companion application: the dialog in the scene stops its camera; with
    // no dialog nothing happens.
    static void DoWhenLogout();

    void StartCamera() { m_CameraRunning = true; }
    virtual void StopCamera() { m_CameraRunning = false; }
    bool IsCameraRunning() const { return m_CameraRunning; }

private:
    // The dialog in the scene: there is at most one, and it leaves when destroyed.
    static inline GuiQRCodeLoginDlg* s_InScene = nullptr;
    bool m_CameraRunning = false;
};
