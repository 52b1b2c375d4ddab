#pragma once

#include <QByteArray>
#include <QString>

// `aprumeta-setup analyse --view VIEW [--grid-cm N | --scale-px-per-cm F] [--marker COLOUR] PICTURE`:
// the options as typed, checked here so the tool only passes them on.
namespace analysis {

struct AnalyseRequest
{
    QString view;    // ventral, posterior, ...
    QString picture; // the file
    QString gridCm;  // empty when not given
    QString scale;   // px/cm, empty when not given
    QString marker;  // white, green, orange, blue or auto; empty: white
};

// The analysis as one JSON object (analysisJson). Raises AppError in Portuguese for a bad view,
// option or file. `note` receives what the user should know but is not an error (no scale, so no
// values).
QByteArray analyseCommand(const AnalyseRequest& request, QString* note);

} // namespace analysis
