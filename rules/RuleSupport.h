#pragma once

// Shared by the rule sources only; not part of the library's interface.

#include "rules/Rules.h"

namespace rules::detail {

// A number read from the record, with its text form as it stands in the record.
struct Input
{
    double value = 0;
    QString text;
};

// An empty value is an error naming the column.
Input strictInput(const ValuesRecord& values, const QString& column, const QLocale& locale);
// An empty value counts as 0 and its text is empty.
Input numericInput(const ValuesRecord& values, const QString& column, const QLocale& locale);

// Column names of the views, shared by the rules and the table of views.
struct ProfileColumns
{
    QString apex, ear, tubercle, lordosis, crest;           // inputs a, p, c, l, q
    QString earDiff, tubercleDiff, lordosisDiff, crestDiff; // p − a, c − a, a − l, q − a
    QString report;
};
const ProfileColumns& rightProfileColumns();
const ProfileColumns& leftProfileColumns();

struct FlexionColumns
{
    QString first, second, derived, report;
};
const FlexionColumns& ventralFlexionColumns();
const FlexionColumns& profileFlexionColumns();

// The normal ranges each rule source judges by, keyed by column.
using NormalRanges = QList<QPair<QString, NormalRange>>;
NormalRanges profileNormalRanges();
NormalRanges faceNormalRanges();
NormalRanges flexionNormalRanges();

namespace ventral {
inline constexpr QLatin1String kAcromioDireito{"AcromioDireito"};
inline constexpr QLatin1String kAcromioEsquerdo{"AcromioEsquerdo"};
inline constexpr QLatin1String kCristaIliacaDireita{"CristaIliacaDireita"};
inline constexpr QLatin1String kCristaIliacaEsquerda{"CristaIliacaEsquerda"};
inline constexpr QLatin1String kGlabela{"Glabela"};
inline constexpr QLatin1String kCinturaEscapular{"CinturaEscapular"};
inline constexpr QLatin1String kCinturaEscapularE{"CinturaEscapular_E"};
inline constexpr QLatin1String kDiferencaAcromio{"DiferencaAcromio"};
inline constexpr QLatin1String kDiferencaCristaIliaca{"DiferencaCristaIliaca"};
inline constexpr QLatin1String kDifCinturaEscapular{"DifCinturaEscapular"};
inline constexpr QLatin1String kResultado{"ResultadoVentral"};
} // namespace ventral

namespace posterior {
inline constexpr QLatin1String kEscapula{"Escapula"};
inline constexpr QLatin1String kEscapulaE{"Escapula_E"};
inline constexpr QLatin1String kAnguloTale{"AnguloTale"};
inline constexpr QLatin1String kAnguloTaleE{"AnguloTale_E"};
inline constexpr QLatin1String kDiferencaEscapula{"Diferenca_Escapula"};
inline constexpr QLatin1String kDiferencaAnguloTale{"Diferenca_AnguloTale"};
inline constexpr QLatin1String kResultado{"ResultadoPosterior"};
} // namespace posterior

} // namespace rules::detail
