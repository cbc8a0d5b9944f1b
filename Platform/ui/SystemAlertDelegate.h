#pragma once

namespace Platform {

class SystemAlert;

// Hears which button closed a system alert. Every call has an empty default.
class SystemAlertDelegate {
public:
    virtual ~SystemAlertDelegate() = default;

    // Right after the tap, before the alert fades out.
    virtual void alertViewClickedButtonAtIndex(SystemAlert *alert, int buttonIndex)
    {
        (void)alert;
        (void)buttonIndex;
    }
    // Once the alert has gone from the screen.
    virtual void alertViewDidDismissWithButtonIndex(SystemAlert *alert, int buttonIndex)
    {
        (void)alert;
        (void)buttonIndex;
    }
};

} // namespace Platform
