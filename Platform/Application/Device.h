#pragma once
// The device as the shell sees it: whether it reports changes of its physical orientation.
// Rotations are test events here; the flag records that the shell asked for the reports.
// Main thread only.
class Device
{
public:
    static Device& Current();

    bool IsGeneratingDeviceOrientationNotifications() const { return m_GeneratingOrientationNotifications; }
    void BeginGeneratingDeviceOrientationNotifications() { m_GeneratingOrientationNotifications = true; }
    void EndGeneratingDeviceOrientationNotifications() { m_GeneratingOrientationNotifications = false; }

private:
    bool m_GeneratingOrientationNotifications = false;
};
