#pragma once

#include <QString>
#include <QStringView>

// The platform's readings of a text as a number or a truth value, as screens apply them to
// record fields ("age", "sex", "price_option" ...). Each reads the longest prefix that fits
// and never fails.
class ZVText {
public:
    ZVText() = delete;

    // Leading blanks, an optional sign, then digits; no digits gives 0. Beyond the type's
    // range: its largest or smallest value.
    static int intValue(QStringView text);
    static qint64 integerValue(QStringView text);
    // Leading blanks, an optional sign, digits with an optional decimal point and exponent.
    static double doubleValue(QStringView text);
    static float floatValue(QStringView text);
    // True when the text starts, after optional blanks, sign and zeros, with a digit 1 to 9
    // or with Y, y, T or t.
    static bool boolValue(QStringView text);
};
