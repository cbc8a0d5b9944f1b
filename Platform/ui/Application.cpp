/*
 * Holds the process-wide application object, which ties one root view controller to one key window
 * and sets up the font, palette, style sheet and translations. setRootViewController and
 * setKeyWindow can come in either order: each attaches the root's view to the window, and an event
 * filter on the window's root view keeps the sizes equal. Both are held in QPointers, so one
 * destroyed elsewhere reads as null.
 */
#include "Application.h"

#include "FirstFrame.h"
#include "StyleSheet.h"
#include "ViewController.h"
#include "WindowShell.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QPalette>
#include <QTranslator>
#include <QWidget>

namespace Platform {

bool Application::isActive()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return true;
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// The looks are tried once here, before the object exists. If no QApplication is running at that
// first call, installAppLooks has to be called again directly, since later calls to shared() only
// return the object.
Application *Application::shared()
{
    static Application *app = [] {
        installAppLooks();
        return new Application;
    }();
    return app;
}

Application::Application() = default;

// Makes a new window also when the earlier one has been destroyed.
WindowShell *Application::keyWindow()
{
    if (!m_keyWindow) {
        setKeyWindow(new WindowShell);
        FirstFrame::watch(m_keyWindow);
    }
    return m_keyWindow;
}

WindowShell *Application::existingKeyWindow() const
{
    return m_keyWindow;
}

// Moves the resize filter from the old window to the new one and takes a loaded root view along; a
// view not yet loaded is left for later. Null clears the key window.
void Application::setKeyWindow(WindowShell *window)
{
    if (m_keyWindow == window)
        return;
    if (m_keyWindow)
        m_keyWindow->rootView()->removeEventFilter(this);
    m_keyWindow = window;
    if (m_keyWindow) {
        m_keyWindow->rootView()->installEventFilter(this);
        if (m_root && m_root->isViewLoaded()) {
            m_root->view()->setParent(m_keyWindow->rootView());
            // Needed because changing the parent hides a widget.
            m_root->view()->show();
            layoutRoot();
        }
    }
}

// The old root is told it is disappearing before its view is hidden. Setting the same controller
// again does nothing; null removes the root and puts nothing in its place.
void Application::setRootViewController(ViewController *vc)
{
    if (m_root == vc)
        return;
    if (ViewController *old = m_root) {
        old->beginAppearanceTransition(false, false);
        old->endAppearanceTransition();
        if (old->isViewLoaded())
            old->view()->hide();
        // Deleted only while the application is still its parent; a controller that has been given
        // another parent is left alone.
        if (old->parent() == this)
            old->deleteLater();
    }
    m_root = vc;
    if (!vc)
        return;
    vc->removeFromParentViewController();
    vc->setParent(this);
    // May create the window, which runs setKeyWindow with m_root already set to the new
    // controller.
    WindowShell *shell = keyWindow();
    QWidget *v = vc->view();
    v->setParent(shell->rootView());
    layoutRoot();
    v->show();
    // Puts the root's view beneath whatever else the window's root view holds.
    v->lower();
    updateStatusBar();
    // Reported last, when the view has its parent, its size and is shown.
    vc->beginAppearanceTransition(true, false);
    vc->endAppearanceTransition();
}

ViewController *Application::rootViewController() const
{
    return m_root;
}

void Application::layoutRoot()
{
    if (m_root && m_root->isViewLoaded() && m_keyWindow)
        m_root->view()->setGeometry(m_keyWindow->rootView()->rect());
}

void Application::updateStatusBar()
{
    if (m_root && m_keyWindow)
        m_keyWindow->setLightStatusBar(m_root->preferredStatusBarStyle() == StatusBarStyle::LightContent);
}

bool Application::eventFilter(QObject *watched, QEvent *event)
{
    if (m_keyWindow && watched == m_keyWindow->rootView() && event->type() == QEvent::Resize)
        layoutRoot();
    return QObject::eventFilter(watched, event);
}

QString Application::appFontFamily()
{
    return QStringLiteral("WenQuanYi Micro Hei");
}

QFont Application::appFont(int pointSize)
{
    QFont f(appFontFamily());
    // Sized in pixels, so the screen's DPI setting does not scale the text: 14 means 14 logical
    // pixels.
    f.setPixelSize(pointSize);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

void Application::installAppFont()
{
    // Returns before the flag is set, so a call made too early does not block a later one.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QApplication::setFont(appFont(14));
}

void Application::installAppLooks()
{
    installAppFont();
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    static bool installed = false;
    if (installed)
        return;
    // Set before the sheet is read, so an empty sheet is not tried again.
    installed = true;
    const StyleSheet &sheet = StyleSheet::app();
    if (sheet.text().isEmpty())
        return;
    // The theme colour is named once in the sheet; as the palette's highlight it reaches the
    // rules that say palette(highlight) and the widgets that paint it.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Highlight, sheet.color(QStringLiteral("accent")));
    // The palette goes in before the sheet, so the accent is in place when the rules that use it
    // are applied.
    QApplication::setPalette(palette);
    qApp->setStyleSheet(sheet.text());
}

// The flag is set only on success, so a call that came before the application object, or found no
// file, can be repeated.
bool Application::installQtTranslations()
{
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return installed;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Kept for the rest of the process, as the application uses it.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        qInfo().noquote() << "Qt's Chinese translations not found in" << folder << "; Qt's own texts stay in English";
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = true;
    return true;
}

} // namespace Platform
