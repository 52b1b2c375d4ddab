#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QVariant>

// How numbers and dates are written and read everywhere in the system: edit boxes, printouts,
// report sentences and stored texts all go through these functions.

// General format: the shortest text of at most 15 significant digits, fixed-point unless the
// decimal exponent is above 15 or below -4 (then "1,5E-5", "1E15"), no thousands separator and the
// locale's decimal separator. Negative zero is "0".
QString numberText(double value, const QLocale& locale = QLocale());
// An empty (null or invalid) value gives an empty text.
QString numberText(const QVariant& value, const QLocale& locale = QLocale());

// Reads a number typed in the locale's notation (decimal separator of the locale; a point is also
// accepted). Returns false when the text is not a number.
bool parseNumber(const QString& text, double* value, const QLocale& locale = QLocale());

// Numeric read: an empty value reads as 0.
double numericRead(const QVariant& value);
// Strict read: an empty value raises the required-field error naming the field.
double strictRead(const QVariant& value, const QString& field);

// Dates are "dd/mm/yyyy".
inline constexpr const char* kDateFormat = "dd/MM/yyyy";
QString dateText(const QDate& date);
// Day, month and year separated by "/"; one- or two-digit day and month, four-digit year.
// Anything else, and impossible dates such as 31/02, raise the invalid-date error.
QDate parseDate(const QString& text);
