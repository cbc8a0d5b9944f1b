#pragma once

namespace Platform {

// Hears how a QQ sign-in ends. Every call has an empty default.
class TencentSessionDelegate {
public:
    virtual ~TencentSessionDelegate() = default;
    virtual void tencentDidLogin() { }
    // `cancelled`: the user said no; otherwise the sign-in failed.
    virtual void tencentDidNotLogin(bool cancelled) { (void)cancelled; }
    virtual void tencentDidNotNetWork() { }
    virtual void tencentDidLogout() { }
};

} // namespace Platform
