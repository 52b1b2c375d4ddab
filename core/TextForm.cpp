#include "core/TextForm.h"

#include "core/AppError.h"
#include "core/Decimal.h"

#include <cmath>
#include <string>

QString numberText(double value, const QLocale& locale)
{
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const Decimal d = Decimal::fromDouble(value);
    if (d.mantissa() == 0) return QStringLiteral("0");

    const std::string digits = std::to_string(d.mantissa() < 0 ? -d.mantissa() : d.mantissa());
    const int n = int(digits.size());
    const int exponent = d.exponent() + n - 1; // value = d.ddd × 10^exponent

    const QString decimal = locale.decimalPoint();
    QString out = value < 0 ? QStringLiteral("-") : QString();
    // Scientific form when the exponent of the 0.ddd form is above 15 or below -3.
    const int fractionExponent = exponent + 1;
    if (fractionExponent > Decimal::kSignificantDigits || fractionExponent < -3) {
        out += QChar(digits[0]);
        if (n > 1) out += decimal + QString::fromLatin1(digits.data() + 1, n - 1);
        out += QStringLiteral("E") + QString::number(exponent);
        return out;
    }
    if (exponent < 0) {
        out += QStringLiteral("0") + decimal + QString(-exponent - 1, QChar('0')) +
               QString::fromLatin1(digits.data(), n);
    } else if (n <= exponent + 1) {
        out += QString::fromLatin1(digits.data(), n) + QString(exponent + 1 - n, QChar('0'));
    } else {
        out += QString::fromLatin1(digits.data(), exponent + 1) + decimal +
               QString::fromLatin1(digits.data() + exponent + 1, n - exponent - 1);
    }
    return out;
}

QString numberText(const QVariant& value, const QLocale& locale)
{
    if (value.isNull() || !value.isValid()) return {};
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? numberText(d, locale) : value.toString();
}

bool parseNumber(const QString& text, double* value, const QLocale& locale)
{
    QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    double d = locale.toDouble(t, &ok);
    if (!ok) {
        // Accept the point as well, so "2.5" is 2,5 and not 25 under pt_BR.
        t.replace(locale.decimalPoint(), QStringLiteral("."));
        d = QLocale::c().toDouble(t, &ok);
    }
    if (ok && value) *value = d;
    return ok;
}

double numericRead(const QVariant& value)
{
    if (value.isNull() || !value.isValid()) return 0.0;
    return value.toDouble();
}

double strictRead(const QVariant& value, const QString& field)
{
    if (value.isNull() || !value.isValid() ||
        (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        throw errors::requiredField(field);
    return value.toDouble();
}

QString dateText(const QDate& date)
{
    return date.isValid() ? date.toString(QLatin1String(kDateFormat)) : QString();
}

QDate parseDate(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() == 3) {
        bool okD = false, okM = false, okY = false;
        const QString d = parts[0].trimmed(), m = parts[1].trimmed(), y = parts[2].trimmed();
        const int day = d.toInt(&okD), month = m.toInt(&okM), year = y.toInt(&okY);
        if (okD && okM && okY && d.size() <= 2 && m.size() <= 2 && y.size() == 4) {
            const QDate date(year, month, day);
            if (date.isValid()) return date;
        }
    }
    throw errors::invalidDate(text);
}
