// The entries of the image module, looked up by name by the programs that load it. Nothing else of
// the module is visible outside it.
#include "analysis/PhotoAnalysisOpenCv.h"
#include "platform/imaging/AdjustmentsOpenCv.h"

#define APRUMETA_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

APRUMETA_MODULE_ENTRY QImage aprumeta_adjust_apply(const QImage& picture,
                                                   const imaging::adjust::Adjustment& adjustment,
                                                   bool keepSize, QString* problem)
{
    return imaging::adjust::applyWithOpenCv(picture, adjustment, keepSize, problem);
}

APRUMETA_MODULE_ENTRY std::optional<analysis::PhotoAnalysis>
aprumeta_analyse_photograph(const QImage& photo, const exam::ViewProtocol& view,
                            const analysis::DetectionSettings& settings, const analysis::Progress& progress)
{
    return analysis::analyseWithOpenCv(photo, view, settings, progress);
}
