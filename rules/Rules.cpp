/*
 * Holds what the rules share: reading inputs, the table of views, and judging change between
 * exams. A caller finds a view's entry by name, runs its rule on the exam's values, and applies
 * the result to the record. The rules read their inputs through two readers that differ in how
 * they treat an empty value. Separately, the normal ranges from the three rule sources are merged
 * into one lookup by column, which the comparison of two exams uses.
 */
#include "rules/Rules.h"

#include "core/AppError.h"
#include "core/Decimal.h"
#include "core/TextForm.h"
#include "rules/RuleSupport.h"

#include <QHash>

namespace rules {

// Relies on each rule putting its report last; an empty result gives an empty name.
QString RuleResult::reportColumn() const
{
    return columns.isEmpty() ? QString() : columns.constLast().column;
}

QString RuleResult::reportText() const
{
    return columns.isEmpty() ? QString() : columns.constLast().value.toString();
}

// Returns the first match; the list is short enough for a linear search.
QVariant RuleResult::value(const QString& column) const
{
    for (const ColumnValue& c : columns)
        if (c.column == column) return c.value;
    return {};
}

// Replaces values already stored under these columns and leaves the rest of the record alone.
void RuleResult::applyTo(ValuesRecord& record) const
{
    for (const ColumnValue& c : columns)
        record.insert(c.column, c.value);
}

namespace detail {

namespace {

// A 0 is not empty: it is a measurement, and strict columns accept it.
bool isEmpty(const QVariant& value)
{
    return value.isNull() || !value.isValid() ||
           (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

// A value that is there but is no number would otherwise read as 0 and put a made-up figure into
// the report.
void requireNumber(const QVariant& value, const QString& column)
{
    // The conversion follows C notation, so the text "8.6" passes and "8,6" is refused.
    bool ok = false;
    value.toDouble(&ok);
    if (!ok) throw errors::invalidInput(value.toString(), column);
}

} // namespace

// The strict read comes first so that an empty value raises the error meant for it, rather than
// being refused as a text that is no number.
Input strictInput(const ValuesRecord& values, const QString& column, const QLocale& locale)
{
    const QVariant raw = values.value(column);
    const double value = strictRead(raw, column);
    requireNumber(raw, column);
    return {value, numberText(value, locale)};
}

Input numericInput(const ValuesRecord& values, const QString& column, const QLocale& locale)
{
    const QVariant raw = values.value(column);
    // Has to precede the number check, which would refuse an empty value.
    if (isEmpty(raw)) return {numericRead(QVariant()), QString()};
    requireNumber(raw, column);
    const double value = numericRead(raw);
    return {value, numberText(value, locale)};
}

} // namespace detail

namespace {

// The input list is passed twice, as columns read and as columns required, because
// evaluateProfile() reads all five strictly.
ViewRule profileRule(const QString& view, Rule rule, const detail::ProfileColumns& c)
{
    const QStringList inputs{c.apex, c.ear, c.tubercle, c.lordosis, c.crest};
    return {view, rule, inputs, inputs, {c.earDiff, c.tubercleDiff, c.lordosisDiff, c.crestDiff, c.report}};
}

ViewRule flexionRule(const QString& view, Rule rule, const detail::FlexionColumns& c)
{
    const QStringList inputs{c.first, c.second};
    return {view, rule, inputs, inputs, {c.derived, c.report}};
}

// Only the glabella is listed as required. Keep this in step with faceVentral(), which decides by
// its choice of reader.
ViewRule ventralRule()
{
    using namespace detail::ventral;
    return {QStringLiteral("Face Ventral"),
            &faceVentral,
            {kAcromioDireito, kAcromioEsquerdo, kCristaIliacaDireita, kCristaIliacaEsquerda, kGlabela,
             kCinturaEscapular, kCinturaEscapularE},
            {kGlabela},
            {kDiferencaAcromio, kDiferencaCristaIliaca, kDifCinturaEscapular, kResultado}};
}

ViewRule posteriorRule()
{
    using namespace detail::posterior;
    const QStringList inputs{kEscapula, kEscapulaE, kAnguloTale, kAnguloTaleE};
    return {QStringLiteral("Face Posterior"),
            &facePosterior,
            inputs,
            inputs,
            {kDiferencaEscapula, kDiferencaAnguloTale, kResultado}};
}

} // namespace

const QList<ViewRule>& viewRules()
{
    // Static and constant, so the pointers that ruleForView() hands out stay valid.
    static const QList<ViewRule> table{
        profileRule(QStringLiteral("Perfil Direito"), &perfilDireito, detail::rightProfileColumns()),
        profileRule(QStringLiteral("Perfil Esquerdo"), &perfilEsquerdo, detail::leftProfileColumns()),
        ventralRule(),
        posteriorRule(),
        flexionRule(QStringLiteral("Flexão A. Ventral"), &flexaoVentral, detail::ventralFlexionColumns()),
        flexionRule(QStringLiteral("Flexão A. Perfil"), &flexaoPerfil, detail::profileFlexionColumns()),
    };
    return table;
}

bool NormalRange::contains(double value) const
{
    const bool aboveLow = lowIncluded ? value >= low : value > low;
    const bool belowHigh = highIncluded ? value <= high : value < high;
    return aboveLow && belowHigh;
}

// Measures from the nearer bound whether or not it is included: for the range 0 to 1.5, the value
// 3 gives 1.5 and -1 gives 1.
double NormalRange::distance(double value) const
{
    // Exact, so that two values as far outside the range compare as unchanged.
    if (value < low) return exactDifference(low, value);
    if (value > high) return exactDifference(value, high);
    return 0;
}

std::optional<NormalRange> normalRange(const QString& column)
{
    // Filled on the first call only. Were a column listed twice, the later range would replace the
    // earlier one.
    static const QHash<QString, NormalRange> ranges = [] {
        QHash<QString, NormalRange> h;
        for (const auto& list :
             {detail::profileNormalRanges(), detail::faceNormalRanges(), detail::flexionNormalRanges()})
            for (const auto& [name, range] : list)
                h.insert(name, range);
        return h;
    }();
    const auto it = ranges.constFind(column);
    if (it == ranges.cend()) return std::nullopt;
    return *it;
}

Change changeOf(const QString& column, std::optional<double> before, std::optional<double> after)
{
    const std::optional<NormalRange> range = normalRange(column);
    if (!range || !before || !after) return Change::Unjudged;
    const bool wasNormal = range->contains(*before);
    const bool isNormal = range->contains(*after);
    // Crossing the border decides before any distance is compared: a head value going from 1.4 to
    // 1.6 is worse, the reverse is better.
    if (wasNormal != isNormal) return isNormal ? Change::Better : Change::Worse;
    if (isNormal) return Change::Unchanged;
    // Both values are outside here, possibly on opposite sides. A hip going from -2 to 8 is 2 and
    // then 1 away from the range 0 to 7, so it counts as better.
    const double was = range->distance(*before);
    const double is = range->distance(*after);
    if (is == was) return Change::Unchanged;
    return is < was ? Change::Better : Change::Worse;
}

// The name must match exactly, including accents and case.
const ViewRule* ruleForView(const QString& view)
{
    for (const ViewRule& r : viewRules())
        if (r.view == view) return &r;
    return nullptr;
}

} // namespace rules
