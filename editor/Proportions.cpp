/*
 * Whole-number arithmetic that works out, from one edited size field, the values the others take.
 */
#include "editor/Proportions.h"

namespace proportions {

int wholeNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

qint64 roundHalfEven(qint64 num, qint64 den)
{
    qint64 q = num / den;
    qint64 r = num % den;
    if (r < 0) { // towards minus infinity first
        --q;
        r += den;
    }
    // A tie moves only an odd quotient: 5 / 2 stays at 2, while 7 / 2 goes from 3 to 4.
    if (2 * r > den || (2 * r == den && (q & 1))) ++q;
    return q;
}

Fields follow(Changed changed, int value, int W, int H)
{
    if (W <= 0 || H <= 0) return {};
    const qint64 v = value;
    switch (changed) {
    case Changed::Width:
        return {std::nullopt, roundHalfEven(v * H, W), roundHalfEven(v * 100, W)};
    case Changed::Height:
        return {roundHalfEven(v * W, H), std::nullopt, std::nullopt};
    case Changed::Percent: {
        // The width follows the rounded height: 50 % of 101 x 33 gives height 16, then width 49.
        const qint64 height = roundHalfEven(v * H, 100);
        return {roundHalfEven(height * W, H), height, std::nullopt};
    }
    }
    return {};
}

} // namespace proportions
