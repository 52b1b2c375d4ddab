#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// The six "Avaliar" rules: each turns the landmark values of one view of an exam into the derived
// values and the report text of that view. Pure functions over the exam's values: no database, no
// widgets. The caller writes what a rule returns into the exam record and saves it.
//
// A rule either returns everything it writes or raises AppError before returning anything (an
// empty input that is read strictly, a value that is not a number), so a failed rule writes nothing.
namespace rules {

// The exam's values record: column name -> value, as stored. An empty column is absent, null or an
// empty text. Number columns hold numbers; a text that is no number in C notation is refused.
using ValuesRecord = QVariantMap;

struct ColumnValue
{
    QString column;
    QVariant value; // double for a derived value, QString for the report text
};

// How a profile view classifies its four derived values. Shown beside the report, never stored in it.
struct ProfileClassification
{
    QString head;     // from the ear's distance to the plumb line
    QString tubercle; // from the greater tubercle's distance to the plumb line
    QString lordosis; // from the lumbar lordosis
    QString hip;      // from the iliac crest's distance to the plumb line
};

struct RuleResult
{
    // Written in this order: the derived values, then the report text (always last).
    QList<ColumnValue> columns;
    // Only the two profile views classify.
    std::optional<ProfileClassification> classification;

    QString reportColumn() const;
    QString reportText() const;
    // The value written into a column; an invalid QVariant when the rule does not write it.
    QVariant value(const QString& column) const;
    // Writes every column into the record.
    void applyTo(ValuesRecord& record) const;
};

// The locale gives the decimal separator of the number texts in the report.
RuleResult perfilDireito(const ValuesRecord& values, const QLocale& locale = QLocale());
RuleResult perfilEsquerdo(const ValuesRecord& values, const QLocale& locale = QLocale());
RuleResult faceVentral(const ValuesRecord& values, const QLocale& locale = QLocale());
RuleResult facePosterior(const ValuesRecord& values, const QLocale& locale = QLocale());
RuleResult flexaoVentral(const ValuesRecord& values, const QLocale& locale = QLocale());
RuleResult flexaoPerfil(const ValuesRecord& values, const QLocale& locale = QLocale());

using Rule = RuleResult (*)(const ValuesRecord& values, const QLocale& locale);

struct ViewRule
{
    QString view; // the view name, as in the photograph records: "Perfil Direito", ...
    Rule rule;
    QStringList inputs;  // columns read, in reading order
    QStringList strict;  // the inputs that must not be empty
    QStringList outputs; // columns written, in writing order; the last is the report text
};

// ---------------------------------------------------------------- normal ranges and change

// The values a rule's report calls normal: between the bounds, each included or not. A symmetry
// (a difference of 0) is the range from 0 to 0 with both bounds included.
struct NormalRange
{
    double low = 0;
    double high = 0;
    bool lowIncluded = true;
    bool highIncluded = true;

    static constexpr NormalRange exactly(double value) { return {value, value, true, true}; }
    bool contains(double value) const;
    // How far a value lies outside the range; 0 inside it and on an excluded bound.
    double distance(double value) const;
};

// The normal range of a landmark or derived value, from the thresholds of its rule's report; none
// for a value the rules do not judge (a height from the floor, a distance to the apex).
std::optional<NormalRange> normalRange(const QString& column);

enum class Change
{
    Unjudged,  // the rules do not judge the value, or one side is empty
    Unchanged, // as normal, or as far from normal, as before
    Better,    // moved into the normal range, or closer to it
    Worse,     // left the normal range, or moved farther from it
};

// How a value changed from one exam to a later one, judged against its normal range: inside the
// range is better than anywhere outside it; outside, nearer is better.
Change changeOf(const QString& column, std::optional<double> before, std::optional<double> after);

// The six views in the order of an exam's photographs.
const QList<ViewRule>& viewRules();
// The rule of a view name, or nullptr when the name is none of the six.
const ViewRule* ruleForView(const QString& view);

} // namespace rules
