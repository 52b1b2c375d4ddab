#pragma once

#include "analysis/PhotoAnalysis.h"

#include <QString>
#include <QStringList>

class InstallationSettings;

// What the workstation keeps for "Detectar": "Cor dos marcadores", "Tamanho do quadriculado" and the
// markers' diameter range, in the installation's settings. A setting missing or unreadable takes
// its default, so a slip in the file never stops a detection.
namespace detection {

// The colours as the settings window lists them, in the order of analysis::MarkerColour.
const QStringList& markerColourNames(); // "branco", "verde", "laranja", "azul", "automático"

analysis::DetectionSettings read(const InstallationSettings& settings);
// Refuses, with AppError in Portuguese, a grid square below zero or a diameter range that is not
// 0 < smallest < largest; then writes them (settings.sync() writes the file).
void write(InstallationSettings& settings, const analysis::DetectionSettings& detection);

} // namespace detection
