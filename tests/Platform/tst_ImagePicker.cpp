/*
 * Puts the image picker and the photo album through their public calls and checks what comes back
 * through delegates and callbacks. A recorder turns delegate calls into an ordered list of
 * strings; the picker tests present a picker, let the event loop run until the list grows, then
 * compare it. The picker's source and the album's store are set through static setters and so are
 * shared by all tests, which is why cleanup() resets both. The later tests open Qt's real file
 * dialog and write real files below temporary folders.
 */
#include "Application.h"
#include "ImagePicker.h"
#include "PhotoAlbum.h"
#include "ScriptedImagePickerSource.h"
#include "TestEnvironment.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using Platform::ImagePicker;
using Platform::ImagePickerSource;

namespace {
// Events are kept in arrival order and never cleared, so the size of the list tells how many
// answers have come so far. Of the images only the last pair is kept.
struct Recorder : QObject, Platform::ImagePickerDelegate {
    QStringList events;
    QImage original, edited;
    void imagePickerDidFinishPicking(ImagePicker *, const QImage &o, const QImage &e) override
    {
        events << QStringLiteral("picked");
        original = o;
        edited = e;
    }
    void imagePickerDidCancel(ImagePicker *) override { events << QStringLiteral("cancel"); }
    void imagePickerDidFail(ImagePicker *, const QString &error) override { events << QStringLiteral("fail:") + error; }
};

// Only the row at h / 2 is coloured, red up to the middle column and blue from there on. At 400 x
// 300 that is row 150, with the change between columns 199 and 200, so a crop that is one column
// off shows in the colours.
QImage striped(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < w; ++x)
        image.setPixelColor(x, h / 2, x < w / 2 ? Qt::red : Qt::blue);
    return image;
}
} // namespace

class tst_ImagePicker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }
    // QtTest runs this after a failed test as well, so a scripted source or an album in a deleted
    // folder can't reach the next one.
    void cleanup()
    {
        ImagePicker::setSource(nullptr);
        Platform::PhotoAlbum::setStore(nullptr);
    }

    void desktopHasNoCamera()
    {
        QVERIFY(!ImagePicker::isSourceTypeAvailable(ImagePicker::SourceType::Camera));
        QVERIFY(ImagePicker::isSourceTypeAvailable(ImagePicker::SourceType::PhotoLibrary));
        Recorder delegate;
        ImagePicker picker;
        picker.setDelegate(&delegate);
        picker.setSourceType(ImagePicker::SourceType::Camera);
        picker.present(nullptr);
        QVERIFY(delegate.events.isEmpty()); // never inside the call
        QVERIFY(ZVTest::waitFor([&] { return !delegate.events.isEmpty(); }));
        QCOMPARE(delegate.events, QStringList { QStringLiteral("fail:source not available") });
        QVERIFY(!picker.isPresented());
    }

    void scriptedAnswers()
    {
        auto source = std::make_shared<Platform::ScriptedImagePickerSource>();
        ImagePicker::setSource(source);
        Recorder delegate;
        ImagePicker picker;
        picker.setDelegate(&delegate);
        picker.setAllowsEditing(true);

        // This answer is queued before present() and the cancel below is given after it; the
        // source has to serve both orders.
        source->answerWithImage(striped(400, 300));
        picker.present(nullptr);
        QVERIFY(ZVTest::waitFor([&] { return delegate.events.size() == 1; }));
        QCOMPARE(delegate.events.last(), QStringLiteral("picked"));
        QCOMPARE(delegate.original.size(), QSize(400, 300));
        // The centred square: 50 columns cut from each side.
        QCOMPARE(delegate.edited.size(), QSize(300, 300));
        // With 50 columns cut on the left, the last red column 199 becomes 149 and the first blue
        // one, 200, becomes 150.
        QCOMPARE(delegate.edited.pixelColor(149, 150), QColor(Qt::red));
        QCOMPARE(delegate.edited.pixelColor(150, 150), QColor(Qt::blue));

        picker.setAllowsEditing(false);
        picker.present(nullptr); // waits for the next answer
        source->answerCancel();
        QVERIFY(ZVTest::waitFor([&] { return delegate.events.size() == 2; }));
        QCOMPARE(delegate.events.last(), QStringLiteral("cancel"));

        source->answerFailure(QStringLiteral("denied"));
        picker.present(nullptr);
        QVERIFY(ZVTest::waitFor([&] { return delegate.events.size() == 3; }));
        QCOMPARE(delegate.events.last(), QStringLiteral("fail:denied"));

        source->setAvailable(ImagePicker::SourceType::PhotoLibrary, false);
        picker.present(nullptr);
        QVERIFY(ZVTest::waitFor([&] { return delegate.events.size() == 4; }));
        QCOMPARE(delegate.events.last(), QStringLiteral("fail:source not available"));
        // Four presents but three picks: an unavailable source type is refused before the source
        // is asked for a picture.
        QCOMPARE(source->pickCount(), 3);
    }

    void goneDelegateHearsNothing()
    {
        auto source = std::make_shared<Platform::ScriptedImagePickerSource>();
        ImagePicker::setSource(source);
        auto delegate = std::make_unique<Recorder>();
        ImagePicker picker;
        picker.setDelegate(delegate.get());
        source->answerWithImage(striped(10, 10));
        picker.present(nullptr);
        delegate.reset();
        // Two rounds of the loop give the queued answer time to arrive. With the recorder gone
        // there is no list to look at; the test passes by getting here without a call into the
        // freed object and with the picker closed.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!picker.isPresented());
    }

    // The desktop's chooser: Qt's own, in Chinese, no larger than the phone window it covers.
    void desktopChooserFitsTheWindowAndSpeaksChinese()
    {
        QVERIFY2(Platform::Application::installQtTranslations(), "Qt's translations: qt6-translations-l10n");
        QWidget window;
        window.setFixedSize(320, 568);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The source is handed a child widget, so the geometry check below shows that it finds the
        // enclosing window by itself.
        auto *screenArea = new QWidget(&window);
        // Stays empty until the callback runs, which tells "no answer yet" from every kind of
        // answer.
        std::optional<ImagePickerSource::Result::Kind> answered;
        Platform::DesktopImagePickerSource source;
        source.pick(ImagePicker::SourceType::PhotoLibrary, screenArea,
            [&](const ImagePickerSource::Result &result) { answered = result.kind; });
        QFileDialog *dialog = nullptr;
        // pick() returns no handle to its dialog, so it is looked for among the visible top-level
        // widgets.
        QVERIFY(ZVTest::waitFor([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                    dialog = d;
            return dialog != nullptr;
        }));
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog->geometry(), window.geometry());
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QVERIFY(buttons && buttons->button(QDialogButtonBox::Cancel));
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        dialog->reject();
        QVERIFY(ZVTest::waitFor([&] { return answered.has_value(); }));
        QCOMPARE(*answered, ImagePickerSource::Result::Kind::Cancelled);
    }

    void albumWritesFreshFilesIntoTheFolder()
    {
        QTemporaryDir dir;
        // The Pictures folder does not exist yet; the album has to create it on the first save.
        auto album = std::make_shared<Platform::PicturesFolderAlbum>(dir.path() + QStringLiteral("/Pictures"));
        Platform::PhotoAlbum::setStore(album);
        QStringList paths, errors;
        // Two saves without a pause: file names taken from a coarse clock alone would be the same,
        // and the second picture would replace the first.
        for (int i = 0; i < 2; ++i)
            Platform::PhotoAlbum::saveImage(striped(64, 48), [&](const QString &error, const QString &path) {
                errors << error;
                paths << path;
            });
        // The event loop has not run since the two calls, so an answer here would have come from
        // inside saveImage().
        QVERIFY(paths.isEmpty());
        QVERIFY(ZVTest::waitFor([&] { return paths.size() == 2; }));
        // An empty error string means success.
        QCOMPARE(errors, QStringList({ QString(), QString() }));
        QVERIFY(paths[0] != paths[1]);
        for (const QString &p : paths) {
            QVERIFY(p.startsWith(dir.path() + QStringLiteral("/Pictures/Zelvo_")));
            QCOMPARE(QImageReader(p).size(), QSize(64, 48));
        }
        QCOMPARE(QDir(dir.path() + QStringLiteral("/Pictures")).entryList(QDir::Files).size(), 2);
    }

    void albumFailures_data()
    {
        QTest::addColumn<bool>("nullImage");
        QTest::newRow("no picture") << true;
        QTest::newRow("folder is a file") << false;
    }
    // One row saves a null image into a usable folder, the other a good image into a path that is
    // a regular file, where no folder can be made.
    void albumFailures()
    {
        QFETCH(bool, nullImage);
        QTemporaryDir dir;
        QFile blocker(dir.path() + QStringLiteral("/blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Platform::PicturesFolderAlbum album(nullImage ? dir.path() : blocker.fileName());
        // An empty string can't mark "no answer yet" here, as it would read as success.
        QString error = QStringLiteral("unset");
        album.save(nullImage ? QImage() : striped(8, 8), [&](const QString &e, const QString &) { error = e; });
        QVERIFY(ZVTest::waitFor([&] { return error != QStringLiteral("unset"); }));
        QVERIFY(!error.isEmpty());
        // A failed save leaves nothing behind: the one file is the blocker made above.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("blocked") });
    }
};

QTEST_MAIN(tst_ImagePicker)
#include "tst_ImagePicker.moc"
