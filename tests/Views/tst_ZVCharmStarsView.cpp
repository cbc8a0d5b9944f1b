/*
 * Checks how a credit text becomes a row of five stars, each full, half or empty. Image names are
 * turned into one letter per star so expected rows can be read at a glance. Each credit goes
 * through both the static calculation and a real view, which must agree.
 */
#include "TestEnvironment.h"
#include "ZVCharmStarsView.h"

#include <QLabel>
#include <QtTest>

namespace {
// One letter per star: F full, H half, _ none.
QString pattern(const QStringList &names)
{
    QString out;
    for (const QString &name : names) {
        if (name == ZVCharmStarsView::fullStarImageName())
            out += QLatin1Char('F');
        else if (name == ZVCharmStarsView::halfStarImageName())
            out += QLatin1Char('H');
        else if (name.isEmpty())
            out += QLatin1Char('_');
        else
            out += QLatin1Char('?');
    }
    return out;
}
} // namespace

class tst_ZVCharmStarsView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }

    // Each point is worth half a star: 7 gives three full stars and one half, and 10 fills the
    // row. Anything above 10 stays at five full stars.
    void starsOfACredit_data()
    {
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("stars");
        QTest::newRow("0") << "0"
                           << "_____";
        QTest::newRow("1 half") << "1"
                                << "H____";
        QTest::newRow("2 full") << "2"
                                << "F____";
        QTest::newRow("7") << "7"
                           << "FFFH_";
        QTest::newRow("9") << "9"
                           << "FFFFH";
        QTest::newRow("10") << "10"
                            << "FFFFF";
        QTest::newRow("15 capped") << "15"
                                   << "FFFFF";
        QTest::newRow("-3") << "-3"
                            << "F____";
        QTest::newRow("empty") << ""
                               << "_____";
        // Text without a number counts as 0. Otherwise the leading whole number decides, so " 4.9
        // stars" is read as 4 and gives two full stars.
        QTest::newRow("no number") << "abc"
                                   << "_____";
        QTest::newRow("leading digits") << " 4.9 stars"
                                        << "FF___";
    }
    void starsOfACredit()
    {
        QFETCH(QString, credit);
        QFETCH(QString, stars);
        QCOMPARE(pattern(ZVCharmStarsView::starImageNamesForCredit(credit)), stars);

        ZVCharmStarsView view;
        view.setCredit(credit);
        QCOMPARE(pattern(view.shownImageNames()), stars);
        const QList<QLabel *> labels = view.starLabels();
        // An empty place must really have no picture, and a full or half star must have one.
        for (int i = 0; i < labels.size(); ++i)
            QCOMPARE(labels.at(i)->pixmap().isNull(), stars.at(i) == QLatin1Char('_'));
    }

    void aReusedLabelLosesItsOldStar()
    {
        QLabel a, b;
        // 4 fills both labels, so the following 1 has to replace the first star with a half and
        // clear the second.
        ZVCharmStarsView::showCredit({ &a, &b }, u"4");
        QVERIFY(!b.pixmap().isNull());
        ZVCharmStarsView::showCredit({ &a, &b }, u"1");
        QCOMPARE(a.property("starImage").toString(), ZVCharmStarsView::halfStarImageName());
        QVERIFY(b.pixmap().isNull());
    }
};

QTEST_MAIN(tst_ZVCharmStarsView)
#include "tst_ZVCharmStarsView.moc"
