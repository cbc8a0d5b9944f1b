#pragma once

#include "Error.h"

namespace Platform {

class SinaWeibo;

// Hears how a Sina Weibo sign-in ends. Every call has an empty default.
class SinaWeiboDelegate {
public:
    virtual ~SinaWeiboDelegate() = default;
    virtual void sinaweiboDidLogIn(SinaWeibo *) { }
    virtual void sinaweiboDidLogOut(SinaWeibo *) { }
    virtual void sinaweiboLogInDidCancel(SinaWeibo *) { }
    virtual void sinaweiboLogInDidFailWithError(SinaWeibo *, const Error &) { }
    virtual void sinaweiboAccessTokenInvalidOrExpired(SinaWeibo *, const Error &) { }
};

} // namespace Platform
