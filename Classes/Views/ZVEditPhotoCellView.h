#pragma once

#include "ImageView.h"
#include "WeakRef.h"

#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <memory>

class ZVEditPhotoCellView;

// One photo record {"url_small", "url_big", "id"}, shared by identity: the strip removes the
// very record it was given. The add tile's record is empty.
using ZVPhotoDic = std::shared_ptr<const QJsonObject>;

class ZVEditPhotoCellViewDelegate {
public:
    virtual ~ZVEditPhotoCellViewDelegate() = default;
    virtual void editPhotoCellViewDidSelectedPhoto(ZVEditPhotoCellView *cell) { (void)cell; }
    virtual void editPhotoCellViewDidSelectedAdd(ZVEditPhotoCellView *cell) { (void)cell; }
};

// A 75 x 75 tile of the photo strip: a thumbnail (fetched by URL) or the add tile.
class ZVEditPhotoCellView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 75;
    static constexpr int kColumns = 4;

    static ZVEditPhotoCellView *editPhotoCellViewWithPhotoDic(
        const ZVPhotoDic &photoDic, ZVEditPhotoCellViewDelegate *delegate, QWidget *parent = nullptr);

    ZVEditPhotoCellViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ZVEditPhotoCellViewDelegate *delegate) { m_delegate.reset(delegate); }
    const ZVPhotoDic &photoDic() const { return m_photoDic; }
    QString smallUrl() const;
    bool isAddTile() const { return smallUrl().isEmpty(); }
    Platform::ImageView *imageView() const { return m_imageView; }
    QPushButton *button() const { return m_button; }

    void loadData();
    void loadDataWithSmallUrl(const QString &url);
    void loadDataWithAddStyle();
    // Places the tile at column index mod 4, row index / 4.
    void setPhotoIndex(int index);
    static QPoint positionForIndex(int index);

    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);

public Q_SLOTS:
    void doSelected();

private:
    ZVEditPhotoCellView(const ZVPhotoDic &photoDic, ZVEditPhotoCellViewDelegate *delegate, QWidget *parent);
    void addButton();

    Platform::WeakRef<ZVEditPhotoCellViewDelegate> m_delegate;
    ZVPhotoDic m_photoDic;
    QPointer<Platform::ImageView> m_imageView;
    QPointer<QPushButton> m_button;
    double m_alpha = 1.0;
};
