/*
 * Runs each view's protocol over the points marked for that view and gathers the angles and
 * messages, so points refused in one view leave the others measured. The lookup searches that list
 * by view and angle id. The columns are built from the same protocols, which keeps their views and
 * ids in step with the results.
 */
#include "exam/ExamAngles.h"

#include "core/AppError.h"

#include <QLocale>
#include <cmath>

namespace exam {

QList<ViewAngles> examAngles(const ExamPostures& postures)
{
    QList<ViewAngles> out;
    for (const ViewProtocol& protocol : viewProtocols()) {
        ViewAngles v{protocol.view, {}, {}};
        const auto it = postures.constFind(protocol.view);
        if (it != postures.cend()) {
            try {
                const PostureResult result = analysePosture(protocol, *it);
                v.angles = result.angles;
                v.problems = result.warnings;
            } catch (const AppError& e) {
                // Points the geometry refuses measure nothing; the message says why.
                v.problems << e.message();
            }
        }
        out << v;
    }
    return out;
}

std::optional<double> angleOf(const QList<ViewAngles>& angles, const QString& view, const QString& angle)
{
    for (const ViewAngles& v : angles)
        if (v.view == view)
            for (const AngleValue& a : v.angles)
                if (a.id == angle) return a.degrees;
    return std::nullopt;
}

QString angleText(double degrees)
{
    // Rounded before formatting so that a small negative can be caught below: with one digit,
    // -0.04 scales to -0.4, rounds to -0 and compares equal to 0.
    const double scale = std::pow(10.0, kAngleDigits);
    double shown = std::round(degrees * scale) / scale;
    if (shown == 0) shown = 0; // no "-0,0°"
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(shown, 'f', kAngleDigits) + QChar(0x00B0);
}

const QList<AngleColumn>& angleColumns()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<AngleColumn> columns = [] {
        QList<AngleColumn> c;
        for (const ViewProtocol& protocol : viewProtocols()) {
            // Names for statistics tools: letters, digits and underscores only.
            const QString suffix = QString(protocol.key).replace(QLatin1Char('-'), QLatin1Char('_'));
            for (const AngleFormula& a : protocol.angles)
                c << AngleColumn{a.id + QLatin1Char('_') + suffix, protocol.view, a.id, a.name};
        }
        return c;
    }();
    return columns;
}

} // namespace exam
