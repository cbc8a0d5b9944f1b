#pragma once

#include "ActivityIndicatorView.h"
#include "ScrollView.h"
#include "WeakDelegate.h"
#include "ZVRefreshTableHeaderDelegate.h"

#include <QLabel>
#include <QWidget>

// The pull-to-refresh header that sits just above a list's first row. Pulled down past 60
// points it offers "release to refresh"; let go there, it reports to its delegate and holds
// itself open (60 points) with a spinner until the screen says the load is done.
class ZVRefreshTableHeaderView : public QWidget {
    Q_OBJECT
public:
    enum State { Pulling = 0, Normal = 1, Loading = 2 };

    static constexpr double kTriggerDistance = 60.0;
    static constexpr double kArrowTurnDuration = 0.15;
    static constexpr double kOpenDuration = 0.2;
    static constexpr double kCloseDuration = 0.3;

    explicit ZVRefreshTableHeaderView(const QSize &size, QWidget *parent = nullptr);

    void setDelegate(ZVRefreshTableHeaderDelegate *delegate) { m_delegate = delegate; }
    ZVRefreshTableHeaderDelegate *delegate() const { return m_delegate.get(); }

    int pullRefreshState() const { return m_pullRefreshState; }
    QLabel *statusLabel() const { return m_statusLabel; }
    Platform::ActivityIndicatorView *activityView() const { return m_activityView; }
    // The arrow's turn in degrees: 180 pointing down (normal), 0 upright (pulling).
    double arrowRotation() const { return m_arrowRotation; }
    bool isArrowVisible() const { return m_arrowVisible; }

    // Texts of the normal and pulling states; empty means the standard text. Setting one
    // shows it at once when the header is in that state.
    QString stateNormalMsg() const { return m_stateNormalMsg; }
    void setStateNormalMsg(const QString &msg);
    QString statePullingMsg() const { return m_statePullingMsg; }
    void setStatePullingMsg(const QString &msg);

    void setState(int state);

    // Fed by the screen from its scroll view's delegate calls.
    void refreshScrollViewDidScroll(Platform::ScrollView *scrollView);
    void refreshScrollViewDidEndDragging(Platform::ScrollView *scrollView);
    void refreshScrollViewDataSourceDidFinishedLoading(Platform::ScrollView *scrollView);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool delegateIsLoading();
    void layoutViews();
    void turnArrow(double degrees, bool animated);
    QRectF arrowRect() const;

    Platform::WeakDelegate<ZVRefreshTableHeaderDelegate> m_delegate;
    int m_pullRefreshState = Normal;
    QLabel *m_statusLabel;
    Platform::ActivityIndicatorView *m_activityView;
    QPixmap m_arrow;
    double m_arrowRotation = 180.0;
    bool m_arrowVisible = true;
    QString m_stateNormalMsg;
    QString m_statePullingMsg;
};
