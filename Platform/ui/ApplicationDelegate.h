#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace Platform {

class Application;
class ViewController;

// What the application tells its delegate. Every call has an empty default; the client's
// delegate overrides the ones it needs. Held weakly by Application.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool applicationDidFinishLaunching(Application *, const QVariantMap &) { return true; }
    virtual bool applicationOpenURL(Application *, const QUrl &, const QString &) { return true; }
    virtual void applicationWillResignActive(Application *) { }
    virtual void applicationDidEnterBackground(Application *) { }
    virtual void applicationWillEnterForeground(Application *) { }
    virtual void applicationDidBecomeActive(Application *) { }
    virtual void applicationWillTerminate(Application *) { }

    // The screen that most recently appeared (screens set it themselves; no owner).
    virtual ViewController *currentViewController() const { return nullptr; }
    virtual void setCurrentViewController(ViewController *) { }
};

} // namespace Platform
