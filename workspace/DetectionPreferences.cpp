#include "workspace/DetectionPreferences.h"

#include "core/AppError.h"
#include "core/TextForm.h"
#include "data/InstallationSettings.h"

#include <QLocale>
#include <cmath>

namespace detection {

namespace {

const QString kColourKey = QStringLiteral("MarkerColour");
const QString kGridKey = QStringLiteral("GridCm");
const QString kMinKey = QStringLiteral("MarkerMinMm");
const QString kMaxKey = QStringLiteral("MarkerMaxMm");

// The file keeps plain ASCII words, whatever the language of the window.
const QStringList kColourWords{QStringLiteral("white"), QStringLiteral("green"), QStringLiteral("orange"),
                               QStringLiteral("blue"), QStringLiteral("auto")};

double readNumber(const InstallationSettings& settings, const QString& key, double fallback)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(settings.valueText(key), &ok);
    return ok && std::isfinite(value) && value >= 0 ? value : fallback;
}

} // namespace

const QStringList& markerColourNames()
{
    static const QStringList names{QStringLiteral("branco"), QStringLiteral("verde"),
                                   QStringLiteral("laranja"), QStringLiteral("azul"),
                                   QStringLiteral("automático")};
    return names;
}

analysis::DetectionSettings read(const InstallationSettings& settings)
{
    analysis::DetectionSettings out;
    const qsizetype colour = kColourWords.indexOf(settings.valueText(kColourKey));
    if (colour >= 0) out.markerColour = analysis::MarkerColour(colour);
    out.gridCm = readNumber(settings, kGridKey, 0);
    const double smallest = readNumber(settings, kMinKey, out.minMarkerMm);
    const double largest = readNumber(settings, kMaxKey, out.maxMarkerMm);
    if (smallest > 0 && smallest < largest) {
        out.minMarkerMm = smallest;
        out.maxMarkerMm = largest;
    }
    return out;
}

void write(InstallationSettings& settings, const analysis::DetectionSettings& detection)
{
    if (!std::isfinite(detection.gridCm) || detection.gridCm < 0)
        throw AppError(
            QStringLiteral("O tamanho do quadriculado deve ser zero (sem quadriculado) ou um número "
                           "de centímetros maior que zero."));
    if (!(detection.minMarkerMm > 0) || !(detection.minMarkerMm < detection.maxMarkerMm) ||
        !std::isfinite(detection.maxMarkerMm))
        throw AppError(
            QStringLiteral("O diâmetro dos marcadores deve ir de um número de milímetros maior que "
                           "zero até um número maior que ele."));
    settings.setValue(kColourKey, kColourWords.value(int(detection.markerColour), kColourWords.first()));
    settings.setValue(kGridKey, numberText(detection.gridCm, QLocale::c()));
    settings.setValue(kMinKey, numberText(detection.minMarkerMm, QLocale::c()));
    settings.setValue(kMaxKey, numberText(detection.maxMarkerMm, QLocale::c()));
}

} // namespace detection
