/*
 * Runs the picture endpoints of a live service and checks the replies by status number and info
 * text, then fetches the returned addresses back to look at the picture really served. One fixture
 * and the accounts alice and bob are made in initTestCase and shared by the slots, so pictures
 * uploaded by one test stay in alice's album for later ones. For that reason the tests compare
 * file counts before and after, look at the last list entry, or register a fresh account where the
 * exact album matters. Bob must keep an empty album, because one test relies on it.
 */
#include "ServiceFixture.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QtTest>

// Pictures: avatars and the photo album, what counts as an acceptable upload, and who may
// delete what.
class tst_ServicePhotos : public QObject {
    Q_OBJECT
private:
    // Owned here: made in initTestCase, deleted in cleanupTestCase. Starting at nullptr keeps that
    // delete harmless if nothing was created.
    ZVServiceFixture *service = nullptr;
    ZVServiceFixture::Account alice;
    ZVServiceFixture::Account bob;

    // A reply without a numeric status gives -1, so a missing field cannot pass for the success
    // value 0.
    static int status(const QJsonObject &reply) { return reply.value(QStringLiteral("status")).toInt(-1); }
    static QString info(const QJsonObject &reply) { return reply.value(QStringLiteral("info")).toString(); }
    static QJsonObject data(const QJsonObject &reply) { return reply.value(QStringLiteral("data")).toObject(); }

    // Any failure (an address outside the service, a status other than 200, another content type,
    // undecodable bytes) comes back as a null image. Its size is 0 × 0, so callers can compare
    // sizes directly without a separate null check.
    QImage fetchImage(const QString &url)
    {
        if (!url.startsWith(service->apiBase()))
            return {};
        // The fixture takes paths relative to its base, while the service hands out full
        // addresses, so the base is cut off first.
        const auto reply = service->request("GET", url.mid(service->apiBase().size()));
        if (reply.httpStatus != 200 || reply.header("Content-Type") != "image/jpeg")
            return {};
        return QImage::fromData(reply.body, "JPEG");
    }
    // The owner's uid picks the album and the viewer's token signs the request, so the two may
    // differ. The defaults ask for up to 80 entries from the beginning. A reply with no data array
    // gives an empty list, so a test that cares about a refusal reads the status itself.
    QJsonArray photoList(const ZVServiceFixture::Account &owner, const ZVServiceFixture::Account &viewer,
        const QString &startId = {}, const QString &type = QStringLiteral("after"),
        const QString &limit = QStringLiteral("80"))
    {
        return service
            ->post(QStringLiteral("Api/photo_load"),
                { { QStringLiteral("uid"), owner.uid }, { QStringLiteral("limit"), limit },
                    { QStringLiteral("start_id"), startId }, { QStringLiteral("type"), type } },
                viewer.token)
            .value(QStringLiteral("data"))
            .toArray();
    }
    QJsonObject uploadPhoto(const ZVServiceFixture::Account &owner, int width = 640, int height = 480)
    {
        return uploadPhotoBytes(owner, ZVServiceFixture::sampleJpeg(width, height));
    }
    // Takes raw bytes so that a test can send a file it has altered; uid and token come from the
    // same account.
    QJsonObject uploadPhotoBytes(const ZVServiceFixture::Account &owner, const QByteArray &jpeg)
    {
        return service->upload(
            QStringLiteral("Api/photo_upload"), { { QStringLiteral("uid"), owner.uid } }, jpeg, owner.token);
    }

private Q_SLOTS:
    void initTestCase()
    {
        service = new ZVServiceFixture;
        QVERIFY(service->isRunning());
        alice = service->registerUser(QStringLiteral("13500000001"));
        bob = service->registerUser(QStringLiteral("13500000002"));
        // A failure here keeps QtTest from running the slots, which use the service and both
        // accounts without checking them again.
        QVERIFY(alice.isValid() && bob.isValid());
    }
    void cleanupTestCase() { delete service; }

    void avatarUploadAndProfile()
    {
        // Registration's profile step uploads without uid; profile editing sends it.
        const QJsonObject first
            = service->upload(QStringLiteral("Api/upload_image"), {}, ZVServiceFixture::sampleJpeg(), alice.token);
        QCOMPARE(status(first), 0);
        const QString url = data(first).value(QStringLiteral("image")).toString();
        // 64 × 48 is the size of sampleJpeg() when called without arguments; the stored avatar
        // keeps it.
        QCOMPARE(fetchImage(url).size(), QSize(64, 48));
        QCOMPARE(status(service->upload(QStringLiteral("Api/upload_image"), { { QStringLiteral("uid"), alice.uid } },
                     ZVServiceFixture::sampleJpeg(), alice.token)),
            0);

        QCOMPARE(status(service->post(QStringLiteral("Api/user_update"),
                     { { QStringLiteral("uid"), alice.uid }, { QStringLiteral("image"), url } }, alice.token)),
            0);
        // Read with bob's token, so this shows what another user sees: the same address that alice
        // set.
        const QJsonObject seen
            = data(service->post(QStringLiteral("Api/user_info"), { { QStringLiteral("uid"), alice.uid } }, bob.token));
        QCOMPARE(seen.value(QStringLiteral("image")).toString(), url);

        // Bob cannot take Alice's picture as his own, nor any address we did not hand out.
        for (const QString &image :
            { url, QStringLiteral("http://evil.example/x.jpg"), QStringLiteral("../zelvo.sqlite") }) {
            const QJsonObject refused
                = service->post(QStringLiteral("Api/user_update"), { { QStringLiteral("image"), image } }, bob.token);
            // All three get the same status and text, so the reply does not reveal whether an
            // address exists and belongs to someone else.
            QCOMPARE(status(refused), 2);
            QCOMPARE(info(refused), QStringLiteral("头像图片无效，请重新上传"));
        }
        // No token at all gives 10, kept apart from 2 for bad input and from 11 for touching
        // another user's photo.
        QCOMPARE(
            status(service->upload(QStringLiteral("Api/upload_image"), {}, ZVServiceFixture::sampleJpeg(), QString())),
            10);
    }

    // A small JPEG whose frame header claims another size: a few hundred bytes that would
    // decode into a picture of width × height.
    static QByteArray claimingSize(int width, int height)
    {
        QByteArray jpeg = ZVServiceFixture::sampleJpeg(8, 8);
        // FF C0 marks a baseline frame header. After the two marker bytes come two for the length
        // and one for the precision, so the height starts at offset 5 and the width at offset 7.
        const qsizetype sof = jpeg.indexOf("\xff\xc0");
        // Without such a header the result is empty, and the row using it would fail on the wrong
        // info text instead of passing by accident.
        if (sof < 0)
            return {};
        // Both sizes are stored high byte first: 5700 is 0x1644, written as 0x16 and 0x44. The
        // pixel data stays that of the 8 × 8 picture.
        jpeg[sof + 5] = char(height >> 8);
        jpeg[sof + 6] = char(height & 0xff);
        jpeg[sof + 7] = char(width >> 8);
        jpeg[sof + 8] = char(width & 0xff);
        return jpeg;
    }

    // Each row pairs the bytes to upload with the exact info text expected, so a file refused for
    // the wrong reason fails too.
    void refusesWhatIsNotAJpeg_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expectedInfo");
        QImage png(10, 10, QImage::Format_RGB32);
        png.fill(Qt::red);
        QByteArray pngBytes;
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
        QByteArray oversized = ZVServiceFixture::sampleJpeg();
        // Zeros pad a complete JPEG to 10,485,761 bytes, one more than 10 MB. The picture in front
        // is intact, so the length is what gets it refused.
        oversized.append(QByteArray(10 * 1024 * 1024 + 1 - oversized.size(), '\0'));

        QTest::newRow("png") << pngBytes << "图片格式不正确，请上传JPEG图片";
        QTest::newRow("text") << QByteArray("<html>not an image</html>") << "图片格式不正确，请上传JPEG图片";
        // The first four bytes are a proper JPEG start; the row shows that matching them is not
        // enough to be accepted.
        QTest::newRow("jpeg magic, junk after")
            << QByteArray("\xff\xd8\xff\xe0").append(QByteArray(2000, 'x')) << "图片格式不正确，请上传JPEG图片";
        QTest::newRow("truncated jpeg") << ZVServiceFixture::sampleJpeg().left(20) << "图片格式不正确，请上传JPEG图片";
        QTest::newRow("over 10 MB") << oversized << "图片不能超过10MB";
        QTest::newRow("empty") << QByteArray() << "请选择要上传的图片";
        // At four bytes per pixel this claim would unpack to 129,960,000 bytes, although the
        // upload itself is tiny.
        QTest::newRow("claims 5700 × 5700") << claimingSize(5700, 5700) << "图片尺寸过大，长宽不能超过4096像素";
        // One pixel over the limit on one side and only 8 on the other: 32,776 pixels in all, so
        // each side has to be checked and not just the area.
        QTest::newRow("claims 4097 wide") << claimingSize(4097, 8) << "图片尺寸过大，长宽不能超过4096像素";
    }
    void refusesWhatIsNotAJpeg()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expectedInfo);
        // Reads the image directory afresh on every call, so the counts before and after the
        // uploads can be compared.
        const auto countImages
            = [this] { return QDir(service->dataDir() + QStringLiteral("/images")).entryList(QDir::Files).size(); };
        const auto before = countImages();
        // Avatar and album uploads must refuse the same files with the same words.
        for (const char *path : { "Api/upload_image", "Api/photo_upload" }) {
            const QJsonObject reply
                = service->upload(QLatin1String(path), { { QStringLiteral("uid"), alice.uid } }, bytes, alice.token);
            QCOMPARE(status(reply), 2);
            QCOMPARE(info(reply), expectedInfo);
        }
        // A refused upload must leave no file behind on either path.
        QCOMPARE(countImages(), before);
    }

    void uploadsAreStoredWithoutTheirMetadata()
    {
        // An EXIF block with a position in it, right after the start marker.
        const QByteArray exif = QByteArray("Exif\0\0", 6) + "GPSLatitude 31.2304 N GPSLongitude 121.4737 E";
        QByteArray jpeg = ZVServiceFixture::sampleJpeg(32, 32);
        // A JPEG segment's length counts its own two bytes but not the marker. Here 6 + 45 bytes
        // of data give 51, so the field holds 53, written as 0x00 0x35.
        const quint16 length = quint16(exif.size() + 2);
        // Offset 2 is just past the FF D8 start marker, the place where readers expect an APP1
        // block.
        jpeg.insert(2, QByteArray("\xff\xe1") + char(length >> 8) + char(length & 0xff) + exif);
        // Makes sure the altered file is still a readable JPEG; otherwise the uploads below would
        // be refused and prove nothing about metadata.
        QVERIFY(!QImage::fromData(jpeg, "JPEG").isNull());

        const QJsonObject avatar = service->upload(QStringLiteral("Api/upload_image"), {}, jpeg, alice.token);
        QCOMPARE(status(avatar), 0);
        const QJsonObject photo = uploadPhotoBytes(alice, jpeg);
        QCOMPARE(status(photo), 0);
        for (const QString &url : { data(avatar).value(QStringLiteral("image")).toString(),
                 data(photo).value(QStringLiteral("big_image")).toString() }) {
            const auto served = service->request("GET", url.mid(service->apiBase().size()));
            QCOMPARE(served.httpStatus, 200);
            // Tells browsers to keep to the declared image type and not guess another from the
            // content.
            QCOMPARE(served.header("X-Content-Type-Options"), QByteArray("nosniff"));
            QVERIFY(!served.body.contains("GPSLatitude"));
            QVERIFY(!served.body.contains("Exif"));
            // The block is gone but the picture is not: it still decodes at its full size.
            QCOMPARE(QImage::fromData(served.body, "JPEG").size(), QSize(32, 32));
        }
    }

    void albumUploadMakesAThumbnail()
    {
        const QJsonObject reply = uploadPhoto(alice, 640, 960);
        QCOMPARE(status(reply), 0);
        const QString insertId = reply.value(QStringLiteral("insert_id")).toString();
        QVERIFY(!insertId.isEmpty());
        const QImage big = fetchImage(data(reply).value(QStringLiteral("big_image")).toString());
        const QImage small = fetchImage(data(reply).value(QStringLiteral("small_image")).toString());
        QCOMPARE(big.size(), QSize(640, 960));
        QVERIFY(!small.isNull());
        // The thumbnail keeps the proportions: 960 / 4 = 240 high and 640 / 4 = 160 wide.
        QCOMPARE(small.height(), 240);
        QCOMPARE(small.width(), 160);

        const QJsonArray list = photoList(alice, alice);
        QVERIFY(!list.isEmpty());
        // Alice's album may already hold photos from earlier tests. The default listing runs from
        // oldest to newest, so the new photo is the last entry, as long as the album stays within
        // the limit of 80.
        const QJsonObject last = list.last().toObject();
        QCOMPARE(last.value(QStringLiteral("id")).toString(), insertId);
        // The list calls the two addresses url_big and url_small, the upload reply big_image and
        // small_image; the values must agree.
        QCOMPARE(last.value(QStringLiteral("url_big")).toString(),
            data(reply).value(QStringLiteral("big_image")).toString());
        QCOMPARE(last.value(QStringLiteral("url_small")).toString(),
            data(reply).value(QStringLiteral("small_image")).toString());
    }

    void listsAnyonesAlbumInOrderAndPages()
    {
        // A fresh account, because the comparisons below need an album holding exactly these three
        // photos.
        const auto carol = service->registerUser(QStringLiteral("13500000003"));
        QStringList ids;
        for (int i = 0; i < 3; ++i)
            ids << uploadPhoto(carol, 100 + i, 80).value(QStringLiteral("insert_id")).toString();
        const auto idsOf = [](const QJsonArray &list) {
            QStringList out;
            for (const auto &v : list)
                out << v.toObject().value(QStringLiteral("id")).toString();
            return out;
        };
        QCOMPARE(idsOf(photoList(carol, bob)), ids); // others may look
        // start_id itself is left out: starting after the first id gives the second and third.
        QCOMPARE(idsOf(photoList(carol, carol, ids[0])), ids.mid(1));
        // An empty start_id with limit 2 gives the first page, the two oldest.
        QCOMPARE(idsOf(photoList(carol, carol, {}, QStringLiteral("after"), QStringLiteral("2"))), ids.mid(0, 2));
        // Going backwards changes which photos are chosen, not their order: before the third come
        // the first and second, still oldest first.
        QCOMPARE(idsOf(photoList(carol, carol, ids[2], QStringLiteral("before"))), ids.mid(0, 2));
        QCOMPARE(photoList(bob, alice).size(), 0);
        // An unknown uid is answered with 3 and not with an empty list, which is what an existing
        // user without photos gets.
        QCOMPARE(status(service->post(QStringLiteral("Api/photo_load"),
                     { { QStringLiteral("uid"), QStringLiteral("999999") } }, alice.token)),
            3);
    }

    void onlyTheOwnerDeletes()
    {
        const QJsonObject uploaded = uploadPhoto(alice);
        const QString id = uploaded.value(QStringLiteral("insert_id")).toString();
        // Kept as a path so the picture file can be requested again after each delete attempt.
        const QString bigPath
            = data(uploaded).value(QStringLiteral("big_image")).toString().mid(service->apiBase().size());

        const QJsonObject refused
            = service->post(QStringLiteral("Api/photo_delete"), { { QStringLiteral("insert_id"), id } }, bob.token);
        QCOMPARE(status(refused), 11);
        QCOMPARE(info(refused), QStringLiteral("不能删除别人的照片"));
        // The refused attempt must not have touched the file.
        QCOMPARE(service->request("GET", bigPath).httpStatus, 200);

        QCOMPARE(status(service->post(
                     QStringLiteral("Api/photo_delete"), { { QStringLiteral("insert_id"), id } }, alice.token)),
            0);
        // Deleting removes the picture itself, not just its entry in the list.
        QCOMPARE(service->request("GET", bigPath).httpStatus, 404);
        for (const auto &v : photoList(alice, alice))
            QVERIFY(v.toObject().value(QStringLiteral("id")).toString() != id);
        // Deleting the same photo again gives 3, since the id no longer exists.
        QCOMPARE(status(service->post(
                     QStringLiteral("Api/photo_delete"), { { QStringLiteral("insert_id"), id } }, alice.token)),
            3);
        // An id that is not a plain number gives 2 for bad input, and not the 3 of a number that
        // matches nothing.
        QCOMPARE(status(service->post(QStringLiteral("Api/photo_delete"),
                     { { QStringLiteral("insert_id"), QStringLiteral("1 OR 1=1") } }, alice.token)),
            2);
    }
};

// The class has Q_OBJECT and lives in a .cpp, so the moc file must be included below it or the
// test does not link.
QTEST_MAIN(tst_ServicePhotos)
#include "tst_ServicePhotos.moc"
