#pragma once

class QWidget;

namespace Platform {

// The phone's vibrator. A desktop has none: the window gives a short sideways shake and the
// system beeps. requestCount() lets tests see that a vibration was asked for.
class Vibration {
public:
    // The system sound id that means "vibrate".
    static constexpr unsigned kSystemSoundID_Vibrate = 4095;
    static constexpr double kShakeDuration = 0.4;

    // Plays a system sound; kSystemSoundID_Vibrate vibrates, any other id only beeps.
    static void playSystemSound(unsigned soundId, QWidget *window = nullptr);
    // Shakes `window` (default: the active window, else the first visible one) and beeps.
    static void vibrate(QWidget *window = nullptr);

    static int requestCount();
    static void resetRequestCount();
};

} // namespace Platform
