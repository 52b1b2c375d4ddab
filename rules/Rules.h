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

// The six views in the order of an exam's photographs.
const QList<ViewRule>& viewRules();
// The rule of a view name, or nullptr when the name is none of the six.
const ViewRule* ruleForView(const QString& view);

} // namespace rules
