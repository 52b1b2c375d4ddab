#pragma once

#include "core/AppError.h"
#include "exam/BoxUnits.h"
#include "exam/PostureGeometry.h"
#include "platform/imageview/PhotoBlob.h"
#include "rules/Rules.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QString>
#include <optional>

class Database;
class DataSet;

// The exam's rules without a window: what "Novo Exame", "Importar", "Levar … para", "Avaliar" and the
// printouts' stamp do to the store. The workspace and the panel call it, and so do the command-line
// tool, the tests, the benchmarks and the sample installation; nothing else writes an exam.
namespace exam {

struct NewExam
{
    int number = 0;
    // Why the client's age was left as it was (a birth date that does not exist): the exam is made
    // all the same, and the caller tells the user.
    std::optional<AppError> ageProblem;
};

class ExamSession
{
public:
    explicit ExamSession(Database& db);

    // A new exam of the client on `day`: its control row, an empty photograph record for each of the
    // six views, its values record and the client's age on that day, in one transaction, so an exam
    // either exists whole or not at all. Raises AppError for a client that does not exist, or whose
    // record another workstation is editing.
    NewExam createExam(int client, const QDate& day = QDate::currentDate());

    // A picture file into the photograph record of the exam's view: upright, as a JPEG of the given
    // quality, with no objects. Raises AppError for a file that cannot be read or a view the exam has
    // no record for.
    void importPhoto(int exam, const QString& view, const QString& path, int jpegQuality = 100);
    // A photo already at hand, with the objects drawn on it.
    void importPhoto(int exam, const QString& view, const Photo& photo, const ObjectBlock& objects = {});
    // The view's evaluation photograph, as the panel keeps a screen capture.
    void storeEvaluationPhoto(int exam, const QString& view, const QImage& picture);

    // A measurement taken into a landmark box, converted into the box's unit; returns the value
    // written. A measurement the box cannot take raises AppError with the reason.
    double storeMeasurement(int exam, const QString& column, const Measurement& measurement);

    // Runs the view's rule on the stored values and saves what it writes; a failed rule saves nothing.
    rules::RuleResult evaluate(int exam, const QString& view, const QLocale& locale = QLocale());

    // The evaluator the printouts show, saved in the exam's values record.
    void stamp(int exam, const QString& evaluator);

    // The points and references stored with the view's photograph; none for a photograph without
    // them. The scale is the one they were last measured at. Raises AppError for a view the exam has
    // no photograph record for.
    PostureInput posture(int exam, const QString& view);
    // The points of every photograph of the exam that has some, by view.
    QHash<QString, PostureInput> postures(int exam);
    // Saves the points and references with the view's photograph and, in the same transaction, the
    // boxes they give into the exam's values record, each in its unit and digits; a box whose points
    // or reference are missing keeps the value it had. Input the view does not know, or without a
    // scale, is refused before anything is written. The photograph itself is not touched.
    PostureResult storePosture(int exam, const QString& view, const PostureInput& input);
    // The view's boxes that hold what the stored points give at their scale, each with the points it
    // was taken from.
    QHash<QString, QStringList> boxesFromPoints(int exam, const QString& view);

private:
    Database& m_db;
};

// An evaluation photograph as its column stores it: an uncompressed bitmap and an empty object block.
QByteArray evaluationPhotoBlob(const QImage& picture);

// The same steps on a values record a window already holds in a data set, possibly with values typed
// and not yet saved. Each leaves the record as it found it: in editing when it was.

// Runs the view's rule on the record and saves it; a rule that fails raises before anything is
// written, and a save that fails leaves the record's values as they were before the rule.
rules::RuleResult evaluateRecord(DataSet& values, const QString& view, const QLocale& locale = QLocale());
// Saves one value into the record at once.
void storeIntoRecord(DataSet& values, const QString& column, const QVariant& value);
// Saves the record with the evaluator's name.
void stampRecord(DataSet& values, const QString& evaluator);
// storePosture on the record: the points with the photograph of the record's exam, the boxes into the
// record, the record saved, in one transaction. On failure the record keeps the values it had.
PostureResult storePostureIntoRecord(DataSet& values, const QString& view, const PostureInput& input);
// boxesFromPoints against the values the record holds now, typed and not yet saved included.
QHash<QString, QStringList> boxesFromPoints(const DataSet& values, const QString& view,
                                            const PostureInput& input);

} // namespace exam
