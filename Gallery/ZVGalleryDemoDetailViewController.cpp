/*
 * Fills a fixed detail screen with sample data: a white card with a picture, a name and a line of
 * facts, then four key and value rows beneath it. Positions are absolute, in a column 320 points
 * wide, so changing one block's height means moving those below by hand. Each widget created here
 * gets a parent, which owns and deletes it.
 */
#include "ZVGalleryDemoDetailViewController.h"

#include "Application.h"
#include "Images.h"

#include <QLabel>

namespace {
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

void ZVGalleryDemoDetailViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    ui.backButton->setIcon(QIcon(Platform::Images::named(QStringLiteral("nav_back_arrow.png"))));
    ui.backButton->setIconSize(QSize(12, 20));
    QWidget *content = contentView();
    auto *card = new QWidget(content);
    card->setGeometry(0, 0, 320, 150);
    // A plain child widget doesn't paint its palette background unless this is set; the white
    // chosen below would not show.
    card->setAutoFillBackground(true);
    QPalette pal = card->palette();
    pal.setColor(QPalette::Window, Qt::white);
    card->setPalette(pal);
    auto *face = new QLabel(card);
    face->setGeometry(120, 14, 80, 80);
    face->setPixmap(Platform::Images::named(QStringLiteral("avatar_placeholder.png")));
    face->setScaledContents(true);
    auto *name = label(card, QStringLiteral("林小雨"), 18, QColor(40, 40, 40), true);
    name->setGeometry(0, 100, 320, 24);
    name->setAlignment(Qt::AlignCenter);
    auto *facts = label(card, QStringLiteral("女 · 24岁 · 165cm · 杭州"), 13, QColor(130, 130, 130));
    facts->setGeometry(0, 124, 320, 20);
    facts->setAlignment(Qt::AlignCenter);

    const QList<QPair<QString, QString>> rows = {
        { QStringLiteral("约会类型"), QStringLiteral("吃饭") },
        { QStringLiteral("约会地点"), QStringLiteral("西湖区文三路") },
        { QStringLiteral("约会时间"), QStringLiteral("周末 18:00-21:00") },
        { QStringLiteral("约会价格"), QStringLiteral("200 Zelvo币") },
    };
    // The card ends at 150, so the rows start 12 points lower. Each step is the 44-point row plus
    // a 1-point gap that shows the content view as a divider: 162, 207, 252, 297.
    int y = 162;
    for (const auto &[key, value] : rows) {
        auto *row = new QWidget(content);
        row->setGeometry(0, y, 320, 44);
        row->setAutoFillBackground(true);
        row->setPalette(pal);
        label(row, key, 15, QColor(110, 110, 110))->setGeometry(16, 0, 100, 44);
        auto *v = label(row, value, 15, QColor(40, 40, 40));
        v->setGeometry(110, 0, 194, 44);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        y += 45;
    }
}
