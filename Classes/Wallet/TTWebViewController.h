#pragma once

#include "ZVBaseViewController.h"
#include "ui_TTWebViewController.h"

#include <QByteArray>
#include <QUrl>

// A page of the service's web site under the title bar: the coin exchange page, loaded with a
// POST of `postBody` when one is given (a login never travels in the address), else a GET.
class TTWebViewController : public ZVScreen<Ui::TTWebViewController> {
    Q_OBJECT
public:
    explicit TTWebViewController(const QUrl &url, const QByteArray &postBody = {}, QObject *parent = nullptr);
    ~TTWebViewController() override;

    QUrl url() const { return m_url; }
    Platform::WebView *mainWebView() const { return ui.mainWebView; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    QUrl m_url;
    QByteArray m_postBody;
};
