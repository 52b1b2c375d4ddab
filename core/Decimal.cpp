#include "core/Decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Each aligned mantissa stays below this, so their difference fits in 64 bits.
constexpr qint64 kAlignedLimit = 4'000'000'000'000'000'000;
constexpr int kMaxShift = 18;

constexpr qint64 powerOfTen(int n)
{
    qint64 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// The mantissa scaled to a lower exponent, or false when it would not stay below kAlignedLimit.
bool scaleDown(qint64 mantissa, int shift, qint64* scaled)
{
    if (mantissa == 0) {
        *scaled = 0;
        return true;
    }
    if (shift > kMaxShift) return false;
    const qint64 factor = powerOfTen(shift);
    const qint64 magnitude = mantissa < 0 ? -mantissa : mantissa;
    if (magnitude >= kAlignedLimit / factor) return false;
    *scaled = mantissa * factor;
    return true;
}

} // namespace

Decimal Decimal::normalized(qint64 mantissa, int exponent)
{
    if (mantissa == 0) return {};
    while (mantissa % 10 == 0) {
        mantissa /= 10;
        ++exponent;
    }
    return {mantissa, exponent};
}

Decimal Decimal::fromDouble(double value)
{
    if (value == 0 || !std::isfinite(value)) return {};
    // d.dddddddddddddde±x: the 15 significant digits, correctly rounded.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                                   kSignificantDigits - 1);
    const std::string_view text(buf, res.ptr - buf);
    const auto ePos = text.find('e');
    qint64 digits = 0;
    for (char c : text.substr(0, ePos))
        if (c != '.') digits = digits * 10 + (c - '0');
    int exponent = 0;
    std::from_chars(text.data() + ePos + 1 + (text[ePos + 1] == '+'), text.data() + text.size(), exponent);
    return normalized(value < 0 ? -digits : digits, exponent - (kSignificantDigits - 1));
}

double Decimal::toDouble() const
{
    if (m_mantissa == 0) return 0;
    // "mantissa e exponent" read back is the correctly rounded nearest double.
    const std::string text = std::to_string(m_mantissa) + 'e' + std::to_string(m_exponent);
    double value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        const double magnitude = m_exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return m_mantissa < 0 ? -magnitude : magnitude;
    }
    return value;
}

Decimal Decimal::timesPowerOfTen(int power) const
{
    return m_mantissa == 0 ? Decimal() : Decimal(m_mantissa, m_exponent + power);
}

Decimal operator-(const Decimal& a, const Decimal& b)
{
    const int exponent = std::min(a.m_exponent, b.m_exponent);
    qint64 x = 0, y = 0;
    if (scaleDown(a.m_mantissa, a.m_exponent - exponent, &x) &&
        scaleDown(b.m_mantissa, b.m_exponent - exponent, &y))
        return Decimal::normalized(x - y, exponent);
    // Magnitudes so far apart that the exact difference has more digits than any text form shows.
    return Decimal::fromDouble(a.toDouble() - b.toDouble());
}

double exactDifference(double minuend, double subtrahend, int powerOfTen)
{
    if (!std::isfinite(minuend) || !std::isfinite(subtrahend))
        return (minuend - subtrahend) * std::pow(10.0, powerOfTen);
    return (Decimal::fromDouble(minuend) - Decimal::fromDouble(subtrahend))
        .timesPowerOfTen(powerOfTen)
        .toDouble();
}
