/*
 * Keeps the photo records and a row of tiles that follows them. A finished load, an added photo
 * and a removed one change m_photoListItems and then call reloadPhotoList, which builds the tiles
 * plainly the first time and later matches old tiles to the new records and animates the
 * difference. Setting the records through setPhotoListItems only stores them, so the caller has to
 * reload. Taps come in through the cell delegate methods and go on to the list's own delegate.
 */
#include "ZVEditPhotoListView.h"

#include "Animation.h"
#include "ZVDictionary.h"
#include "ZVHTTPRequest.h"
#include "ZVPhotoApi.h"
#include "ZVSettings.h"

#include <QJsonArray>

ZVEditPhotoListView::ZVEditPhotoListView(QWidget *parent)
    : QWidget(parent)
{
}

ZVEditPhotoListView::~ZVEditPhotoListView()
{
    // The QPointer reads null once the request is gone, and deleting null does nothing.
    delete m_photoListRequest.data();
}

void ZVEditPhotoListView::loadPhotoListData()
{
    // A new load drops the one still running, so two replies can't compete for the strip.
    delete m_photoListRequest.data();
    m_photoListRequest = ZVPhotoApi::photoLoad(ZVSettings::uid()).makeRequest(this);
    m_photoListRequest->setHandler(
        this, [this](ZVHTTPRequest *request, ZVHTTPRequest::Event event) { hear(request, event); });
    m_photoListRequest->startAsynchronous();
}

void ZVEditPhotoListView::hear(ZVHTTPRequest *request, ZVHTTPRequest::Event event)
{
    // Started brings no result, and a request other than the current one must not touch the list.
    if (event == ZVHTTPRequest::Event::Started || request != m_photoListRequest)
        return;
    QList<ZVPhotoDic> items;
    if (event == ZVHTTPRequest::Event::Finished) {
        for (const QJsonValue &entry : request->reply().dic().getValidArrayValueFromDic("data"))
            if (entry.isObject())
                items.append(std::make_shared<const QJsonObject>(entry.toObject()));
    }
    // Replaces the whole list, photos added since the load began included. With no records the
    // reload still makes the add tile.
    m_photoListItems = items;
    reloadPhotoList();
}

void ZVEditPhotoListView::addNewImageUrl(const QString &bigUrl, const QString &smallUrl, const QString &imageId)
{
    m_photoListItems.append(std::make_shared<const QJsonObject>(QJsonObject { { QStringLiteral("url_small"), smallUrl },
        { QStringLiteral("url_big"), bigUrl }, { QStringLiteral("id"), imageId } }));
    reloadPhotoList();
}

void ZVEditPhotoListView::delImageDic(const ZVPhotoDic &photoDic)
{
    // Compares pointers, not contents: an equal copy of a record is not found and the list stays
    // as it is.
    const qsizetype at = m_photoListItems.indexOf(photoDic);
    if (at < 0)
        return;
    m_photoListItems.removeAt(at);
    reloadPhotoList();
}

void ZVEditPhotoListView::reloadPhotoList()
{
    QList<ZVPhotoDic> records = m_photoListItems;
    // The add record goes into this local copy, never into m_photoListItems. Seven photos give
    // eight tiles, the last one for adding; eight photos give eight tiles and no add tile. An
    // empty record already at the end is taken off first, so there are not two add tiles.
    if (records.size() < kMaxPhotos) {
        if (!records.isEmpty() && records.last()->isEmpty())
            records.removeLast();
        records.append(std::make_shared<const QJsonObject>());
    }

    if (!m_built) {
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            delete child;
        m_photoCellViews.clear();
        for (int i = 0; i < records.size(); ++i) {
            auto *cell = ZVEditPhotoCellView::editPhotoCellViewWithPhotoDic(records[i], this, this);
            cell->setPhotoIndex(i);
            // Qt keeps a child hidden if it is created after its parent is shown, hence the
            // explicit show.
            cell->show();
            m_photoCellViews.append(cell);
        }
        m_built = true;
        return;
    }

    // Tiles are matched by thumbnail URL; the add tile (no URL) matches the old add tile.
    QList<ZVEditPhotoCellView *> remaining = m_photoCellViews;
    QList<ZVEditPhotoCellView *> cells;
    // A tile may be deleted while the animation runs; the QPointer then reads null and the tile is
    // skipped.
    struct Move {
        QPointer<ZVEditPhotoCellView> cell;
        QPoint from;
        QPoint to;
    };
    QList<Move> moves;
    for (int i = 0; i < records.size(); ++i) {
        const QString url = ZVDictionary(*records[i]).getValidStringValueFromDic("url_small");
        ZVEditPhotoCellView *reused = nullptr;
        // The first match is taken out of `remaining`, so two records with the same URL get two
        // different tiles. Going from a, b, add to b, add, tile b moves from index 1 to 0, the add
        // tile from 2 to 1, and a is left over to fade.
        for (ZVEditPhotoCellView *old : std::as_const(remaining)) {
            if (old->smallUrl() == url) {
                reused = old;
                break;
            }
        }
        if (reused) {
            remaining.removeOne(reused);
            // Starts from where the tile is now, which may be halfway through an earlier move.
            moves.append({ reused, reused->pos(), ZVEditPhotoCellView::positionForIndex(i) });
        } else {
            reused = ZVEditPhotoCellView::editPhotoCellViewWithPhotoDic(records[i], this, this);
            reused->setPhotoIndex(i);
            reused->show();
        }
        cells.append(reused);
    }
    QList<QPointer<ZVEditPhotoCellView>> fading;
    for (ZVEditPhotoCellView *old : std::as_const(remaining))
        fading.append(old);
    // The fading tiles leave the list before they are deleted, so the next reload cannot reuse
    // one.
    m_photoCellViews = cells;

    Platform::Animation::animate(
        this, kReloadAnimation, kReloadDuration, Platform::AnimationCurve::EaseInEaseOut,
        [moves, fading](double t) {
            for (const Move &m : moves)
                if (m.cell)
                    m.cell->move(QPoint(int(std::lround(Platform::Animation::lerp(m.from.x(), m.to.x(), t))),
                        int(std::lround(Platform::Animation::lerp(m.from.y(), m.to.y(), t)))));
            for (const auto &cell : fading)
                if (cell)
                    cell->setAlpha(1.0 - t);
        },
        [moves, fading](bool) {
            // Interrupted or not, tiles end where they belong; faded ones go away.
            for (const Move &m : moves)
                if (m.cell)
                    m.cell->move(m.to);
            for (const auto &cell : fading)
                if (cell)
                    cell->deleteLater();
        });
}

void ZVEditPhotoListView::editPhotoCellViewDidSelectedPhoto(ZVEditPhotoCellView *cell)
{
    if (auto *d = m_delegate.get())
        d->editPhotoListViewDidSelectedPhoto(this, cell);
}

void ZVEditPhotoListView::editPhotoCellViewDidSelectedAdd(ZVEditPhotoCellView *)
{
    if (auto *d = m_delegate.get())
        d->editPhotoListViewDidSelectedAdd(this);
}
