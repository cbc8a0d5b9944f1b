// Scrolling a paging table screen of 2,000 rows of 110 points (built as 100 pages of 20, the
// way a paging list grows), top to bottom in steps of one screen, each step laid out and drawn
// into a frame; beside it the same scroll of a plain QListView of 2,000 text rows. Reports the
// time per step, the ratio between the two, and the memory the screen adds per 1,000 rows.
//
//     QT_QPA_PLATFORM=offscreen bench_table
#include "Clock.h"
#include "Images.h"
#include "ProcessMemory.h"
#include "ZVBasePullTableViewController.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextStream>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int kPages = 100;
constexpr int kPageSize = 20;

// A row as heavy as the people list's: a picture, name, facts, offer, five stars and a price.
class BenchRowItem : public ZVBaseTableRowItem {
public:
    explicit BenchRowItem(int n)
        : n(n)
    {
        rowHeight = 110.0f;
    }
    int n;
};

class BenchTableViewCell : public ZVBaseTableViewCell {
public:
    explicit BenchTableViewCell(const QString &reuseIdentifier)
        : ZVBaseTableViewCell(reuseIdentifier)
    {
        loadCellView();
    }

    void setRowItem(const ZVTableRow &rowItem) override
    {
        const auto item = rowItem.itemAs<BenchRowItem>();
        if (!item)
            return;
        m_name->setText(QStringLiteral("用户%1").arg(item->n));
        m_info->setText(QStringLiteral("%1岁    %2cm    %3kg")
                            .arg(18 + item->n % 30)
                            .arg(150 + item->n % 40)
                            .arg(45 + item->n % 30));
        m_profile->setText(
            QStringLiteral("约会内容:%1").arg(item->n % 2 ? QStringLiteral("看电影") : QStringLiteral("喝咖啡")));
        m_price->setText(QStringLiteral("%1Zelvo币").arg(50 + item->n % 100));
        for (int i = 0; i < 5; ++i)
            m_stars[i]->setPixmap(i < item->n % 6 ? m_full : QPixmap());
    }

protected:
    bool setupViewUi(QWidget *root) override
    {
        root->resize(320, 110);
        root->setAutoFillBackground(true);
        auto *icon = new QLabel(root);
        icon->setGeometry(10, 15, 80, 80);
        icon->setStyleSheet(QStringLiteral("background: rgb(220, 220, 220); border-radius: 4px;"));
        m_name = label(root, QRect(100, 12, 150, 20), 16);
        m_info = label(root, QRect(100, 36, 200, 18), 12);
        m_profile = label(root, QRect(100, 56, 200, 18), 12);
        m_price = label(root, QRect(220, 82, 90, 18), 13);
        m_full = Platform::Images::named(QStringLiteral("meilizhi lanxing.png"));
        for (int i = 0; i < 5; ++i) {
            m_stars[i] = new QLabel(root);
            m_stars[i]->setGeometry(100 + i * 18, 82, 16, 16);
        }
        return true;
    }

private:
    static QLabel *label(QWidget *root, const QRect &r, int px)
    {
        auto *l = new QLabel(root);
        l->setGeometry(r);
        QFont f = l->font();
        f.setPixelSize(px);
        l->setFont(f);
        return l;
    }

    QLabel *m_name = nullptr;
    QLabel *m_info = nullptr;
    QLabel *m_profile = nullptr;
    QLabel *m_price = nullptr;
    QLabel *m_stars[5] = {};
    QPixmap m_full;
};

class BenchScreen : public ZVBasePullTableViewController {
public:
    int cellsMade = 0;

    // What a paging screen does with each reply.
    void addPage(int first)
    {
        ZVTableSections sections = page < 2 ? ZVTableSections() : itemsWithoutLoadMoreItem();
        auto section = ZVBaseTableSectionItem::sectionItem();
        for (int i = 0; i < kPageSize; ++i)
            section->items.append(std::make_shared<BenchRowItem>(first + i));
        sections.append(section);
        setItems(sections, true);
        tableView()->reloadData();
        ++page;
    }

    Platform::TableViewCell *tableViewCellForRowAtIndexPath(
        Platform::TableView *table, const Platform::IndexPath &indexPath) override
    {
        const ZVTableRow row = tableViewRowItemForRowAtIndexPath(table, indexPath);
        if (row.itemAs<BenchRowItem>()) {
            auto *cell = static_cast<BenchTableViewCell *>(
                table->dequeueReusableCellWithIdentifier(QStringLiteral("BenchTableViewCell")));
            if (!cell) {
                cell = new BenchTableViewCell(QStringLiteral("BenchTableViewCell"));
                ++cellsMade;
            }
            cell->setRowItem(row);
            return cell;
        }
        return ZVBasePullTableViewController::tableViewCellForRowAtIndexPath(table, indexPath);
    }
};

using ZVTest::residentMiB;

std::unique_ptr<BenchScreen> makeScreen(int pages)
{
    // Not shown: each step draws exactly one frame of the list itself, with render().
    auto screen = std::make_unique<BenchScreen>();
    screen->view();
    screen->page = 1;
    for (int p = 0; p < pages; ++p)
        screen->addPage(p * kPageSize);
    return screen;
}

// One step: move down one screen (back to the top after the bottom), lay out, draw the frame,
// and let the event loop run once, as between two frames of the app.
template <typename Step> void runSteps(benchmark::State &state, Step step, double *meanNs)
{
    double worst = 0;
    double total = 0;
    long steps = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        step();
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        worst = std::max(worst, ns);
        total += ns;
        ++steps;
    }
    *meanNs = steps ? total / double(steps) : 0;
    state.counters["worst_ms"] = worst / 1e6;
}

double g_tableNs = 0;
double g_listNs = 0;

void BM_TableScreenScroll(benchmark::State &state)
{
    auto screen = makeScreen(kPages);
    Platform::TableView *table = screen->tableView();
    QImage frame(table->size(), QImage::Format_ARGB32_Premultiplied);
    // The load-more row is part of the list; paging stays off while measuring.
    screen->tableRequestStatus = 2;
    runSteps(
        state,
        [&] {
            double y = table->contentOffset().y() + table->height();
            if (table->contentOffset().y() >= table->maximumContentOffset().y())
                y = 0;
            table->setContentOffset(QPointF(0, std::min(y, table->maximumContentOffset().y())));
            table->render(&frame);
            QCoreApplication::processEvents();
        },
        &g_tableNs);
    state.counters["rows"] = double(screen->tableView()->numberOfSections() - 1) * kPageSize;
    state.counters["cells_made"] = screen->cellsMade;
}

// The table's own share of a step: moving, recycling and refilling cells, without drawing.
void BM_TableScreenScrollNoDrawing(benchmark::State &state)
{
    auto screen = makeScreen(kPages);
    Platform::TableView *table = screen->tableView();
    screen->tableRequestStatus = 2;
    double mean = 0;
    runSteps(
        state,
        [&] {
            double y = table->contentOffset().y() + table->height();
            if (table->contentOffset().y() >= table->maximumContentOffset().y())
                y = 0;
            table->setContentOffset(QPointF(0, std::min(y, table->maximumContentOffset().y())));
            QCoreApplication::processEvents();
        },
        &mean);
}

void BM_QListViewScroll(benchmark::State &state)
{
    QStringList texts;
    for (int i = 0; i < kPages * kPageSize; ++i)
        texts << QStringLiteral("用户%1    %2岁    约会内容:看电影").arg(i).arg(18 + i % 30);
    QStringListModel model(texts);
    QListView list;
    list.setModel(&model);
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list.setUniformItemSizes(true);
    list.resize(320, 504);
    QImage frame(list.size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = list.verticalScrollBar();
    list.render(&frame);
    runSteps(
        state,
        [&] {
            int v = bar->value() + list.viewport()->height();
            if (bar->value() >= bar->maximum())
                v = 0;
            bar->setValue(std::min(v, bar->maximum()));
            list.render(&frame);
            QCoreApplication::processEvents();
        },
        &g_listNs);
}

BENCHMARK(BM_TableScreenScroll)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_TableScreenScrollNoDrawing)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_QListViewScroll)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Memory the screen adds per 1,000 rows: one screen grown page by page and scrolled through at
// 1,000 rows and again at 2,000; the difference is what 1,000 more rows cost once every cell
// the scroll needs exists.
void reportMemory()
{
    auto scrollThrough = [](BenchScreen *screen) {
        Platform::TableView *table = screen->tableView();
        screen->tableRequestStatus = 2;
        for (double y = 0; y < table->maximumContentOffset().y(); y += table->height()) {
            table->setContentOffset(QPointF(0, y));
            QCoreApplication::processEvents(); // as the app's loop does between frames
        }
        table->setContentOffset(QPointF(0, table->maximumContentOffset().y()));
        table->setContentOffset(QPointF(0, 0));
        screen->tableRequestStatus = 0;
    };
    const double before = residentMiB();
    auto screen = makeScreen(kPages / 2);
    scrollThrough(screen.get());
    const double atThousand = residentMiB();
    const int cellsAtThousand = screen->cellsMade;
    for (int p = kPages / 2; p < kPages; ++p)
        screen->addPage(p * kPageSize);
    scrollThrough(screen.get());
    const double atTwoThousand = residentMiB();
    QTextStream out(stdout);
    out << "memory: " << QString::number(atThousand - before, 'f', 2)
        << " MiB for the screen and its first 1,000 rows, " << QString::number(atTwoThousand - atThousand, 'f', 2)
        << " MiB for the next 1,000 rows; cells made: " << cellsAtThousand << " at 1,000 rows, " << screen->cellsMade
        << " at 2,000\n";
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Platform::Clock::useVirtualTime();
    reportMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_tableNs > 0 && g_listNs > 0) {
        std::printf("per step: table screen %.3f ms, QListView %.3f ms, ratio %.2f\n", g_tableNs / 1e6, g_listNs / 1e6,
            g_tableNs / g_listNs);
    }
    return 0;
}
