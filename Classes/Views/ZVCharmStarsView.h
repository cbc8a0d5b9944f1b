#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;

// A person's charm score as five stars. The score is the integer value of the `credit` text
// and counts half stars from 0 to 10; anything above 10 shows five full stars. A negative
// score (never sent by the service, but the text is outside input) shows one full star.
//
// Screens whose layout already holds five star labels (list cells, person details, the
// preferences editor) fill them with showCredit(); others place a ZVCharmStarsView.
class ZVCharmStarsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStarCount = 5;

    static QString fullStarImageName();
    static QString halfStarImageName();

    // The score of a `credit` text: its integer value, 0 when it is no number.
    static int scoreOfCredit(QStringView credit);
    // The image names of the five stars, left to right; an empty name means no image.
    static QStringList starImageNames(int score);
    static QStringList starImageNamesForCredit(QStringView credit) { return starImageNames(scoreOfCredit(credit)); }

    // Fills up to five labels, left to right, with the stars of `credit`; a star without an
    // image is cleared. Each label keeps the shown name in the property "starImage".
    static void showCredit(const QList<QLabel *> &stars, QStringView credit);

    explicit ZVCharmStarsView(QWidget *parent = nullptr);

    // Stars of `starSize` points with `spacing` points between them, from the left edge.
    void setStarGeometry(int starSize, int spacing);
    void setCredit(QStringView credit);
    QStringList shownImageNames() const;
    QList<QLabel *> starLabels() const { return m_stars; }

private:
    void layoutStars();

    QList<QLabel *> m_stars;
    int m_starSize = 12;
    int m_spacing = 3;
};
