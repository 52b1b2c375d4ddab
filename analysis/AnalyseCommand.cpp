/*
 * Turns the options as typed into detection settings, runs the analysis on the decoded picture and
 * returns the result as JSON. The view, scale options, marker colour and picture name are all
 * settled before the file is read, and the first failure ends the run with an AppError. A
 * photograph without a scale is no failure: the JSON still comes back, and the caller's note tells
 * why the measurements are missing.
 */
#include "analysis/AnalyseCommand.h"

#include "analysis/AnalysisJson.h"
#include "core/AppError.h"
#include "platform/imaging/PictureFile.h"

#include <cmath>

namespace analysis {

namespace {

// A positive number, with a decimal point or comma.
double positive(const QString& text, const char* option)
{
    bool ok = false;
    // The comma becomes a point before parsing: "2,5" gives 2.5, while "1.234,5" turns into
    // "1.234.5" and is refused.
    QString t = text.trimmed();
    const double v = t.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(v) || v <= 0)
        throw AppError(
            QStringLiteral("%1 deve ser um número maior que zero: \"%2\".").arg(QLatin1String(option), text));
    return v;
}

// Matching is exact, case included: "White" raises the error.
MarkerColour colourNamed(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String("white")) return MarkerColour::White;
    if (name == QLatin1String("green")) return MarkerColour::Green;
    if (name == QLatin1String("orange")) return MarkerColour::Orange;
    if (name == QLatin1String("blue")) return MarkerColour::Blue;
    if (name == QLatin1String("auto")) return MarkerColour::Automatic;
    throw AppError(
        QStringLiteral("Cor de marcador desconhecida: \"%1\". Use white, green, orange, blue ou auto.")
            .arg(name));
}

} // namespace

QByteArray analyseCommand(const AnalyseRequest& request, QString* note)
{
    if (request.view.isEmpty())
        throw AppError(QStringLiteral("Indique --view %1.").arg(exam::protocolKeysText()));
    const exam::ViewProtocol* view = exam::findProtocol(request.view);
    // The key must equal the text typed, so a looser match from findProtocol is refused as well.
    if (!view || view->key != request.view)
        throw AppError(QStringLiteral("Vista desconhecida: \"%1\". Use %2.")
                           .arg(request.view, exam::protocolKeysText()));
    DetectionSettings settings;
    if (!request.gridCm.isEmpty() && !request.scale.isEmpty())
        throw AppError(QStringLiteral("Indique --grid-cm ou --scale-px-per-cm, não os dois."));
    if (!request.gridCm.isEmpty()) settings.gridCm = positive(request.gridCm, "--grid-cm");
    if (!request.scale.isEmpty()) settings.pxPerCm = positive(request.scale, "--scale-px-per-cm");
    settings.markerColour = colourNamed(request.marker);
    if (request.picture.isEmpty()) throw AppError(QStringLiteral("Indique a FOTO."));
    QString problem;
    const imaging::Picture picture = imaging::readPictureFile(request.picture, &problem);
    if (picture.image.isNull()) throw AppError(problem);
    const PhotoAnalysis found = *analysePhotograph(picture.image, *view, settings);
    if (note) {
        note->clear();
        // Without a scale, a positive gridCm means the grid was asked for but not found; otherwise
        // the user is told which options give one.
        if (found.pxPerCm <= 0)
            *note =
                settings.gridCm > 0
                    ? QStringLiteral("O quadriculado não foi encontrado na foto; sem escala, as medidas não "
                                     "foram calculadas.")
                    : QStringLiteral("Sem escala: indique --grid-cm ou --scale-px-per-cm para calcular as "
                                     "medidas.");
    }
    return analysisJson(found, *view);
}

} // namespace analysis
