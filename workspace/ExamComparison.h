#pragma once

#include "exam/ExamAngles.h"
#include "rules/Rules.h"
#include "workspace/MeasurementErrors.h"
#include "workspace/ValueCaptions.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>
#include <optional>

class Database;

// Two exams of one client side by side: every landmark and derived value of each view, how much it
// changed and whether it moved towards what the rules call normal. Nothing here shows a window.

// One exam of the client, as offered for comparing.
struct ExamChoice
{
    QString exam; // the exam's number (Controle)
    QDate date;

    // "15/09/2026 - exame 12"
    QString text() const;
};

// The client's exams, newest first: by date, then by number.
QList<ExamChoice> clientExams(Database& db, const QString& client);

struct ComparedValue
{
    QString column; // a postural angle's identifier for an angle
    ValueCaption caption;
    bool derived = false; // written by the view's rule, not measured
    bool angle = false;   // a postural angle from the view's points
    std::optional<double> before;
    std::optional<double> after;
    rules::Change change = rules::Change::Unjudged;
    // Both known, and the change smaller than the measure's known error: it says nothing of the client.
    bool withinError = false;
    // Decimals every number of the row is shown with (heights to the millimetre, angles to the tenth);
    // -1 for the system's text form.
    int digits = -1;

    // The later exam's value less the earlier one's, as the two are written (1,5 − 1,45 is 0,05);
    // none when either is empty.
    std::optional<double> difference() const;
};

struct ComparedView
{
    QString view; // "Perfil Direito", ...
    QList<ComparedValue> values;
};

// The six views in the order of an exam's photographs, each with its landmark values and then its
// derived values, from the earlier exam's values record to the later one's.
QList<ComparedView> compareValues(const rules::ValuesRecord& before, const rules::ValuesRecord& after,
                                  const MeasurementErrors& errors = {});

// "melhorou", "piorou", "manteve" or nothing for a value the rules do not judge; and its colour.
QString changeText(rules::Change change);
QColor changeColour(rules::Change change);

// What the table says of a row's change: "dentro do erro de medida" instead of "melhorou", "piorou" or
// nothing when the change is within the measure's error; and its colour.
QString evolutionText(const ComparedValue& value);
QColor evolutionColour(const ComparedValue& value);

// A number of the table: the system's text form, or `digits` decimals; a difference with its sign.
QString comparedNumber(std::optional<double> value, bool signed_ = false, int digits = -1);

// What is compared of one exam: its values record and its photographs by view, each the stored photo
// blob with its objects and measure scale. Throws AppError for an exam that does not exist.
struct ComparedExam
{
    ExamChoice choice;
    QString client;
    rules::ValuesRecord values;
    QHash<QString, QByteArray> photos; // view -> photo blob; absent when never captured
    exam::ExamPostures postures;       // view -> its points and references; absent when never marked
};
ComparedExam readComparedExam(Database& db, const QString& exam);

// compareValues() of the two exams' records, with each view's postural angles as rows after its
// values: those measured in either exam.
QList<ComparedView> compareExams(const ComparedExam& before, const ComparedExam& after,
                                 const MeasurementErrors& errors);

// A photo as it is to be shown: its size in pixels and the length one pixel stands for on the client.
struct PhotoExtent
{
    QSizeF pixels; // empty: no photo
    double centimetresPerPixel = 0;
};

// Zoom factors (1 is one shown pixel per photo pixel) that show two photos in boxes of one size so
// that a centimetre on the client is as long in both, as large as both fit; a missing photo gets 0
// and the other is fitted alone.
QPair<double, double> sameScaleZooms(const PhotoExtent& a, const PhotoExtent& b, QSizeF box);
