#pragma once

#include "WeakRef.h"
#include "ZVEditPhotoCellView.h"
#include "ZVHTTPRequest.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class ZVEditPhotoListView;

class ZVEditPhotoListViewDelegate {
public:
    virtual ~ZVEditPhotoListViewDelegate() = default;
    // The screen reads the tile's photoDic().
    virtual void editPhotoListViewDidSelectedPhoto(ZVEditPhotoListView *list, ZVEditPhotoCellView *cell)
    {
        (void)list;
        (void)cell;
    }
    virtual void editPhotoListViewDidSelectedAdd(ZVEditPhotoListView *list) { (void)list; }
};

// The logged-in user's photos as thumbnails, four to a row, with an add tile after the last
// while there are fewer than eight. It loads the list from the service itself; the editing
// screen adds and removes records after its own uploads and deletions.
class ZVEditPhotoListView : public QWidget, public ZVEditPhotoCellViewDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxPhotos = 8;
    static constexpr double kReloadDuration = 0.3;
    static inline const QString kReloadAnimation = QStringLiteral("reloadPhotos");

    explicit ZVEditPhotoListView(QWidget *parent = nullptr);
    ~ZVEditPhotoListView() override;

    ZVEditPhotoListViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ZVEditPhotoListViewDelegate *delegate) { m_delegate.reset(delegate); }
    const QList<ZVPhotoDic> &photoListItems() const { return m_photoListItems; }
    void setPhotoListItems(const QList<ZVPhotoDic> &items) { m_photoListItems = items; }
    const QList<ZVEditPhotoCellView *> &photoCellViews() const { return m_photoCellViews; }
    ZVHTTPRequest *photoListRequest() const { return m_photoListRequest; }

    void loadPhotoListData();
    void reloadPhotoList();
    void addNewImageUrl(const QString &bigUrl, const QString &smallUrl, const QString &imageId);
    void delImageDic(const ZVPhotoDic &photoDic);

    void editPhotoCellViewDidSelectedPhoto(ZVEditPhotoCellView *cell) override;
    void editPhotoCellViewDidSelectedAdd(ZVEditPhotoCellView *cell) override;

private:
    // The list's reply fills the strip; a failed or cancelled load empties it.
    void hear(ZVHTTPRequest *request, ZVHTTPRequest::Event event);

    Platform::WeakRef<ZVEditPhotoListViewDelegate> m_delegate;
    QList<ZVPhotoDic> m_photoListItems;
    QList<ZVEditPhotoCellView *> m_photoCellViews;
    QPointer<ZVHTTPRequest> m_photoListRequest;
    bool m_built = false;
};
