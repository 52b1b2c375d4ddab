#pragma once

#include "exam/PostureGeometry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The postural angles of a whole exam, from the points marked on each view's photograph.
namespace exam {

// Each view's points and references by the view's name ("Face Ventral"); a view never marked is absent.
using ExamPostures = QHash<QString, PostureInput>;

struct ViewAngles
{
    QString view; // "Face Ventral"
    QList<AngleValue> angles;
    // Why points of the view were refused, or what looks swapped; the other views are measured still.
    QStringList problems;
};

// The six views in the order of an exam's photographs; a view without points has no angles.
QList<ViewAngles> examAngles(const ExamPostures& postures);

// One angle of one view, when it was measured.
std::optional<double> angleOf(const QList<ViewAngles>& angles, const QString& view, const QString& angle);

// "2,3°": always with its tenth, whatever the locale in force.
QString angleText(double degrees);

// An angle of a view as a column of the value tables: the same angle is measured in more than one
// view (the acromions' line in front and behind), so the column carries the view.
struct AngleColumn
{
    QString column; // "AlinhamentoHorizontalAcromios_ventral"
    QString view;   // "Face Ventral"
    QString angle;  // "AlinhamentoHorizontalAcromios"
    QString name;   // "Alinhamento horizontal dos acrômios"
};

// Every angle of the six views, in the order of the views and of each view's angles.
const QList<AngleColumn>& angleColumns();

} // namespace exam
