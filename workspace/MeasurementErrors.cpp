/*
 * Keeps the measurement errors that differ from the defaults and lists the measures that can have
 * one. read() and write() move them between the settings and m_errors, under one key per measure,
 * while error() falls back to the default for whatever m_errors lacks. errorMeasures() builds the
 * shared list that read() walks.
 */
#include "workspace/MeasurementErrors.h"

#include "core/AppError.h"
#include "core/TextForm.h"
#include "data/InstallationSettings.h"
#include "exam/LandmarkCatalogue.h"
#include "exam/LandmarkProtocol.h"
#include "exam/PostureGeometry.h"

#include <QLocale>
#include <cmath>

namespace {

// The finite test is needed for infinity, which would pass the comparison alone. Zero is allowed.
bool acceptable(double error)
{
    return std::isfinite(error) && error >= 0;
}

} // namespace

MeasurementErrors MeasurementErrors::read(const InstallationSettings& settings)
{
    MeasurementErrors errors;
    for (const ErrorMeasure& m : errorMeasures()) {
        // Kept with a point, read with either separator: the file may have been edited by hand.
        const QString text = settings.valueText(exam::measurementErrorKey(m.measure))
                                 .replace(QLatin1Char(','), QLatin1Char('.'));
        double value = 0;
        // Text that fails either test leaves the measure out of the map, so error() answers with
        // its default.
        if (parseNumber(text, &value, QLocale::c()) && acceptable(value))
            errors.m_errors.insert(m.measure, value);
    }
    return errors;
}

void MeasurementErrors::write(InstallationSettings& settings) const
{
    // Touches only the keys of measures held here; a setting for another measure stays as it was.
    for (auto it = m_errors.cbegin(); it != m_errors.cend(); ++it)
        settings.setValue(exam::measurementErrorKey(it.key()), numberText(*it, QLocale::c()));
}

double MeasurementErrors::error(const QString& measure) const
{
    // Looked up with constFind because value() would give 0 for a missing measure, hiding the
    // default.
    const auto it = m_errors.constFind(measure);
    return it == m_errors.cend() ? exam::defaultMeasurementError(measure) : *it;
}

void MeasurementErrors::set(const QString& measure, double error)
{
    if (!acceptable(error))
        throw AppError(QStringLiteral("O erro de medida deve ser um número maior ou igual a zero."));
    m_errors.insert(measure, error);
}

const QList<ErrorMeasure>& errorMeasures()
{
    // Built once, on the first call, so row numbers and references into it stay valid while the
    // program runs.
    static const QList<ErrorMeasure> measures = [] {
        QList<ErrorMeasure> out;
        const auto column = [&out](const QString& name, const QString& view) {
            // A column without a known caption is listed under its own name, with no unit.
            const std::optional<exam::ColumnCaption> c = exam::columnCaption(name);
            out << ErrorMeasure{
                name, c ? c->caption : name, {view}, c ? exam::unitSymbol(c->unit) : QString()};
        };
        for (const exam::View& view : exam::views()) {
            for (const exam::Box& box : view.boxes)
                column(box.column, view.name);
            for (const exam::DerivedValue& value : view.derived)
                column(value.column, view.name);
        }
        QHash<QString, qsizetype> angleRow;
        for (const exam::ViewProtocol& protocol : exam::viewProtocols())
            for (const exam::AngleFormula& a : protocol.angles) {
                // An angle met again in a later view adds that view to its first row. If it was
                // stored at row 40, out[40] gains the view and no row is added.
                if (const auto it = angleRow.constFind(a.id); it != angleRow.cend()) {
                    out[*it].views << protocol.view;
                    continue;
                }
                // The size before the append is the index the new row gets.
                angleRow.insert(a.id, out.size());
                out << ErrorMeasure{a.id, a.name, {protocol.view}, QStringLiteral("°")};
            }
        return out;
    }();
    return measures;
}
