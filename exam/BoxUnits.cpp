#include "exam/BoxUnits.h"

#include "core/TextForm.h"

#include <algorithm>
#include <cmath>

namespace exam {

namespace {

// No landmark of a person standing or bent forward lies higher above the floor.
constexpr double kHighestLandmark = 2.5;

// Metres per unit as an exact decimal, mantissa × 10^exponent; none for what is no length.
struct Factor
{
    qint64 mantissa;
    int exponent;
};

std::optional<Factor> metresPer(MeasuredUnit unit)
{
    switch (unit) {
    case MeasuredUnit::Inches:
        return Factor{254, -4};
    case MeasuredUnit::Kilometres:
        return Factor{1, 3};
    case MeasuredUnit::Metres:
        return Factor{1, 0};
    case MeasuredUnit::Centimetres:
        return Factor{1, -2};
    case MeasuredUnit::Millimetres:
        return Factor{1, -3};
    case MeasuredUnit::Microns:
        return Factor{1, -6};
    case MeasuredUnit::Nanometres:
        return Factor{1, -9};
    case MeasuredUnit::Pixels:
    case MeasuredUnit::Degrees:
        break;
    }
    return std::nullopt;
}

int exponentOf(Unit unit)
{
    return unit == Unit::Metre ? 0 : -2;
}

QString unitWords(Unit unit)
{
    return unit == Unit::Metre ? QStringLiteral("metros") : QStringLiteral("centímetros");
}

// `value` as written with `decimals` decimals, in a unit of `from` metres, converted into a unit of
// 10^toExponent metres and rounded half away from zero to `toDecimals` decimals; none when it does
// not fit in 18 digits.
std::optional<double> convertDecimal(double value, int decimals, Factor from, int toExponent, int toDecimals)
{
    if (!std::isfinite(value)) return std::nullopt;
    decimals = std::clamp(decimals, 0, 15);
    QString text = QString::number(value, 'f', decimals);
    const bool negative = text.startsWith(QLatin1Char('-'));
    text.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    bool ok = false;
    qint64 n = text.toLongLong(&ok);
    if (!ok || __builtin_mul_overflow(n, from.mantissa, &n)) return std::nullopt;
    const int shift = from.exponent - decimals - toExponent + toDecimals;
    if (shift >= 0) {
        for (int i = 0; i < shift; ++i)
            if (__builtin_mul_overflow(n, qint64(10), &n)) return std::nullopt;
    } else if (shift < -18) {
        n = 0; // far below the last decimal kept
    } else {
        qint64 divisor = 1;
        for (int i = 0; i < -shift; ++i)
            divisor *= 10;
        const qint64 rest = n % divisor;
        n = n / divisor + (2 * rest >= divisor ? 1 : 0);
    }
    if (n == 0) return 0.0;
    // The nearest double to the decimal n × 10^-toDecimals.
    QString digits = QString::number(n);
    if (toDecimals > 0) {
        if (digits.size() <= toDecimals)
            digits.prepend(QString(toDecimals - digits.size() + 1, QLatin1Char('0')));
        digits.insert(digits.size() - toDecimals, QLatin1Char('.'));
    } else {
        digits += QString(-toDecimals, QLatin1Char('0'));
    }
    const double out = digits.toDouble(&ok);
    if (!ok) return std::nullopt;
    return negative ? -out : out;
}

} // namespace

Taking measurementInto(const Box& box, const Measurement& measurement)
{
    const QString target = QStringLiteral("\"%1\"").arg(box.panelCaption);
    if (measurement.unit == MeasuredUnit::Degrees)
        return {std::nullopt,
                QStringLiteral("Um ângulo não pode ser levado para %1, que recebe uma distância em %2.")
                    .arg(target, unitWords(box.unit))};
    const std::optional<Factor> from = metresPer(measurement.unit);
    if (!from)
        return {
            std::nullopt,
            QStringLiteral("Uma medida em pixels não pode ser levada para %1, que recebe %2: a foto não tem "
                           "escala em pixels. Escolha a unidade Cm (ou calibre a foto com \"Calibrar\") e "
                           "meça de novo.")
                .arg(target, unitWords(box.unit))};
    // As the editor shows it, or finer when the box keeps more than is shown (1,46 m into centimetres).
    const int leading = from->mantissa >= 100 ? 2 : from->mantissa >= 10 ? 1 : 0;
    const int needed = from->exponent + leading - exponentOf(box.unit) + box.digits;
    const std::optional<double> value = convertDecimal(
        measurement.value, std::max(measurement.decimals, needed), *from, exponentOf(box.unit), box.digits);
    if (!value) return {std::nullopt, QStringLiteral("A medida é grande demais para %1.").arg(target)};
    return {value, {}};
}

QString valueWithUnit(double value, Unit unit, const QLocale& locale)
{
    return numberText(value, locale) + QLatin1Char(' ') + unitSymbol(unit);
}

std::optional<UnitQuestion> unitQuestion(const Box& box, double value, const QLocale& locale)
{
    // Only a height has a bound that tells the units apart; a distance of 5 could be cm or mm.
    if (box.unit != Unit::Metre || !(value > kHighestLandmark)) return std::nullopt;
    const QString typed = numberText(value, QLocale::c());
    if (typed.contains(QLatin1Char('E'))) return std::nullopt;
    const qsizetype point = typed.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(typed.size() - point - 1);
    const struct
    {
        MeasuredUnit unit;
        const char* words;
    } likely[] = {{MeasuredUnit::Centimetres, "centímetros"}, {MeasuredUnit::Millimetres, "milímetros"}};
    for (const auto& l : likely) {
        const Factor from = *metresPer(l.unit);
        // Every typed digit kept: 146,33 cm is 1,4633 m.
        const std::optional<double> meant =
            convertDecimal(value, decimals, from, exponentOf(box.unit), decimals - from.exponent);
        if (meant && *meant <= kHighestLandmark)
            return UnitQuestion{*meant, QStringLiteral("%1 parece estar em %2. Usar %3?")
                                            .arg(numberText(value, locale), QString::fromUtf8(l.words),
                                                 valueWithUnit(*meant, box.unit, locale))};
    }
    return std::nullopt;
}

} // namespace exam
