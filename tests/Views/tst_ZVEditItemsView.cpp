/*
 * Builds option lists and checks their layout, which rows start ticked and how clicks change the
 * comma-joined result. The first two tests go through setItems, which creates the rows, sets the
 * initial ticks and adjusts the view's height; the last test drives a single row with no list
 * around it. Expected positions are exact pixels, so a change to a row height or margin shows up
 * here.
 */
#include "TestEnvironment.h"
#include "ZVEditItemsCellView.h"
#include "ZVEditItemsView.h"

#include <QLabel>
#include <QtTest>

class tst_ZVEditItemsView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }

    void noOptionsShowsTheEmptyLabel()
    {
        ZVEditItemsView view;
        view.setGeometry(20, 50, 280, 10);
        // The tick names a text that is not among the options, so nothing is reported as selected.
        view.setItems({}, { QStringLiteral("吃饭") });
        QCOMPARE(view.geometry(), QRect(20, 50, 280, 44));
        QVERIFY(view.editItemsCellViews().isEmpty());
        QVERIFY(view.emptyLabel());
        QCOMPARE(view.emptyLabel()->text(), QStringLiteral("无可用选项"));
        QCOMPARE(view.emptyLabel()->geometry(), QRect(4, 0, 276, 44));
        QCOMPARE(view.selectedItems(), QString());
    }

    void tickedTextsJoinInDisplayOrder()
    {
        ZVEditItemsView view;
        view.resize(280, 10);
        const QStringList items = { QStringLiteral("吃饭"), QStringLiteral("看电影"), QStringLiteral("唱歌") };
        view.setItems(items, { QStringLiteral("看电影"), QStringLiteral("不在列表") });
        // Three rows of 33 with 11 above and below give 121; the height of 10 set earlier does not
        // survive setItems, while the width of 280 does.
        QCOMPARE(view.height(), 11 + 3 * 33 + 11);
        QVERIFY(!view.emptyLabel());
        const auto rows = view.editItemsCellViews();
        QCOMPARE(rows.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows[i]->geometry(), QRect(0, 11 + 33 * i, 280, 33));
            QCOMPARE(rows[i]->itemName(), items[i]);
        }
        QCOMPARE(rows[1]->selectedImageView()->geometry(), QRect(0, 6, 22, 22));
        QCOMPARE(rows[1]->itemLabel()->geometry(), QRect(22, 0, 258, 33));
        QCOMPARE(view.selectedItems(), QStringLiteral("看电影"));

        // A tap anywhere on the row flips it.
        QTest::mouseClick(rows[0]->selectButton(), Qt::LeftButton, {}, QPoint(200, 16));
        // Row 0 was ticked last but comes first: the order is that of the rows, not of the clicks.
        QCOMPARE(view.selectedItems(), QStringLiteral("吃饭,看电影"));
        QTest::mouseClick(rows[1]->selectButton(), Qt::LeftButton);
        QCOMPARE(view.selectedItems(), QStringLiteral("吃饭"));

        // Rebuilding starts again from the given ticks.
        view.setItems(items, {});
        QCOMPARE(view.selectedItems(), QString());
    }

    void checkBoxPictureFollowsTheTick()
    {
        ZVEditItemsCellView row;
        row.setItem(QStringLiteral("唱歌"));
        QVERIFY(!row.isSelected());
        const QImage unticked = row.selectedImageView()->pixmap().toImage();
        QVERIFY(!unticked.isNull());
        row.doSelected();
        QVERIFY(row.isSelected());
        const QImage ticked = row.selectedImageView()->pixmap().toImage();
        QVERIFY(!ticked.isNull());
        QVERIFY(ticked != unticked);
        row.setSelected(false);
        QCOMPARE(row.selectedImageView()->pixmap().toImage(), unticked);
    }
};

QTEST_MAIN(tst_ZVEditItemsView)
#include "tst_ZVEditItemsView.moc"
