/*
 * Turns one editor measurement into the list of boxes it could fill. The unit is first mapped to
 * the exam's own enumeration, then each box offered for the view is tried in turn.
 */
#include "workspace/LandmarkBoxes.h"

#include "exam/BoxUnits.h"
#include "exam/LandmarkCatalogue.h"

namespace {

// The angle flag wins over the unit, which is not looked at for an angle.
exam::MeasuredUnit measuredUnit(const EditorHost::Measurement& m)
{
    if (m.angle) return exam::MeasuredUnit::Degrees;
    switch (m.unit) {
    case ieuINCHES:
        return exam::MeasuredUnit::Inches;
    case ieuKM:
        return exam::MeasuredUnit::Kilometres;
    case ieuMETERS:
        return exam::MeasuredUnit::Metres;
    case ieuCENTIMETERS:
        return exam::MeasuredUnit::Centimetres;
    case ieuMILLIMETERS:
        return exam::MeasuredUnit::Millimetres;
    case ieuMICRONS:
        return exam::MeasuredUnit::Microns;
    case ieuNANOMETERS:
        return exam::MeasuredUnit::Nanometres;
    // Pixels, and a unit outside these cases, end at the return below.
    case ieuPIXELS:
        break;
    }
    return exam::MeasuredUnit::Pixels;
}

} // namespace

QList<EditorHost::LandmarkBox> landmarkBoxes(const QString& view, const EditorHost::Measurement& measurement)
{
    QList<EditorHost::LandmarkBox> out;
    const exam::View* v = exam::findView(view);
    if (!v) return out;
    const exam::Measurement m{measurement.value, measuredUnit(measurement), measurement.decimals};
    for (const exam::Box* box : exam::boxesInPanelOrder(*v)) {
        const exam::Taking taking = exam::measurementInto(*box, m);
        EditorHost::LandmarkBox b{box->panelCaption, box->column, taking.value, {}, taking.refusal};
        // A box without a value stays in the list, with empty text and its refusal.
        if (taking.value) b.valueText = exam::valueWithUnit(*taking.value, box->unit);
        out << b;
    }
    return out;
}
