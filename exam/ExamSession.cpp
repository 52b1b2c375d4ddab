/*
 * Creates exams and writes photographs, measurements, points, rule results and the evaluator's
 * name into their records. The session finds records by exam number and hands the values record to
 * the free functions at the end, which also take a record a window holds open. Those that write
 * note whether the record was being edited, enter editing if it was not, save, and return it to
 * that state. Points and the boxes they give share a transaction, and the catch blocks put back
 * the field values held in memory.
 */
#include "exam/ExamSession.h"

#include "core/AppError.h"
#include "data/Age.h"
#include "data/Tables.h"
#include "exam/LandmarkCatalogue.h"
#include "exam/PointBoxes.h"
#include "exam/PointsJson.h"
#include "exam/StoreReads.h"
#include "platform/dataset/Database.h"
#include "platform/dataset/Query.h"
#include "platform/imageview/PhotoBlob.h"

#include <QBuffer>
#include <QSqlQuery>
#include <memory>

namespace exam {

namespace {

// Photograph records start with the editor's usual settings: whole zoom, no scale yet, the default
// precision.
QVariantMap newPhotoRecord(int client, int exam, const QString& clientName, const QDate& day,
                           const QString& view)
{
    // Name and Controle together are the key by which the import and the points find this record
    // later, so Name must be exactly the catalogue's view name.
    return {{QStringLiteral("Name"), view},
            {QStringLiteral("Controle"), exam},
            {QStringLiteral("Data"), day},
            {QStringLiteral("Codigo"), client},
            {QStringLiteral("Nome"), clientName},
            {QStringLiteral("NumeroAvaliacao"), QStringLiteral("v")},
            {QStringLiteral("Zoom"), QStringLiteral("100")},
            {QStringLiteral("Escala"), QStringLiteral("1")},
            {QStringLiteral("Precisao"), QStringLiteral("15")},
            {QStringLiteral("CodigoAvaliacao"), QStringLiteral("1")},
            {QStringLiteral("Avaliacao"), QStringLiteral("Aprumeta")}};
}

// The table name is spliced into the statement while the values travel as named parameters, so the
// callers here pass the table as a literal.
std::unique_ptr<Query> openRecords(Database& db, const QString& table, const QString& where,
                                   const QList<QPair<QString, QString>>& params)
{
    return storereads::openQuery(db, {QStringLiteral("Select  * From %1").arg(table), where}, params);
}

// The exam's values record; an exam made before every exam had one gets it now.
std::unique_ptr<Query> openValues(Database& db, int exam)
{
    auto values = openRecords(db, QStringLiteral("FaceVentral"), QStringLiteral("where Controle = :exam"),
                              {{QStringLiteral("exam"), QString::number(exam)}});
    if (!values->isEmpty()) return values;
    // The control row proves that the exam exists and supplies the client's code; without it an
    // unknown number would gain a values record belonging to no exam.
    const auto control =
        openRecords(db, QStringLiteral("ControleAvaliacao"), QStringLiteral("where Controle = :exam"),
                    {{QStringLiteral("exam"), QString::number(exam)}});
    if (control->isEmpty()) throw AppError(QStringLiteral("O exame %1 não existe.").arg(exam));
    values->append();
    values->fieldByName(QStringLiteral("CodCliente"))
        .setValue(control->fieldByName(QStringLiteral("CodCliente")).value());
    values->fieldByName(QStringLiteral("Controle")).setValue(exam);
    values->post();
    return values;
}

const View& viewNamed(const QString& name)
{
    const View* view = findView(name);
    if (!view) throw AppError(QStringLiteral("\"%1\" não é uma das seis vistas do exame.").arg(name));
    return *view;
}

// The name passes through viewNamed first, so an unknown one raises AppError; the assertion covers
// only a catalogue view that lacks a protocol.
const ViewProtocol& protocolNamed(const QString& name)
{
    const ViewProtocol* protocol = findProtocol(viewNamed(name).name);
    Q_ASSERT(protocol);
    return *protocol;
}

AppError noPhotoRecord(int exam, const QString& view)
{
    return AppError(QStringLiteral("O exame %1 não tem registro de foto para \"%2\".").arg(exam).arg(view));
}

// The points go straight to their column: a photograph record a window holds open, even in editing,
// keeps its photograph and objects, and only this column changes.
void writePoints(Database& db, int exam, const QString& view, const PostureInput& input)
{
    const TableDef& photos = db.table(QStringLiteral("IMAGES.DB"));
    const FieldDef& column = *photos.field(QLatin1String(kPointsColumn));
    // With neither points nor references the column is set to null, not to an empty document, and
    // postures then leaves the view out. A floor or plumb reference alone still counts as
    // something to store.
    const bool none = input.points.isEmpty() && !input.references.floor && !input.references.plumb;
    QSqlQuery q = db.run(QStringLiteral("UPDATE %1 SET %2 = :points WHERE %3 = :exam AND %4 = :view")
                             .arg(db.quoted(photos.name), db.quoted(column.name),
                                  db.quoted(QStringLiteral("Controle")), db.quoted(QStringLiteral("Name"))),
                         {{QStringLiteral(":points"),
                           db.stored(column, none ? QVariant() : QString::fromUtf8(storedPointsJson(input)))},
                          {QStringLiteral(":exam"), exam},
                          {QStringLiteral(":view"), view}},
                         photos.fileName);
    // An UPDATE that matches no row is no error to the database, so the count is what reveals a
    // missing photograph record. Raising here also stops the caller before it touches the boxes.
    if (q.numRowsAffected() < 1) throw noPhotoRecord(exam, view);
}

QHash<QString, QVariant> boxValues(const DataSet& values, const ViewProtocol& protocol)
{
    QHash<QString, QVariant> out;
    for (const BoxFormula& box : protocol.boxes)
        out.insert(box.column, values.fieldByName(box.column).value());
    return out;
}

// Saves the record and, when it was being edited before, goes on editing it.
void saveKeepingState(DataSet& record, bool wasEditing)
{
    // If the save raises, editing is not entered again and the record is left to the caller's
    // catch block, where there is one.
    record.post();
    if (wasEditing) record.edit();
}

} // namespace

// Only the reference is kept, so the database must outlive the session. No record is held between
// calls.
ExamSession::ExamSession(Database& db) : m_db(db) {}

NewExam ExamSession::createExam(int client, const QDate& day)
{
    NewExam created;
    m_db.transaction([&] {
        const auto clients =
            openRecords(m_db, QStringLiteral("Clientes"), QStringLiteral("where Codigo = :client"),
                        {{QStringLiteral("client"), QString::number(client)}});
        if (clients->isEmpty()) throw AppError(QStringLiteral("O cliente %1 não existe.").arg(client));

        // The exam's type is the first type of evaluation there is, as the exam list shows it.
        const auto types = m_db.select(QStringLiteral("SELECT MIN(Codigo) FROM \"TiposAvaliacao.db\""));
        QVariantMap control{{QStringLiteral("CodCliente"), client}, {QStringLiteral("Data"), day}};
        // MIN over an empty table still gives one row, holding null, so the value is tested as
        // well as the row. Without a type the column is left out of the insert.
        if (types->next() && !types->value(0).isNull())
            control[QStringLiteral("CodAvaliacao")] = types->value(0);
        // The number returned by the insert ties the exam together: the photograph records and the
        // values record below carry it as Controle, so the control row has to come first.
        const int exam = int(m_db.insertRow(m_db.table(QStringLiteral("ControleAvaliacao.db")), control));
        created = NewExam{exam, std::nullopt};

        const QString name = clients->fieldByName(QStringLiteral("Nome")).asString();
        const TableDef& photos = m_db.table(QStringLiteral("IMAGES.DB"));
        for (const View& view : views())
            m_db.insertRow(photos, newPhotoRecord(client, exam, name, day, view.name));
        m_db.insertRow(m_db.table(QStringLiteral("FaceVentral.db")),
                       {{QStringLiteral("CodCliente"), client}, {QStringLiteral("Controle"), exam}});

        // The client's age on the day of the exam, by the register's own rule. Editing the record
        // takes its lock: a client open in another workstation's register stops the whole exam.
        const QString birth = clients->fieldByName(QStringLiteral("Empresa")).asString();
        // Returns from the lambda only, and without an exception: the exam stands, the client's
        // age is left alone, and createExam still returns the number set above.
        if (birth.isEmpty()) return;
        int age = 0;
        try {
            age = ConfereIdade(birth, day.toString(QStringLiteral("dd/MM/yyyy")));
        } catch (const AppError& e) {
            // Only an AppError from the age rule is kept for the caller to show; another exception
            // would leave the lambda and end the creation of the exam.
            created.ageProblem = e;
            return;
        }
        clients->edit();
        clients->fieldByName(QStringLiteral("Idade")).setValue(age);
        clients->post();
    });
    return created;
}

void ExamSession::importPhoto(int exam, const QString& view, const QString& path, int jpegQuality)
{
    // Checked before the file is read, so a wrong view name is reported ahead of trouble with the
    // picture.
    viewNamed(view);
    Photo photo = loadPhotoFile(path);
    photo.jpegQuality = jpegQuality;
    importPhoto(exam, view, photo);
}

void ExamSession::importPhoto(int exam, const QString& view, const Photo& photo, const ObjectBlock& objects)
{
    viewNamed(view);
    // Encoded before the record is opened, so a failure here leaves the stored photograph as it
    // was.
    const QByteArray blob = encodePhotoBlob(photo, objects);
    const auto record =
        openRecords(m_db, QStringLiteral("Images"), QStringLiteral("where Controle = :exam and Name = :view"),
                    {{QStringLiteral("exam"), QString::number(exam)}, {QStringLiteral("view"), view}});
    if (record->isEmpty()) throw noPhotoRecord(exam, view);
    record->edit();
    record->fieldByName(QStringLiteral("Photo")).setValue(blob);
    // A new photograph is seen whole first, as after an import in the workspace.
    record->fieldByName(QStringLiteral("Zoom")).setValue(QStringLiteral("Fit"));
    record->post();
}

void ExamSession::storeEvaluationPhoto(int exam, const QString& view, const QImage& picture)
{
    const auto values = openValues(m_db, exam);
    // The target is the view's own column in the values record, not Photo in the photograph
    // record, so the imported photograph stays as it is.
    storeIntoRecord(*values, viewNamed(view).photoColumn, evaluationPhotoBlob(picture));
}

QByteArray evaluationPhotoBlob(const QImage& picture)
{
    QByteArray blob;
    QBuffer buffer(&blob);
    buffer.open(QIODevice::WriteOnly);
    // Converted to RGB32 first, so the bitmap has one pixel layout, without transparency, whatever
    // format the picture arrives in.
    if (!picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP"))
        throw AppError(QStringLiteral("A foto de avaliação não pôde ser convertida em bitmap."));
    buffer.close();
    return blob + encodeObjectBlock(ObjectBlock{});
}

double ExamSession::storeMeasurement(int exam, const QString& column, const Measurement& measurement)
{
    const Box* box = findBox(column);
    if (!box) throw AppError(QStringLiteral("\"%1\" não é uma caixa de medida do exame.").arg(column));
    // For a metre box of three digits, 145.75 cm shown with two decimals becomes the integer
    // 14575, loses one place, rounds half up to 1458 and comes back as 1.458. That rounded figure
    // is both stored and returned.
    const Taking taking = measurementInto(*box, measurement);
    // Refused before openValues is called, so a measurement the box cannot take does not create a
    // values record for an old exam.
    if (!taking.value) throw AppError(taking.refusal);
    const auto values = openValues(m_db, exam);
    storeIntoRecord(*values, column, *taking.value);
    return *taking.value;
}

rules::RuleResult ExamSession::evaluate(int exam, const QString& view, const QLocale& locale)
{
    const auto values = openValues(m_db, exam);
    return evaluateRecord(*values, view, locale);
}

void ExamSession::stamp(int exam, const QString& evaluator)
{
    const auto values = openValues(m_db, exam);
    stampRecord(*values, evaluator);
}

PostureInput ExamSession::posture(int exam, const QString& view)
{
    viewNamed(view);
    const auto rows = m_db.select(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :exam AND %4 = :view")
            .arg(m_db.quoted(QLatin1String(kPointsColumn)), m_db.quoted(QStringLiteral("IMAGES")),
                 m_db.quoted(QStringLiteral("Controle")), m_db.quoted(QStringLiteral("Name"))),
        {{QStringLiteral(":exam"), exam}, {QStringLiteral(":view"), view}}, QStringLiteral("IMAGES.DB"));
    // A missing row and an empty column are different cases: the first raises, the second reaches
    // readStoredPoints as an empty string.
    if (!rows->next()) throw noPhotoRecord(exam, view);
    return readStoredPoints(rows->value(0).toString());
}

QHash<QString, PostureInput> ExamSession::postures(int exam)
{
    const auto rows =
        m_db.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = :exam AND %1 IS NOT NULL")
                        .arg(m_db.quoted(QStringLiteral("Name")), m_db.quoted(QLatin1String(kPointsColumn)),
                             m_db.quoted(QStringLiteral("IMAGES")), m_db.quoted(QStringLiteral("Controle"))),
                    {{QStringLiteral(":exam"), exam}}, QStringLiteral("IMAGES.DB"));
    QHash<QString, PostureInput> out;
    // A null points column reads as an empty string, so this test is what keeps views without
    // points out of the result.
    while (rows->next())
        if (const QString stored = rows->value(1).toString(); !stored.isEmpty())
            out.insert(rows->value(0).toString(), readStoredPoints(stored));
    return out;
}

PostureResult ExamSession::storePosture(int exam, const QString& view, const PostureInput& input)
{
    // Refused input writes nothing, not even the values record an old exam lacks.
    analysePosture(protocolNamed(view), input);
    PostureResult result;
    // This transaction also covers openValues, so a values record created for an old exam is
    // undone with the points when the save fails. storePostureIntoRecord starts its own inside it,
    // so transactions are nested here.
    m_db.transaction([&] {
        const auto values = openValues(m_db, exam);
        result = storePostureIntoRecord(*values, view, input);
    });
    return result;
}

QHash<QString, QStringList> ExamSession::boxesFromPoints(int exam, const QString& view)
{
    const PostureInput input = posture(exam, view);
    // Opened without openValues because a mere question must not create a record; an exam that has
    // none has no boxes to compare.
    const auto values =
        openRecords(m_db, QStringLiteral("FaceVentral"), QStringLiteral("where Controle = :exam"),
                    {{QStringLiteral("exam"), QString::number(exam)}});
    if (values->isEmpty()) return {};
    // The qualification is needed: inside the class the plain name finds the member function,
    // which hides the free one.
    return exam::boxesFromPoints(*values, view, input);
}

PostureResult storePostureIntoRecord(DataSet& values, const QString& view, const PostureInput& input)
{
    // Analysed before the transaction and before a field changes, so refused input raises with
    // nothing to undo. The result stays outside the try block because the restore needs its column
    // names.
    const PostureResult result = analysePosture(protocolNamed(view), input);
    const int exam = values.fieldByName(QStringLiteral("Controle")).value().toInt();
    const bool wasEditing = values.isEditing();
    QList<QVariant> before;
    try {
        values.database().transaction([&] {
            // The points go first: a missing photograph record raises here, before this function
            // puts the record into editing and while there are no old values to restore.
            writePoints(values.database(), exam, view, input);
            if (!wasEditing) values.edit();
            for (const BoxValue& box : result.values) {
                Field& field = values.fieldByName(box.column);
                // Each old value is noted just ahead of its assignment, so the list runs parallel
                // to result.values and covers only the fields reached. If the third of four
                // assignments raises, it holds three entries and the loop below restores those
                // three.
                before << field.value();
                field.setValue(box.value);
            }
            saveKeepingState(values, wasEditing);
        });
    } catch (...) {
        // Not saved: the record keeps what it held before.
        if (values.isEditing())
            for (int i = 0; i < before.size(); ++i)
                values.fieldByName(result.values[i].column).setValue(before[i]);
        // Cancels only the editing begun here. A record that was already being edited stays so,
        // with what the user typed in other fields.
        if (!wasEditing && values.isEditing()) values.cancel();
        throw;
    }
    return result;
}

QHash<QString, QStringList> boxesFromPoints(const DataSet& values, const QString& view,
                                            const PostureInput& input)
{
    const ViewProtocol& protocol = protocolNamed(view);
    // This calls the form that takes a protocol and plain values, which does the comparing; the
    // function here only gathers what the record's fields hold now.
    return boxesFromPoints(protocol, input, boxValues(values, protocol));
}

rules::RuleResult evaluateRecord(DataSet& values, const QString& viewName, const QLocale& locale)
{
    const View& view = viewNamed(viewName);
    const rules::ViewRule* rule = nullptr;
    for (const rules::ViewRule& r : rules::viewRules())
        if (r.view == view.name) rule = &r;
    // A view added to the catalogue needs an entry in viewRules too, matched by the same name.
    Q_ASSERT(rule);

    const bool wasEditing = values.isEditing();
    // Editing takes the record's lock, so it is entered before the inputs are read and held while
    // the rule works on them.
    if (!wasEditing) values.edit();
    rules::ValuesRecord record;
    // The rule sees only the columns named in its inputs, so one that comes to need another column
    // must list it there first.
    for (const QString& column : rule->inputs)
        record.insert(column, values.fieldByName(column).value());
    // A rule that fails raises before anything is written.
    rules::RuleResult result;
    try {
        result = rule->rule(record, locale);
    } catch (...) {
        // No field has been assigned yet, so there is nothing to restore, only the editing begun
        // above to end.
        if (!wasEditing) values.cancel();
        throw;
    }

    // Collected in full before the first assignment, unlike in storePostureIntoRecord, so the
    // restore can run over all result columns wherever the failure came. Putting back a field that
    // had not changed does no harm.
    QList<QVariant> before;
    for (const rules::ColumnValue& c : result.columns)
        before << values.fieldByName(c.column).value();
    try {
        for (const rules::ColumnValue& c : result.columns)
            values.fieldByName(c.column).setValue(c.value);
        saveKeepingState(values, wasEditing);
    } catch (...) {
        // Not saved: the record keeps what it held before the rule.
        if (values.isEditing())
            for (int i = 0; i < result.columns.size(); ++i)
                values.fieldByName(result.columns[i].column).setValue(before[i]);
        if (!wasEditing && values.isEditing()) values.cancel();
        throw;
    }
    return result;
}

void storeIntoRecord(DataSet& values, const QString& column, const QVariant& value)
{
    // Stored at once: the panel reads the record afresh when it opens, and a value taken a moment ago
    // must still be there. "Avaliar" decides what it means.
    const bool wasEditing = values.isEditing();
    if (!wasEditing) values.edit();
    values.fieldByName(column).setValue(value);
    // The whole record is posted, so other values typed into it and not yet saved are stored along
    // with this one.
    saveKeepingState(values, wasEditing);
}

void stampRecord(DataSet& values, const QString& evaluator)
{
    const bool wasEditing = values.isEditing();
    if (!wasEditing) values.edit();
    // What the record holds is saved with the stamp; an evaluator typed there gives way.
    values.fieldByName(QStringLiteral("Avaliador")).setValue(evaluator);
    // A stamp taken while the user is typing saves the record and opens it for editing again, so
    // the typing can go on.
    saveKeepingState(values, wasEditing);
}

} // namespace exam
