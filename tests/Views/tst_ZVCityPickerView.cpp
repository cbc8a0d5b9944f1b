/*
 * Checks the region database and the two-column picker that reads provinces and cities from it.
 * Choosing a province loads its cities, and confirming reports one city name to the delegate after
 * the picker has closed. The database path is shared static state, so it is reset before every
 * test. Picker tests advance time by 0.3 seconds after opening or turning a column before they go
 * on.
 */
#include "TestEnvironment.h"
#include "ZVCityPickerView.h"
#include "ZVDictionary.h"
#include "ZVRegionDatabase.h"

#include <QFile>
#include <QtTest>

namespace {
// Collects every reported name, so a test can tell one report from none or several.
struct Recorder : QObject, ZVPickerViewDelegate {
    QStringList reported;
    void pickerViewDidSelectedString(ZVPickerView *, const QString &string) override { reported << string; }
};

// Pulls one column out of the rows, in row order, so the lists can be compared and searched by
// name.
QStringList names(const QList<QJsonObject> &rows, const char *key)
{
    QStringList out;
    for (const QJsonObject &row : rows)
        out << ZVDictionary(row).getValidStringValueFromDic(QLatin1StringView(key));
    return out;
}

// Looks the row up by name, so the tests do not depend on the order of provinces. An unknown name
// gives -1, which is not a valid row.
int provinceRow(ZVCityPickerView *picker, const QString &name)
{
    return int(names(picker->provinceItems(), "ProName").indexOf(name));
}
} // namespace

class tst_ZVCityPickerView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        ZVTest::useFreshEnvironment();
        // Checked once at the start, so a missing database is reported with its cause and not as a
        // string of failures in the tests below.
        QVERIFY2(!ZVRegionDatabase::databasePath().isEmpty(), "the build puts zone into <build>/Resources");
    }

    void init()
    {
        // The unusable database rows point the path elsewhere, and this keeps that from reaching
        // the next test.
        ZVRegionDatabase::setDatabasePath(QString());
        screen = std::make_unique<QWidget>();
        screen->resize(320, 568);
        screen->show();
    }
    void cleanup() { screen.reset(); }

    void databaseHoldsEveryProvinceAndCity()
    {
        QList<QJsonObject> provinces;
        QVERIFY(ZVRegionDatabase::loadProvinces(&provinces));
        QCOMPARE(provinces.size(), 34);
        const QStringList provinceNames = names(provinces, "ProName");
        QCOMPARE(provinceNames.first(), QStringLiteral("北京市"));
        for (const char *name :
            { "新疆维吾尔自治区", "西藏自治区", "香港特别行政区", "澳门特别行政区", "台湾省", "黑龙江省" })
            QVERIFY2(provinceNames.contains(QString::fromUtf8(name)), name);

        int cities = 0;
        // ProSort is the key that links a province to its cities. Each province must have at least
        // one city, and together they must come to 348.
        for (const QJsonObject &p : provinces) {
            QList<QJsonObject> rows;
            QVERIFY(ZVRegionDatabase::loadCities(ZVDictionary(p).getValidStringValueFromDic("ProSort"), &rows));
            QVERIFY2(!rows.isEmpty(), qPrintable(ZVDictionary(p).getValidStringValueFromDic("ProName")));
            cities += int(rows.size());
        }
        QCOMPARE(cities, 348);
    }

    void knownPairs_data()
    {
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("city");
        QTest::addColumn<int>("count");
        QTest::newRow("广东") << QStringLiteral("广东省") << QStringLiteral("深圳市") << 21;
        QTest::newRow("四川") << QStringLiteral("四川省") << QStringLiteral("凉山彝族自治州") << 21;
        QTest::newRow("新疆") << QStringLiteral("新疆维吾尔自治区") << QStringLiteral("乌鲁木齐市") << 14;
        QTest::newRow("内蒙古") << QStringLiteral("内蒙古自治区") << QStringLiteral("锡林郭勒盟") << 12;
        QTest::newRow("海南") << QStringLiteral("海南省") << QStringLiteral("三沙市") << 4;
        QTest::newRow("北京") << QStringLiteral("北京市") << QStringLiteral("北京市") << 1;
    }
    void knownPairs()
    {
        QFETCH(QString, province);
        QFETCH(QString, city);
        QFETCH(int, count);
        QList<QJsonObject> provinces;
        QVERIFY(ZVRegionDatabase::loadProvinces(&provinces));
        const int at = int(names(provinces, "ProName").indexOf(province));
        // indexOf() gives -1 for an unknown name, so this check has to come before the value is
        // used as an index.
        QVERIFY(at >= 0);
        QList<QJsonObject> cities;
        QVERIFY(
            ZVRegionDatabase::loadCities(ZVDictionary(provinces[at]).getValidStringValueFromDic("ProSort"), &cities));
        QCOMPARE(cities.size(), count);
        QVERIFY(names(cities, "CityName").contains(city));
    }

    void provinceKeyIsBoundNotSpliced()
    {
        QList<QJsonObject> rows;
        // The quote in the key would end the string if it were pasted into the query, and the
        // added condition would then match every city. As a bound value it is just a key nobody
        // has: the query succeeds and finds no rows.
        QVERIFY(ZVRegionDatabase::loadCities(QStringLiteral("440000' OR '1'='1"), &rows));
        QVERIFY(rows.isEmpty());
    }

    void opensOnTheFirstCityOfTheFirstProvince()
    {
        Recorder delegate;
        auto *picker = ZVCityPickerView::cityPickerViewWithDelegate(&delegate);
        // "不限", with the key -1, is put after the provinces by the picker; the province count in
        // the first test does not include it.
        QCOMPARE(names(picker->provinceItems(), "ProName").last(), QStringLiteral("不限"));
        QCOMPARE(names(picker->provinceItems(), "ProSort").last(), QStringLiteral("-1"));
        picker->setTag(104);
        picker->showInView(screen.get());
        // Column 0 holds the provinces and column 1 the cities of the chosen one.
        QCOMPARE(picker->picker()->numberOfComponents(), 2);
        QCOMPARE(picker->picker()->selectedRowInComponent(0), 0);
        ZVTest::advance(0.3);
        picker->confirm();
        // The report comes only after the closing animation, so the time has to pass 0.3 seconds
        // before the delegate is checked.
        ZVTest::advance(0.31);
        QCOMPARE(delegate.reported, QStringList { QStringLiteral("北京市") });
    }

    void anyProvinceOffersOnlyAnyCity()
    {
        Recorder delegate;
        auto *picker = ZVCityPickerView::cityPickerViewWithDelegate(&delegate);
        picker->showInView(screen.get());
        ZVTest::advance(0.3);
        // The "不限" row is the last one, hence the size minus one.
        picker->picker()->userSelectRow(int(picker->provinceItems().size()) - 1, 0);
        ZVTest::advance(0.3);
        QCOMPARE(names(picker->cityItems(), "CityName"), QStringList { QStringLiteral("不限城市") });
        QCOMPARE(picker->picker()->numberOfRowsInComponent(1), 1);
        picker->confirm();
        ZVTest::advance(0.31);
        QCOMPARE(delegate.reported, QStringList { QStringLiteral("不限城市") });
    }

    void turningProvinceReloadsCitiesFromTheStart()
    {
        Recorder delegate;
        auto *picker = ZVCityPickerView::cityPickerViewWithDelegate(&delegate);
        picker->showInView(screen.get());
        ZVTest::advance(0.3);
        picker->picker()->userSelectRow(provinceRow(picker, QStringLiteral("江苏省")), 0);
        ZVTest::advance(0.3);
        // Moves the city column away from its first row, so the later check for row 0 proves a
        // reset and not just an untouched column.
        picker->picker()->userSelectRow(4, 1); // 苏州市
        ZVTest::advance(0.3);
        QCOMPARE(picker->selectedString(), QStringLiteral("苏州市"));
        picker->picker()->userSelectRow(provinceRow(picker, QStringLiteral("广东省")), 0);
        ZVTest::advance(0.3);
        // The old row 4 must not carry over to the new province, or confirming would report its
        // fifth city in place of "广州市".
        QCOMPARE(picker->picker()->selectedRowInComponent(1), 0);
        QCOMPARE(picker->picker()->titleForRow(0, 1), QStringLiteral("广州市"));
        picker->confirm();
        ZVTest::advance(0.31);
        QCOMPARE(delegate.reported, QStringList { QStringLiteral("广州市") });
    }

    void cancelReportsNothing()
    {
        Recorder delegate;
        auto *picker = ZVCityPickerView::cityPickerViewWithDelegate(&delegate);
        picker->showInView(screen.get());
        ZVTest::advance(0.3);
        // The selection is changed first, so cancelling has a choice to throw away.
        picker->picker()->userSelectRow(3, 0);
        ZVTest::advance(0.3);
        picker->cancel();
        ZVTest::advance(0.4);
        QVERIFY(delegate.reported.isEmpty());
    }

    // Covers a path with no file and a file that is not a database; both must end with the same
    // two fallback rows.
    void unusableDatabaseLeavesOnlyTheAnyChoice_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("create");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("not sqlite") << QByteArray("<html>not a database</html>") << true;
    }
    void unusableDatabaseLeavesOnlyTheAnyChoice()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, create);
        // The row name becomes part of the file name, with dashes for spaces, as in
        // "zone-not-sqlite". Each row thus has its own path, and the missing one stays missing.
        const QString path = ZVTest::scratchDir() + QStringLiteral("/zone-")
            + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        if (create) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contents);
        }
        ZVRegionDatabase::setDatabasePath(path);
        Recorder delegate;
        // Registered before the picker is made, because the picker reads the database while it is
        // being created. The test also fails if the message does not appear.
        QTest::ignoreMessage(QtInfoMsg, "Could not open db.");
        auto *picker = ZVCityPickerView::cityPickerViewWithDelegate(&delegate);
        QCOMPARE(names(picker->provinceItems(), "ProName"), QStringList { QStringLiteral("不限") });
        QCOMPARE(names(picker->cityItems(), "CityName"), QStringList { QStringLiteral("不限城市") });
        picker->showInView(screen.get());
        ZVTest::advance(0.3);
        picker->confirm();
        ZVTest::advance(0.31);
        // Even without a database the picker can be confirmed, and it reports the fallback city.
        QCOMPARE(delegate.reported, QStringList { QStringLiteral("不限城市") });
        QVERIFY(!QFileInfo(path).exists() || create); // opening read-only never makes a file
    }

private:
    std::unique_ptr<QWidget> screen;
};

QTEST_MAIN(tst_ZVCityPickerView)
#include "tst_ZVCityPickerView.moc"
