/*
 * Reads numbers and truth values from the front of a text. Leading blanks are skipped, a sign is
 * optional, and whatever follows the number is ignored. Text without a number gives 0 or false,
 * and values out of range stop at the limits of the type instead of wrapping or becoming infinite.
 * The int and float readers narrow the results of the 64-bit and double ones.
 */
#include "ZVText.h"

#include <QByteArray>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// ASCII digits only: QChar::isDigit also accepts digits of other scripts, for which subtracting
// '0' gives no digit value.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

qsizetype skipBlanks(QStringView s, qsizetype i = 0)
{
    while (i < s.size() && s[i].isSpace())
        ++i;
    return i;
}

} // namespace

qint64 ZVText::integerValue(QStringView s)
{
    qsizetype i = skipBlanks(s);
    const qsizetype n = s.size();
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    // Accumulate as a negative number so that the smallest value fits too.
    constexpr qint64 minValue = std::numeric_limits<qint64>::min();
    qint64 acc = 0;
    for (; i < n && isDigit(s[i]); ++i) {
        const int digit = s[i].unicode() - u'0';
        // Tests whether the next step would pass the minimum. With acc at -922337203685477580, a
        // digit 8 still fits and gives exactly the minimum, while a 9 makes the bound
        // -922337203685477579 and clamps.
        if (acc < (minValue + digit) / 10)
            return negative ? minValue : std::numeric_limits<qint64>::max();
        acc = acc * 10 - digit;
    }
    if (negative)
        return acc;
    // The minimum has no positive counterpart, so 9223372036854775808 without a minus becomes the
    // maximum.
    return acc == minValue ? std::numeric_limits<qint64>::max() : -acc;
}

int ZVText::intValue(QStringView text)
{
    const qint64 n = integerValue(text);
    if (n > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (n < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(n);
}

double ZVText::doubleValue(QStringView s)
{
    qsizetype i = skipBlanks(s);
    const qsizetype n = s.size();
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    // The sign stays outside the prefix, since from_chars does not accept a leading plus.
    const qsizetype mantissaStart = i;
    qsizetype intDigits = 0;
    qsizetype leadingZeros = 0; // zeros before the first significant digit
    bool significant = false;
    for (; i < n && isDigit(s[i]); ++i) {
        ++intDigits;
        significant = significant || s[i] != u'0';
        if (!significant)
            ++leadingZeros;
    }
    qsizetype fractionDigits = 0;
    qsizetype fractionZeros = 0;
    if (i < n && s[i] == u'.') {
        for (++i; i < n && isDigit(s[i]); ++i) {
            ++fractionDigits;
            if (!significant && s[i] == u'0')
                ++fractionZeros;
            significant = significant || s[i] != u'0';
        }
    }
    if (intDigits + fractionDigits == 0)
        return 0;
    qsizetype end = i;
    qint64 exponent = 0;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        qsizetype j = i + 1;
        bool negativeExponent = false;
        if (j < n && (s[j] == u'+' || s[j] == u'-')) {
            negativeExponent = s[j] == u'-';
            ++j;
        }
        // An exponent counts only if a digit follows: "2em" reads as 2, with `end` left before the
        // "e".
        if (j < n && isDigit(s[j])) {
            // The cap keeps a long run of exponent digits from overflowing; it is still far beyond
            // the range of a double.
            for (; j < n && isDigit(s[j]); ++j)
                exponent = std::min<qint64>(exponent * 10 + (s[j].unicode() - u'0'), 1'000'000'000);
            if (negativeExponent)
                exponent = -exponent;
            end = j;
        }
    }
    if (!significant)
        return negative ? -0.0 : 0.0;

    // The prefix is plain ASCII by construction; from_chars is locale-independent.
    const QByteArray prefix = s.sliced(mantissaStart, end - mantissaStart).toLatin1();
    double d = 0;
    const auto [ptr, ec] = std::from_chars(prefix.constBegin(), prefix.constEnd(), d);
    Q_UNUSED(ptr);
    // from_chars leaves `d` unchanged here, so the result is chosen by size. "1e400" has magnitude
    // 400 + 1 and gives the largest double; "0.001e-400" has -400 - 2 and gives 0.
    if (ec == std::errc::result_out_of_range) {
        // Where the first significant digit stands decides between too large and too small.
        const qint64 magnitude
            = exponent + (intDigits > leadingZeros ? qint64(intDigits - leadingZeros) : -qint64(fractionZeros));
        d = magnitude > 0 ? std::numeric_limits<double>::max() : 0.0;
    } else if (ec != std::errc()) {
        d = 0;
    }
    return negative ? -d : d;
}

float ZVText::floatValue(QStringView text)
{
    // Clamped before the cast, because converting a double outside the range of float is
    // undefined.
    const double d = doubleValue(text);
    constexpr double maxFloat = std::numeric_limits<float>::max();
    if (d > maxFloat)
        return std::numeric_limits<float>::max();
    if (d < -maxFloat)
        return -std::numeric_limits<float>::max();
    return static_cast<float>(d);
}

bool ZVText::boolValue(QStringView s)
{
    qsizetype i = skipBlanks(s);
    const qsizetype n = s.size();
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    // Zeros are skipped and the next character decides: "007" is true, while "000" and "0.5" are
    // false.
    while (i < n && s[i] == u'0')
        ++i;
    if (i >= n)
        return false;
    const QChar c = s[i];
    return (c >= u'1' && c <= u'9') || c == u'Y' || c == u'y' || c == u'T' || c == u't';
}
