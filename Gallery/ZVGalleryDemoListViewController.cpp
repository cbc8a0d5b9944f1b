/*
 * Draws five sample people as list rows without a model or a list view: one pass over a constant
 * table creates the widgets, places them by absolute coordinates and leaves them to their parents
 * to delete. The pictures are loaded once before the loop and shared by the rows.
 */
#include "ZVGalleryDemoListViewController.h"

#include "Application.h"
#include "Images.h"

#include <QLabel>

namespace {
struct Person {
    const char16_t *name;
    const char16_t *terms;
    const char16_t *distance;
};
const Person kPeople[] = {
    { u"林小雨", u"吃饭 · 周末 18:00-21:00 · 200 Zelvo币", u"0.8km" },
    { u"陈思远", u"看电影 · 每天 19:00-22:00 · 150 Zelvo币", u"1.2km" },
    { u"王可欣", u"喝咖啡 · 工作日 14:00-17:00 · 120 Zelvo币", u"2.5km" },
    { u"赵一鸣", u"逛街 · 周六 10:00-16:00 · 300 Zelvo币", u"3.1km" },
    { u"孙晓彤", u"唱歌 · 周五 20:00-23:00 · 180 Zelvo币", u"4.6km" },
};

QLabel *label(QWidget *parent, const QString &text, int size, const QColor &colour, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    QFont f = Platform::Application::appFont(size);
    f.setBold(bold);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}
} // namespace

void ZVGalleryDemoListViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    QWidget *content = contentView();
    const QPixmap avatar = Platform::Images::named(QStringLiteral("avatar_placeholder.png"));
    const QPixmap stars = Platform::Images::named(QStringLiteral("meilizhi lanxing.png"));
    const QPixmap arrow = Platform::Images::named(QStringLiteral("row_arrow.png"));
    int y = 0;
    for (const Person &p : kPeople) {
        auto *row = new QWidget(content);
        row->setGeometry(0, y, 320, 80);
        row->setAutoFillBackground(true);
        QPalette pal = row->palette();
        pal.setColor(QPalette::Window, Qt::white);
        row->setPalette(pal);
        auto *face = new QLabel(row);
        face->setGeometry(12, 10, 60, 60);
        face->setPixmap(avatar);
        face->setScaledContents(true);
        label(row, QString::fromUtf16(p.name), 16, QColor(40, 40, 40), true)->setGeometry(84, 10, 150, 22);
        label(row, QString::fromUtf16(p.terms), 12, QColor(120, 120, 120))->setGeometry(84, 34, 220, 18);
        // Stars are 12 wide and 15 apart, so x is 84, 99, 114, 129 and 144. The table holds no
        // rating, so each person gets five.
        for (int i = 0; i < 5; ++i) {
            auto *star = new QLabel(row);
            star->setGeometry(84 + i * 15, 56, 12, 12);
            star->setPixmap(stars);
            star->setScaledContents(true);
        }
        label(row, QString::fromUtf16(p.distance), 12, QColor(150, 150, 150))->setGeometry(240, 10, 56, 20);
        auto *chevron = new QLabel(row);
        chevron->setPixmap(arrow);
        chevron->setGeometry(298, 32, 10, 16);
        chevron->setScaledContents(true);
        // A child of the content view, not of the row, because it lies just below the row's 80
        // points and would be clipped there. It starts at 84 like the text, and 84 + 236 reaches
        // the right edge at 320.
        auto *line = new QWidget(content);
        line->setGeometry(84, y + 80, 236, 1);
        line->setAutoFillBackground(true);
        QPalette linePal = line->palette();
        linePal.setColor(QPalette::Window, QColor(225, 225, 225));
        line->setPalette(linePal);
        // 80 for the row and 1 for its line: rows begin at 0, 81, 162, 243 and 324.
        y += 81;
    }
}
