/*
 * Flattens a finished analysis into the geometry's input, and passes the analysis itself to a
 * function looked up by name in the image module, so no OpenCV call is made here.
 */
#include "analysis/PhotoAnalysis.h"

#include "platform/imaging/ImageModule.h"

namespace analysis {

exam::PostureInput PhotoAnalysis::postureInput() const
{
    exam::PostureInput in;
    in.references.floor = floor;
    in.references.plumb = plumb;
    in.references.pxPerCm = pxPerCm;
    for (const FoundPoint& p : points)
        in.points.insert(p.id, p.at);
    return in;
}

std::optional<PhotoAnalysis> analysePhotograph(const QImage& photo, const exam::ViewProtocol& view,
                                               const DetectionSettings& settings, const Progress& progress)
{
    using Analyse = std::optional<PhotoAnalysis> (*)(const QImage&, const exam::ViewProtocol&,
                                                     const DetectionSettings&, const Progress&);
    // The lookup goes by name, so the compiler cannot compare signatures: Analyse has to match the
    // exported function's exactly.
    return imaging::imageModuleFunction<Analyse>("aprumeta_analyse_photograph")(photo, view, settings,
                                                                                progress);
}

} // namespace analysis
