// Telephone addresses that keep their number, and the desktop's handler asked before an
// address leaves the app (a fake xdg-mime on PATH stands for the desktop's choices).
#include "TestEnvironment.h"
#include "UrlOpener.h"

#include <QDesktopServices>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using Platform::UrlOpener;

namespace {
// Where QDesktopServices hands the addresses of a scheme it was told about.
class Receiver : public QObject {
    Q_OBJECT
public:
    QList<QUrl> received;
public Q_SLOTS:
    void open(const QUrl &url) { received << url; }
};
} // namespace

class tst_UrlOpener : public QObject {
    Q_OBJECT

    QTemporaryDir m_bin;
    QByteArray m_path;
    Receiver m_receiver;

    // Opens `url` for real (not recorded) and waits for the answer.
    bool openAndWait(const QUrl &url)
    {
        QObject context;
        bool answered = false;
        bool opened = false;
        UrlOpener::openURL(url, &context, [&](bool handedOn) {
            answered = true;
            opened = handedOn;
        });
        if (!ZVTest::waitFor([&] { return answered; }, 5000))
            qWarning("no answer");
        return answered && opened;
    }

private Q_SLOTS:
    void initTestCase()
    {
        ZVTest::useFreshEnvironment();
        // The desktop knows a dialler and nothing for text messages.
        QFile script(m_bin.filePath(QStringLiteral("xdg-mime")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n[ \"$3\" = x-scheme-handler/tel ] && echo dialer.desktop\nexit 0\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_bin.path()));
        for (const char *scheme : { "tel", "sms" })
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_receiver, "open");
        UrlOpener::setRecording(false);
    }
    void cleanupTestCase()
    {
        UrlOpener::setRecording(true);
        QDesktopServices::unsetUrlHandler(QStringLiteral("tel"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("sms"));
        qputenv("PATH", m_path);
    }
    void init() { m_receiver.received.clear(); }

    void telephoneAddresses_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("address");
        QTest::newRow("service line") << "4008001234"
                                      << "tel:4008001234";
        QTest::newRow("with dashes and spaces") << "400-800 1234"
                                                << "tel:4008001234";
        QTest::newRow("international") << "+86 138 0000 0001"
                                       << "tel:+8613800000001";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("letters") << "400abc"
                                 << "";
        QTest::newRow("plus inside") << "400+1"
                                     << "";
        QTest::newRow("full-width digits") << "４００"
                                           << "";
    }
    void telephoneAddresses()
    {
        QFETCH(QString, number);
        QFETCH(QString, address);
        const QUrl url = UrlOpener::telURL(number);
        QCOMPARE(url.toString(), address);
        if (address.isEmpty())
            return;
        QVERIFY(UrlOpener::canOpenURL(url));
        // The number survives the trip as text, the way the desktop is handed it.
        QCOMPARE(QUrl(url.toString(QUrl::FullyEncoded)).path(), url.path());
    }

    void handedOnOnlyWhereTheDesktopHasAHandler()
    {
        QVERIFY(openAndWait(UrlOpener::telURL(QStringLiteral("4008001234"))));
        QCOMPARE(m_receiver.received.size(), 1);
        QCOMPARE(m_receiver.received.first().toString(), QStringLiteral("tel:4008001234"));

        QVERIFY(!openAndWait(QUrl(QStringLiteral("sms:10086"))));
        QVERIFY(!openAndWait(QUrl(QStringLiteral("tel://4008001234"))));
        QCOMPARE(m_receiver.received.size(), 1);
    }

    void noDesktopToAsk()
    {
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir empty;
        qputenv("PATH", QFile::encodeName(empty.path()));
        QVERIFY(!openAndWait(UrlOpener::telURL(QStringLiteral("4008001234"))));
        qputenv("PATH", path);
        QVERIFY(m_receiver.received.isEmpty());
    }

    // The screen that asked may be gone by the time the desktop answers.
    void noAnswerOnceTheAskerIsGone()
    {
        auto *context = new QObject;
        bool answered = false;
        UrlOpener::openURL(UrlOpener::telURL(QStringLiteral("4008001234")), context, [&](bool) { answered = true; });
        delete context;
        // The address still goes; only the answer is dropped.
        QVERIFY(ZVTest::waitFor([&] { return !m_receiver.received.isEmpty(); }, 5000));
        QVERIFY(!answered);
    }
};

QTEST_MAIN(tst_UrlOpener)
#include "tst_UrlOpener.moc"
