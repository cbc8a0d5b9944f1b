// Build settings from the command line: the two base URLs and what follows from them.
#include "TestEnvironment.h"
#include "ZVConfig.h"
#include "ZVEndpoints.h"

#include <QTest>

class tst_ZVConfig : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }

    void configArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("api");
        QTest::addColumn<QString>("web");
        // Both spellings are accepted, the value as the next argument or after an equals sign. The
        // web base comes without a final slash and gets one.
        QTest::newRow("both") << QStringList({ "zelvo", "--api-base", "http://10.0.0.2:9/", "--web-base=http://w/x" })
                              << true << "http://10.0.0.2:9/"
                              << "http://w/x/";
        // An unknown option is passed over without an error, and the bases set beforehand stay.
        QTest::newRow("none") << QStringList({ "zelvo", "--other" }) << true << "http://a/"
                              << "http://a/web/";
        // A failed parse must leave both bases as they were, hence the same URLs as in the row
        // above.
        QTest::newRow("missing value") << QStringList({ "zelvo", "--api-base" }) << false << "http://a/"
                                       << "http://a/web/";
        QTest::newRow("not http") << QStringList({ "zelvo", "--api-base", "file:///etc/" }) << false << "http://a/"
                                  << "http://a/web/";
    }
    void configArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        QFETCH(QString, api);
        QFETCH(QString, web);
        ZVConfig::setApiBaseUrl(QStringLiteral("http://a"));
        ZVConfig::setWebBaseUrl(QStringLiteral("http://a/web/"));
        QString error;
        QCOMPARE(ZVConfig::applyArguments(args, &error), ok);
        // An error text is present exactly when the call returns false.
        QCOMPARE(error.isEmpty(), ok);
        QCOMPARE(ZVConfig::apiBaseUrl(), api);
        QCOMPARE(ZVConfig::webBaseUrl(), web);
        QCOMPARE(ZVConfig::sinaWeiboRedirectUri() + "/", web);
    }

    void endpointsLiveUnderTheApiBase()
    {
        ZVConfig::setApiBaseUrl(QStringLiteral("http://10.0.0.2:9/zelvo/"));
        QCOMPARE(ZVConfig::apiUrl(ZVEndpoints::dating_failByAsk),
            QStringLiteral("http://10.0.0.2:9/zelvo/api/dating_failByAsk"));
    }
};

QTEST_MAIN(tst_ZVConfig)
#include "tst_ZVConfig.moc"
