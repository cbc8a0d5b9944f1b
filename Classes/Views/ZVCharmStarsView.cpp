/*
 * Turns a credit text into a score, the score into five image names, and the names into pixmaps on
 * labels. The static showCredit() does this for labels of other layouts and for the widget's own,
 * and leaves each name in a label property that shownImageNames() reads back.
 */
#include "ZVCharmStarsView.h"

#include "Images.h"
#include "ZVText.h"

#include <QLabel>

QString ZVCharmStarsView::fullStarImageName()
{
    return QStringLiteral("meilizhi lanxing.png");
}

QString ZVCharmStarsView::halfStarImageName()
{
    return QStringLiteral("meilizhi banlanxing.png");
}

int ZVCharmStarsView::scoreOfCredit(QStringView credit)
{
    return ZVText::intValue(credit);
}

QStringList ZVCharmStarsView::starImageNames(int score)
{
    QStringList names;
    // A score of 7 fills stars 1 to 3, makes star 4 half (8 - 1) and leaves star 5 without an
    // image. A score of -3 fills star 1 alone.
    for (int star = 1; star <= kStarCount; ++star) {
        // Star n is full from 2n half stars on and half at 2n - 1.
        const int full = 2 * star;
        if (score >= full || (star == 1 && score < 0))
            names << fullStarImageName();
        else if (score == full - 1)
            names << halfStarImageName();
        else
            names << QString();
    }
    return names;
}

void ZVCharmStarsView::showCredit(const QList<QLabel *> &stars, QStringView credit)
{
    const QStringList names = starImageNamesForCredit(credit);
    // Stops at the shorter list; a null label is skipped but still uses up its star.
    for (int i = 0; i < stars.size() && i < names.size(); ++i) {
        QLabel *label = stars.at(i);
        if (!label)
            continue;
        label->setScaledContents(true);
        if (names.at(i).isEmpty())
            label->clear();
        else
            label->setPixmap(Platform::Images::named(names.at(i)));
        // Written for a cleared star as well, so no name from an earlier credit remains.
        label->setProperty("starImage", names.at(i));
    }
}

ZVCharmStarsView::ZVCharmStarsView(QWidget *parent)
    : QWidget(parent)
{
    for (int i = 0; i < kStarCount; ++i) {
        auto *star = new QLabel(this);
        star->setObjectName(QStringLiteral("star%1ImageView").arg(i + 1));
        m_stars << star;
    }
    layoutStars();
    // Gives the labels their "starImage" property from the start.
    setCredit(QStringView());
}

void ZVCharmStarsView::setStarGeometry(int starSize, int spacing)
{
    m_starSize = starSize;
    m_spacing = spacing;
    layoutStars();
}

void ZVCharmStarsView::setCredit(QStringView credit)
{
    showCredit(m_stars, credit);
}

QStringList ZVCharmStarsView::shownImageNames() const
{
    QStringList names;
    for (const QLabel *star : m_stars)
        names << star->property("starImage").toString();
    return names;
}

void ZVCharmStarsView::layoutStars()
{
    // With size 12 and spacing 3 the stars start at 0, 15, 30, 45 and 60, and the minimum width is
    // 5 * 12 + 4 * 3 = 72, with no gap after the last.
    for (int i = 0; i < m_stars.size(); ++i)
        m_stars.at(i)->setGeometry(i * (m_starSize + m_spacing), 0, m_starSize, m_starSize);
    setMinimumSize(kStarCount * m_starSize + (kStarCount - 1) * m_spacing, m_starSize);
}
