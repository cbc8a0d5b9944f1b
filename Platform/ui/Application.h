#pragma once

#include "ApplicationDelegate.h"
#include "WeakRef.h"

#include <QFont>
#include <QObject>
#include <QPointer>

namespace Platform {

class ViewController;
class WindowShell;

// The one application object: its delegate, the key window and the screen at its root.
class Application : public QObject {
    Q_OBJECT
public:
    static Application *shared();

    ApplicationDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ApplicationDelegate *delegate) { m_delegate.reset(delegate); }

    // The phone's foreground: the application's window is the active one. Without a desktop
    // (the offscreen platform of tests and renders) nothing can take the focus, so it counts
    // as active.
    static bool isActive();

    // The window screens are shown in; made on first use.
    WindowShell *keyWindow();
    // The key window if one has been made; never makes one.
    WindowShell *existingKeyWindow() const;
    void setKeyWindow(WindowShell *window);

    // Hosts `vc` full size in the key window and tells it it has appeared. The application owns
    // the root; an earlier root disappears and is deleted later.
    void setRootViewController(ViewController *vc);
    ViewController *rootViewController() const;

    // The client's font (WenQuanYi Micro Hei): installed as the application font once, for the
    // app, the tests and the gallery alike.
    static void installAppFont();
    // The font and the application style sheet (:/style/zelvo.qss, when the program carries
    // it), installed once at start so the app, the tests and the gallery look the same. The
    // sheet's accent colour becomes the palette's highlight, the theme colour.
    static void installAppLooks();
    static QString appFontFamily();
    // The client's font at a size in points (pixels on the 320-point canvas).
    static QFont appFont(int pointSize);
    // Qt's own texts (dialog buttons, the file chooser) in the client's language, Chinese, from
    // Qt's translations (Debian: qt6-translations-l10n). Once; false when they are not there.
    static bool installQtTranslations();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Application();
    void layoutRoot();
    void updateStatusBar();

    WeakRef<ApplicationDelegate> m_delegate;
    QPointer<WindowShell> m_keyWindow;
    QPointer<ViewController> m_root;
};

} // namespace Platform
