#pragma once

class ZVWarningView;

// Told which button closed a warning view, after the panel has gone.
class ZVWarningViewDelegate {
public:
    virtual ~ZVWarningViewDelegate() = default;
    virtual void warningViewDidSelectedButtonAtIndex(ZVWarningView *warningView, unsigned index)
    {
        (void)warningView;
        (void)index;
    }
};
