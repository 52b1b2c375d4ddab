/*
 * Gathers exams into one flat table and writes such a table as CSV. readExamValues walks the exam
 * records, looks up the client and the values record of each, works out the age and the angles,
 * and appends one row per exam; toCsv then formats the cells by their type for the chosen style.
 * The header and the rows are built separately and match only by position, so both follow the
 * column groups of valueColumns in the same order: landmarks, derived values, angles, reports.
 */
#include "workspace/ExamValuesTable.h"

#include "core/TextForm.h"
#include "data/Age.h"
#include "exam/LandmarkCatalogue.h"
#include "exam/StoreReads.h"
#include "platform/dataset/Query.h"

#include <QDate>
#include <QLocale>

using storereads::valueOf;

namespace {

// Kept as four lists because the table groups columns by kind across all views, while the
// catalogue lists them view by view.
struct Columns
{
    QStringList landmarks;
    QStringList derived;
    QStringList angles;
    QStringList reports;
};

// The value columns of the six views, in the order of the views and of each rule's reading and
// writing.
const Columns& valueColumns()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid for the
    // rest of the run.
    static const Columns columns = [] {
        Columns c;
        for (const exam::View& view : exam::views()) {
            for (const exam::Box& box : view.boxes)
                c.landmarks << box.column;
            for (const exam::DerivedValue& value : view.derived)
                c.derived << value.column;
            c.reports << view.reportColumn;
        }
        for (const exam::AngleColumn& a : exam::angleColumns())
            c.angles << a.column;
        return c;
    }();
    return columns;
}

// A value column as a reader of the Brazilian sheet knows it: "Pavilhão Auditivo — Perfil Direito
// (cm)", "Laudo — Face Ventral". Other columns keep their heading.
QString brazilianHeading(const QString& column)
{
    // Angle columns have their own list with name and view, so they are tried before the lookup by
    // view. Of the rest, a column of no view, such as "Nome", is returned as it is, and one that
    // has a view but no caption is taken for that view's report text.
    for (const exam::AngleColumn& a : exam::angleColumns())
        if (a.column == column) return a.name + QStringLiteral(" — ") + a.view + QStringLiteral(" (°)");
    const exam::View* view = exam::viewOfColumn(column);
    if (!view) return column;
    if (const std::optional<exam::ColumnCaption> c = exam::columnCaption(column))
        return c->caption + QStringLiteral(" — ") + view->name + QStringLiteral(" (") +
               exam::unitSymbol(c->unit) + QLatin1Char(')');
    return QStringLiteral("Laudo — ") + view->name;
}

QString quoted(QString text)
{
    // Doubling comes before the outer quotes are added, so a"b becomes "a""b" and the enclosing
    // quotes stay single.
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A spreadsheet runs a text that starts like a formula ("=HYPERLINK(…)", "+1+1", "@SUM(1)"): a name or
// report typed by anyone must not. The usual guard is a leading apostrophe, which keeps it text.
QString spreadsheetText(QString text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // Only the first character decides. A text "-5" becomes "'-5", while a negative number held as
    // a double never comes through here and stays a number.
    if (!text.isEmpty() && formulaStarts.contains(text.front())) text.prepend(QLatin1Char('\''));
    return text;
}

} // namespace

ExamValuesTable readExamValues(Database& db, const QString& client, PostureSource postures)
{
    if (!postures) postures = storedPostures(db);
    const Columns& columns = valueColumns();
    ExamValuesTable table;
    table.header << QStringLiteral("Código") << QStringLiteral("Nome") << QStringLiteral("Sexo")
                 << QStringLiteral("Idade no exame") << QStringLiteral("Data do exame")
                 << QStringLiteral("Número da avaliação") << QStringLiteral("Avaliador");
    // This order must be the order in which the loop below appends its cells; a group moved in one
    // place only would put values under the wrong headings.
    table.header += columns.landmarks + columns.derived + columns.angles + columns.reports;

    const auto exams =
        client.isEmpty()
            ? storereads::openQuery(
                  db, {QStringLiteral("Select * From ControleAvaliacao order by CodCliente, Controle")})
            : storereads::openQuery(
                  db,
                  {QStringLiteral(
                      "Select * From ControleAvaliacao where CodCliente = :client order by Controle")},
                  {{QStringLiteral("client"), client}});
    for (int e = 0; e < exams->recordCount(); ++e) {
        exams->setRecNo(e);
        // Taken from the exam row, not from the parameter, which is empty when all clients are
        // exported.
        const QString code = exams->fieldByName(QStringLiteral("CodCliente")).asString();
        const QString exam = exams->fieldByName(QStringLiteral("Controle")).asString();
        const QDate date = exams->fieldByName(QStringLiteral("Data")).asDate();
        const auto person =
            storereads::openQuery(db, {QStringLiteral("Select * From Clientes where Codigo = :code")},
                                  {{QStringLiteral("code"), code}});
        const auto values =
            storereads::openQuery(db, {QStringLiteral("Select * From FaceVentral where Controle = :exam")},
                                  {{QStringLiteral("exam"), exam}});
        QVariant age;
        // The age at the exam comes from the birth date; without a valid one it is not known.
        if (!person->isEmpty()) {
            // The birth date is read from the column "Empresa", as text.
            const QString birth = person->fieldByName(QStringLiteral("Empresa")).asString();
            // A birth date that cannot be parsed leaves the age null and the export goes on with
            // the other exams. The age is made a double so that toCsv writes it as a number.
            try {
                if (!birth.isEmpty() && date.isValid()) age = double(completedYears(parseDate(birth), date));
            } catch (const std::exception&) {
            }
        }
        QVariantList row{code.toDouble(),
                         valueOf(*person, QStringLiteral("Nome")),
                         valueOf(*person, QStringLiteral("Sexo")),
                         age,
                         date.isValid() ? QVariant(date) : QVariant(),
                         valueOf(*values, QStringLiteral("NumeroAvaliacao")),
                         valueOf(*values, QStringLiteral("Avaliador"))};
        for (const QStringList* group : {&columns.landmarks, &columns.derived})
            for (const QString& column : *group)
                row << valueOf(*values, column);
        const QList<exam::ViewAngles> angles = exam::examAngles(postures(exam.toInt()));
        for (const exam::AngleColumn& a : exam::angleColumns()) {
            const std::optional<double> degrees = exam::angleOf(angles, a.view, a.angle);
            // An angle that cannot be given still takes its cell, as a null, or every later value
            // of the row would move one column to the left.
            row << (degrees ? QVariant(*degrees) : QVariant());
        }
        for (const QString& column : columns.reports)
            row << valueOf(*values, column);
        table.rows << row;
    }
    return table;
}

QByteArray toCsv(const ExamValuesTable& table, CsvStyle style)
{
    const bool brazilian = style == CsvStyle::Brazilian;
    const QLocale locale = brazilian ? QLocale(QLocale::Portuguese, QLocale::Brazil) : QLocale::c();
    // Numbers are written without quotes, so the separator must differ from the decimal sign: 12.5
    // is written 12,5 in the Brazilian style and would split into two fields at a comma.
    const QChar separator = brazilian ? QLatin1Char(';') : QLatin1Char(',');
    const auto field = [&](const QVariant& v) -> QString {
        // A null leaves nothing between the separators, whereas an empty text that is not null is
        // written as a pair of quotes.
        if (!v.isValid() || v.isNull()) return {};
        switch (v.typeId()) {
        case QMetaType::Double:
            return numberText(v.toDouble(), locale);
        case QMetaType::QDate:
            return dateText(v.toDate());
        // Any type other than double and date ends here as quoted text, so a number put into the
        // table as an integer would lose its numeric form.
        default:
            return quoted(spreadsheetText(v.toString()));
        }
    };
    QString text;
    QStringList cells;
    // Statistics tools address the columns by name; people read captions and units.
    for (const QString& name : table.header)
        cells << quoted(brazilian ? brazilianHeading(name) : name);
    text += cells.join(separator) + QStringLiteral("\r\n");
    for (const QVariantList& row : table.rows) {
        cells.clear();
        for (const QVariant& v : row)
            cells << field(v);
        text += cells.join(separator) + QStringLiteral("\r\n");
    }
    QByteArray bytes = text.toUtf8();
    // The mark goes before the encoded bytes, ahead of the first heading; spreadsheet programs use
    // it to recognise UTF-8 and show the accents correctly. The C style goes without, since a tool
    // that does not expect it would read it as part of the first column's name.
    if (brazilian) bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}
