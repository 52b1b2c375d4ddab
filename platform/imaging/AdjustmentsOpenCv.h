#pragma once

#include "platform/imaging/Adjustments.h"

namespace imaging::adjust {

// What apply() does, done here with OpenCV; the program reaches it through the image module.
QImage applyWithOpenCv(const QImage& picture, const Adjustment& adjustment, bool keepSize, QString* problem);

} // namespace imaging::adjust
