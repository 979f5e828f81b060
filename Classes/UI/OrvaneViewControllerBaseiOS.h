#pragma once
// The root view controllers: one that auto-rotates within the orientations scripts enabled
// (slot 0) and one per fixed orientation (slots 1 to 4, interface orientation numbers).
// Appearing, a fixed controller tells the application controller its orientation. Each
// appearance and layout posts its view-controller notification.

class OrvaneViewControllerBase
{
public:
    explicit OrvaneViewControllerBase(int slot) : m_Slot(slot) {}
    virtual ~OrvaneViewControllerBase() = default;

    // Bit (1 << o) for every interface orientation o the controller allows.
    virtual int SupportedInterfaceOrientations() const { return 30; }
    bool ShouldAutorotate() const { return true; }
    virtual void ViewWillAppear();
    void ViewDidAppear();
    void ViewWillDisappear();
    void ViewDidDisappear();
    void ViewDidLayoutSubviews();

    int Slot() const { return m_Slot; }
    // The interface orientation the controller shows now (set by the shell as it rotates).
    int InterfaceOrientation() const { return m_InterfaceOrientation; }
    void SetInterfaceOrientation(int orientation) { m_InterfaceOrientation = orientation; }

    // Status bar: hidden when scripts hid it, else as the Info.plist says (hidden unless
    // "UIStatusBarHidden" is present and false); 1 (light content) for the black styles.
    static void SetStatusHide(bool hide);
    static bool PrefersStatusBarHidden();
    static int PreferredStatusBarStyle();
    // Tests only: forget the status-bar caches.
    static void ResetStatusBarForTests();

private:
    int m_Slot;
    int m_InterfaceOrientation = 1;
};

class OrvaneDefaultViewController : public OrvaneViewControllerBase
{
public:
    OrvaneDefaultViewController() : OrvaneViewControllerBase(0) {}
    // The orientations scripts enabled, as interface-orientation bits.
    int SupportedInterfaceOrientations() const override;
};

// One orientation only; appearing, it makes the application take that orientation.
class OrvaneFixedOrientationViewController : public OrvaneViewControllerBase
{
public:
    explicit OrvaneFixedOrientationViewController(int orientation) : OrvaneViewControllerBase(orientation) {}
    int SupportedInterfaceOrientations() const override { return 1 << Slot(); }
    void ViewWillAppear() override;
};

// The orientations an auto-rotating controller allows for the enabled set (bit o-1 of the
// engine's mask for orientation o).
int SupportedOrientationsForEnabledMask(bool (*isEnabled)(unsigned orientation));
