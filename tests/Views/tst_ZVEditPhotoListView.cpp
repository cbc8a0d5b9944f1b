/*
 * Runs the photo grid against a real service fixture, a scripted peer and hand-made records, and
 * checks the tiles that result. Photos come either from loadPhotoListData, which sends the request
 * and fills the grid later, or from setPhotoListItems followed by reloadPhotoList, which fills it
 * at once. The photo list and the tile list are kept in step, with one extra add tile at the end
 * while there is room. Base URL and login must be stored before a load, since the request takes
 * its address and uid from them. Animations run on a test clock moved by ZVTest::advance.
 */
#include "ScriptedPeer.h"
#include "ServiceFixture.h"
#include "TestEnvironment.h"
#include "ZVConfig.h"
#include "ZVDictionary.h"
#include "ZVEditPhotoListView.h"
#include "ZVSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QtTest>

namespace {
// Keeps the reported cells as raw pointers, so a test can check that the very tile clicked was
// passed on; the pointers hold only while the view keeps those tiles.
struct Recorder : QObject, ZVEditPhotoListViewDelegate {
    QList<ZVEditPhotoCellView *> photos;
    int adds = 0;
    void editPhotoListViewDidSelectedPhoto(ZVEditPhotoListView *, ZVEditPhotoCellView *cell) override
    {
        photos << cell;
    }
    void editPhotoListViewDidSelectedAdd(ZVEditPhotoListView *) override { ++adds; }
};

// Makes count records numbered upward from the start value, so records(2) has the ids 0 and 1.
// Each is a separate shared object, which matters because the view tells records apart by
// identity.
QList<ZVPhotoDic> records(int count, int from = 0)
{
    QList<ZVPhotoDic> out;
    for (int i = from; i < from + count; ++i)
        out << std::make_shared<const QJsonObject>(
            QJsonObject { { QStringLiteral("url_small"), QStringLiteral("http://127.0.0.1:9/s%1.jpg").arg(i) },
                { QStringLiteral("url_big"), QStringLiteral("http://127.0.0.1:9/b%1.jpg").arg(i) },
                { QStringLiteral("id"), QString::number(i) } });
    return out;
}

// Four tiles to a row, 75 pixels apart: index 5 is column 1 of row 1, at (75, 75).
QPoint tilePosition(int index)
{
    return QPoint((index % 4) * 75, (index / 4) * 75);
}
} // namespace

class tst_ZVEditPhotoListView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }

    void photosFromTheServiceWithTheAddTile()
    {
        ZVServiceFixture service;
        QVERIFY(service.isRunning());
        const auto user = service.registerUser(QStringLiteral("13800000011"));
        QVERIFY(user.isValid());
        for (int i = 0; i < 7; ++i) {
            // Each picture is one pixel wider than the one before, so the seven uploads are not
            // identical data. The loop stops at the first refused upload, since later counts rely
            // on all seven.
            const QJsonObject reply = service.upload(QStringLiteral("Api/photo_upload"),
                { { QStringLiteral("uid"), user.uid } }, ZVServiceFixture::sampleJpeg(120 + i, 90), user.token);
            QCOMPARE(ZVDictionary(reply).getValidIntValueFromDic("status", -1), 0);
        }
        ZVConfig::setApiBaseUrl(service.apiBase());
        ZVSettings::storeLogin(user.uid, user.token, QStringLiteral("13800000011"));

        Recorder delegate;
        ZVEditPhotoListView view;
        view.resize(300, 150);
        view.setDelegate(&delegate);
        view.show();
        view.loadPhotoListData();
        // Seven photos plus the add tile; the load is asynchronous, so the tiles are awaited
        // rather than read at once.
        QVERIFY(ZVTest::waitFor([&] { return view.photoCellViews().size() == 8; }));
        QCOMPARE(view.photoListItems().size(), 7);
        const auto tiles = view.photoCellViews();
        for (int i = 0; i < 8; ++i)
            QCOMPARE(tiles[i]->pos(), tilePosition(i));
        QVERIFY(!tiles[6]->isAddTile());
        // Seven photos: the eighth tile, row 2 column 4, adds.
        QVERIFY(tiles[7]->isAddTile());
        QCOMPARE(tiles[7]->pos(), QPoint(225, 75));
        // The add tile's picture is inset by 3 and is 68 wide, a photo's by 5 and 65 wide.
        QCOMPARE(tiles[7]->imageView()->geometry(), QRect(3, 3, 68, 68));
        QCOMPARE(tiles[0]->imageView()->geometry(), QRect(5, 5, 65, 65));
        // The thumbnails arrive through the image loader.
        QVERIFY(ZVTest::waitFor([&] {
            for (int i = 0; i < 7; ++i)
                if (tiles[i]->imageView()->image().isNull())
                    return false;
            return true;
        }));

        QTest::mouseClick(tiles[7]->button(), Qt::LeftButton);
        QCOMPARE(delegate.adds, 1);
        QTest::mouseClick(tiles[2]->button(), Qt::LeftButton);
        QCOMPARE(delegate.photos, QList<ZVEditPhotoCellView *> { tiles[2] });
        // Compares shared pointers: the tile must hold the same record object as the list, as
        // delImageDic relies on that to find it.
        QCOMPARE(delegate.photos[0]->photoDic(), view.photoListItems()[2]);

        // An eighth photo takes the add tile's place and there is no add tile any more.
        view.addNewImageUrl(QStringLiteral("http://127.0.0.1:9/big8.jpg"),
            QStringLiteral("http://127.0.0.1:9/small8.jpg"), QStringLiteral("88"));
        QCOMPARE(view.photoCellViews().size(), 8);
        // Just over the 0.3 seconds of the tile animation, so positions are final when they are
        // read below.
        ZVTest::advance(0.31);
        for (const ZVEditPhotoCellView *tile : view.photoCellViews())
            QVERIFY(!tile->isAddTile());
        QCOMPARE(view.photoCellViews()[7]->smallUrl(), QStringLiteral("http://127.0.0.1:9/small8.jpg"));
        QCOMPARE(view.photoCellViews()[7]->pos(), QPoint(225, 75));
    }

    void deletingMovesLaterTilesBack()
    {
        ZVEditPhotoListView view;
        view.resize(300, 150);
        view.setPhotoListItems(records(5));
        view.reloadPhotoList();
        const auto before = view.photoCellViews();
        QCOMPARE(before.size(), 6);
        // Becomes null by itself once the tile is destroyed, so it can be asked safely during and
        // after the fade.
        QPointer<ZVEditPhotoCellView> deleted = before[1];

        // An equal record is not the record: nothing happens.
        view.delImageDic(std::make_shared<const QJsonObject>(*view.photoListItems()[1]));
        QCOMPARE(view.photoListItems().size(), 5);

        view.delImageDic(view.photoListItems()[1]);
        QCOMPARE(view.photoListItems().size(), 4);
        const auto after = view.photoCellViews();
        QCOMPARE(after.size(), 5);
        QCOMPARE(after[0], before[0]);
        QCOMPARE(after[1], before[2]);
        QCOMPARE(after[4], before[5]); // the add tile is reused too
        // Half way through the animation: the tile that was at index 2 is between x = 150 and x =
        // 75, and the deleted one is partly faded. The list itself has already shrunk by now; only
        // the picture lags behind.
        ZVTest::advance(0.15);
        QVERIFY(after[1]->pos().x() < tilePosition(2).x() && after[1]->pos().x() > tilePosition(1).x());
        QVERIFY(deleted && deleted->alpha() > 0.0 && deleted->alpha() < 1.0);
        ZVTest::advance(0.16);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(after[i]->pos(), tilePosition(i));
        // The tile is freed through a deferred delete, which waits for the event loop; sending it
        // here makes the check below independent of timing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(deleted.isNull());
    }

    void requestAndBadReplies()
    {
        ZVTest::ScriptedPeer peer;
        QVERIFY(peer.isListening());
        ZVConfig::setApiBaseUrl(peer.baseUrl());
        ZVSettings::storeLogin(QStringLiteral("42"), QStringLiteral("tok"), QStringLiteral("13800000042"));
        // Five entries, of which only the two objects count. The string, the number and the null
        // are skipped, and an empty big URL does not rule a record out, so the grid ends with two
        // photos and the add tile.
        const QJsonArray data = { QJsonObject { { "url_small", "http://127.0.0.1:9/a.jpg" },
                                      { "url_big", "http://127.0.0.1:9/A.jpg" }, { "id", "1" } },
            "junk", 7, QJsonValue(),
            QJsonObject { { "url_small", "http://127.0.0.1:9/b.jpg" }, { "url_big", "" }, { "id", "2" } } };
        peer.enqueue(ZVTest::ScriptedReply::json(
            QJsonDocument(QJsonObject { { "status", 0 }, { "data", data } }).toJson(QJsonDocument::Compact)));
        ZVEditPhotoListView view;
        view.resize(300, 150);
        view.loadPhotoListData();
        QVERIFY(ZVTest::waitFor([&] { return view.photoCellViews().size() == 3; }));
        QCOMPARE(view.photoListItems().size(), 2);
        const ZVTest::RecordedRequest sent = peer.lastRequest();
        QCOMPARE(sent.path, QByteArray("/Api/photo_load"));
        // Compared as an ordered list, so the sequence of the form fields is part of the check, as
        // is sending start_id even when it is empty.
        const QList<QPair<QString, QString>> expected
            = { { QStringLiteral("uid"), QStringLiteral("42") }, { QStringLiteral("limit"), QStringLiteral("80") },
                  { QStringLiteral("start_id"), QString() }, { QStringLiteral("type"), QStringLiteral("after") } };
        QCOMPARE(sent.formItems(), expected);

        // A failed list (service error, a page instead of JSON) leaves only the add tile.
        peer.enqueue(ZVTest::ScriptedReply::json("{\"status\":5,\"info\":\"no\"}"));
        // Must be registered before the load that logs the line; the test also fails if the
        // message never appears.
        QTest::ignoreMessage(QtInfoMsg, "err status = 5, info = no");
        view.loadPhotoListData();
        QVERIFY(ZVTest::waitFor([&] { return view.photoListItems().isEmpty(); }));
        ZVTest::advance(0.31);
        QCOMPARE(view.photoCellViews().size(), 1);
        QVERIFY(view.photoCellViews()[0]->isAddTile());

        peer.enqueue(ZVTest::ScriptedReply::text("<html><body>gateway</body></html>", "text/html"));
        // The failed load before this left the list empty. Without two records put in first, the
        // wait below would be met at once and prove nothing about the HTML reply.
        view.setPhotoListItems(records(2));
        view.reloadPhotoList();
        view.loadPhotoListData();
        QVERIFY(ZVTest::waitFor([&] { return view.photoListItems().isEmpty(); }));
    }
};

QTEST_MAIN(tst_ZVEditPhotoListView)
#include "tst_ZVEditPhotoListView.moc"
