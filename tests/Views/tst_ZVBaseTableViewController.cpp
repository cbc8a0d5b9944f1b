// The table screen's answers to its table, from its model of sections and rows: counts,
// rows, cells, heights and section views, including every out-of-range question; text rows
// sized to their text; the touch highlight of the screen's cells.
#include "TestEnvironment.h"
#include "ZVBaseTableViewController.h"
#include "ZVSimpleStringTableViewCell.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

using Platform::IndexPath;
using Platform::TableViewCell;

namespace {

class PersonRowItem : public ZVBaseTableRowItem {
public:
    PersonRowItem() { rowHeight = 110.0f; }
};

std::shared_ptr<ZVBaseTableSectionItem> section(QList<ZVTableRow> rows)
{
    auto s = ZVBaseTableSectionItem::sectionItem();
    s->items = std::move(rows);
    return s;
}

void press(QWidget *table, QEvent::Type type, const QPoint &pos)
{
    QWidget *target = table->childAt(pos);
    if (!target)
        target = table;
    const QPointF local = target->mapFrom(table, QPointF(pos));
    QMouseEvent event(type, local, target->mapToGlobal(local), Qt::LeftButton,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

const QString kLongText = QStringLiteral("这是一段很长的说明文字，用来确认文字行会随着内容变高，"
                                         "一行放不下的时候会折到下一行，再下一行，直到全部显示出来为止。");

} // namespace

class tst_ZVBaseTableViewController : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ZVBaseTableViewController> screen;
    Platform::TableView *table = nullptr;

    void setItems(ZVTableSections sections)
    {
        screen->items = std::move(sections);
        table->reloadData();
    }

private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }
    void init()
    {
        screen = std::make_unique<ZVBaseTableViewController>();
        screen->view()->show();
        table = screen->tableView();
        QVERIFY(table);
    }
    void cleanup()
    {
        screen.reset();
        table = nullptr;
    }

    // The table comes from the layout, fills the content area, and is driven by the screen.
    void tableFromLayout()
    {
        QCOMPARE(table->objectName(), QStringLiteral("tableView"));
        QCOMPARE(table->dataSource(), static_cast<Platform::TableViewDataSource *>(screen.get()));
        QCOMPARE(table->separatorStyle(), Platform::TableView::SeparatorStyle::None);
        QCOMPARE(table->backgroundColor().alpha(), 0);
        QCOMPARE(table->size(), screen->contentView()->size());
        QVERIFY(table->height() > 400);
    }

    // No sections: an empty table. A section whose rows were never set has none.
    void emptyModel()
    {
        QCOMPARE(screen->numberOfSectionsInTableView(table), 0);
        QCOMPARE(table->numberOfSections(), 0);
        QCOMPARE(table->visibleCells().size(), 0);
        setItems({ ZVBaseTableSectionItem::sectionItem() });
        QCOMPARE(table->numberOfSections(), 1);
        QCOMPARE(table->numberOfRowsInSection(0), 0);
        QCOMPARE(table->contentSize().height(), 0.0);
    }

    // Questions past the model's ends get 0 rows, no row item, a blank cell and 40 points.
    void outOfRangeIndices_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("row");
        QTest::newRow("row past the end") << 0 << 2;
        QTest::newRow("negative row") << 0 << -1;
        QTest::newRow("section past the end") << 3 << 0;
        QTest::newRow("negative section") << -1 << 0;
        QTest::newRow("missing section entry") << 1 << 0;
    }
    void outOfRangeIndices()
    {
        QFETCH(int, section);
        QFETCH(int, row);
        setItems({ ::section({ QStringLiteral("a"), std::make_shared<PersonRowItem>() }), nullptr });
        const IndexPath path(row, section);
        if (section != 0)
            QCOMPARE(screen->tableViewNumberOfRowsInSection(table, section), 0);
        QVERIFY(screen->tableViewRowItemForRowAtIndexPath(table, path).isNull());
        std::unique_ptr<TableViewCell> cell(screen->tableViewCellForRowAtIndexPath(table, path));
        QVERIFY(cell);
        QVERIFY(!qobject_cast<ZVBaseTableViewCell *>(cell.get()));
        QCOMPARE(screen->tableViewHeightForRowAtIndexPath(table, path), 40.0);
        QCOMPARE(screen->tableViewHeightForHeaderInSection(table, section), 0.0);
        QVERIFY(!screen->tableViewViewForFooterInSection(table, section));
    }

    // Row items give their own height (40 unless set); text rows are measured.
    void rowHeights()
    {
        auto plain = std::make_shared<ZVBaseTableRowItem>();
        setItems({ ::section({ plain, std::make_shared<PersonRowItem>(), QStringLiteral("暂无数据"), kLongText }) });
        QCOMPARE(table->rectForRowAtIndexPath(IndexPath(0, 0)).height(), 40.0);
        QCOMPARE(table->rectForRowAtIndexPath(IndexPath(1, 0)).height(), 110.0);
        const double shortText = table->rectForRowAtIndexPath(IndexPath(2, 0)).height();
        const double longText = table->rectForRowAtIndexPath(IndexPath(3, 0)).height();
        QVERIFY2(shortText > 29 && shortText < 60, qPrintable(QString::number(shortText)));
        // Several lines: the label grows by whole lines, the row keeps its 29 points around it.
        QVERIFY2(longText - 29 >= 3 * (shortText - 29) - 2, qPrintable(QString::number(longText)));
        QCOMPARE(ZVBaseTableRowItem().rowHeight, 40.0f);
    }

    // A text row's cell: the label at x 20, y 10, 40 narrower than the content, as high as its
    // lines; the row is the label plus 29 points. Text cells are reused by their identifier.
    void textRowCell()
    {
        setItems({ ::section({ QStringLiteral("暂无数据"), kLongText }) });
        auto *one = qobject_cast<ZVSimpleStringTableViewCell *>(table->cellForRowAtIndexPath(IndexPath(0, 0)));
        auto *many = qobject_cast<ZVSimpleStringTableViewCell *>(table->cellForRowAtIndexPath(IndexPath(1, 0)));
        QVERIFY(one && many);
        QCOMPARE(one->reuseIdentifier(), QStringLiteral("ZVSimpleStringTableViewCell"));
        QCOMPARE(one->item(), QStringLiteral("暂无数据"));
        QCOMPARE(one->simpleStringLabel()->text(), QStringLiteral("暂无数据"));
        for (auto *cell : { one, many }) {
            const QRect label = cell->simpleStringLabel()->geometry();
            QCOMPARE(label.topLeft(), QPoint(20, 10));
            QCOMPARE(label.width(), cell->subContentView()->width() - 40);
            QCOMPARE(cell->cellView()->height(), label.height() + 29);
            QCOMPARE(table->rectForRowAtIndexPath(table->indexPathForCell(cell)).height(),
                double(cell->cellView()->height()));
        }
        const int lineHeight = one->simpleStringLabel()->height();
        QVERIFY(many->simpleStringLabel()->height() >= 3 * lineHeight - 2);
        // The label really holds the whole text in its lines.
        QVERIFY(many->simpleStringLabel()->heightForWidth(many->simpleStringLabel()->width())
            <= many->simpleStringLabel()->height());

        // Given a new text, a reused cell fits it again.
        setItems({ ::section({ QStringLiteral("暂无消息") }) });
        auto *reused = qobject_cast<ZVSimpleStringTableViewCell *>(table->cellForRowAtIndexPath(IndexPath(0, 0)));
        QVERIFY(reused == one || reused == many);
        QCOMPARE(reused->item(), QStringLiteral("暂无消息"));
        QCOMPARE(reused->cellView()->height(), lineHeight + 29);
    }

    // Section views: shown above (below) their sections, as high as they are.
    void sectionViews()
    {
        auto s = section({ QStringLiteral("a") });
        s->sectionHeaderView = new ZVBaseTableSectionView;
        s->sectionHeaderView->resize(320, 30);
        QPointer<ZVBaseTableSectionView> header = s->sectionHeaderView;
        setItems({ s, section({ QStringLiteral("b") }) });
        QCOMPARE(screen->tableViewHeightForHeaderInSection(table, 0), 30.0);
        QCOMPARE(screen->tableViewViewForHeaderInSection(table, 0), header.data());
        QCOMPARE(screen->tableViewHeightForFooterInSection(table, 0), 0.0);
        QCOMPARE(table->rectForRowAtIndexPath(IndexPath(0, 0)).top(), 30.0);
        QCOMPARE(header->parentWidget(), table);
        // The section owns its view: replacing the model releases it.
        s.reset();
        setItems({});
        QVERIFY(!header);
    }

    // Touching a row shows the grey highlight behind its content; releasing hides it. Only
    // the highlight view marks the row.
    void touchHighlight()
    {
        setItems({ section({ QStringLiteral("一"), QStringLiteral("二") }) });
        auto *cell = qobject_cast<ZVBaseTableViewCell *>(table->cellForRowAtIndexPath(IndexPath(1, 0)));
        QVERIFY(cell && cell->highlightView());
        QCOMPARE(cell->highlightView()->size(), cell->cellView()->size());
        QCOMPARE(cell->highlightView()->palette().color(QPalette::Window), QColor::fromRgbF(0.85f, 0.85f, 0.85f));
        QVERIFY(cell->highlightView()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(cell->highlightView()->isHidden());
        const QPoint onRow = QPoint(160, int(table->rectForRowAtIndexPath(IndexPath(1, 0)).center().y()));
        press(table, QEvent::MouseButtonPress, onRow);
        QVERIFY(cell->highlightView()->isVisible());
        QVERIFY(!cell->isHighlighted());
        // Behind everything else in the content.
        QCOMPARE(cell->cellView()->children().indexOf(cell->highlightView()), 0);
        press(table, QEvent::MouseButtonRelease, onRow);
        QVERIFY(cell->highlightView()->isHidden());
    }

    // A screen destroyed while its list still springs back leaves nothing running behind it.
    void screenGoneWhileMoving()
    {
        setItems({ section({ QStringLiteral("a") }) });
        QPointer<Platform::TableView> t = table;
        table->beginDragging();
        table->setContentOffset(QPointF(0, -80));
        table->endDragging();
        QVERIFY(table->isDecelerating());
        screen.reset();
        QVERIFY(!t);
        ZVTest::advance(1.0);
    }
};

QTEST_MAIN(tst_ZVBaseTableViewController)
#include "tst_ZVBaseTableViewController.moc"
