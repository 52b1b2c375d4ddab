#pragma once

#include <QtGlobal>

// A number as its text form writes it, kept as whole digits and a power of ten, so that working
// with the values as shown stays exact: 1,13 − 1,04 is 0,09 and not 0,08999999999999986, and an
// 8,6 measured as 8,599999999999998 less 1,1 is 7,5, which a threshold at 7,5 sees.
class Decimal
{
public:
    // The most digits the text form of a number shows.
    static constexpr int kSignificantDigits = 15;

    constexpr Decimal() = default;

    // The value the text form of `value` shows: at most 15 significant digits, correctly rounded.
    // Not for NaN or infinities.
    static Decimal fromDouble(double value);

    // The double nearest to the value; beyond the range of doubles, an infinity or a zero.
    double toDouble() const;

    // The value times 10^power: metres to centimetres is timesPowerOfTen(2).
    Decimal timesPowerOfTen(int power) const;

    // Exact while the two fit in 18 digits at the finer one's scale, which covers every value typed
    // or measured; beyond that the difference of the doubles, in its text form.
    friend Decimal operator-(const Decimal& a, const Decimal& b);

    // Value = mantissa × 10^exponent; the mantissa has no trailing zero and zero is 0 × 10^0, so
    // equal values compare equal.
    qint64 mantissa() const { return m_mantissa; }
    int exponent() const { return m_exponent; }
    friend bool operator==(const Decimal&, const Decimal&) = default;

private:
    constexpr Decimal(qint64 mantissa, int exponent) : m_mantissa(mantissa), m_exponent(exponent) {}
    static Decimal normalized(qint64 mantissa, int exponent);

    qint64 m_mantissa = 0;
    int m_exponent = 0;
};

// (minuend − subtrahend) × 10^powerOfTen on the two values as their text forms write them, as the
// nearest double. An infinity or NaN is left to double arithmetic.
double exactDifference(double minuend, double subtrahend, int powerOfTen = 0);
