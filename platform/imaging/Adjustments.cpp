#include "platform/imaging/Adjustments.h"

#include "core/AppError.h"
#include "core/Overloaded.h"
#include "platform/imaging/ImageModule.h"

#include <algorithm>
#include <cmath>

namespace imaging::adjust {

bool changesNothing(const Adjustment& adjustment)
{
    return std::visit(
        Overloaded{
            [](const ContrastBrightness& a) { return a.contrast == 0 && a.brightness == 0; },
            [](const Hsv& a) { return a.hue == 0 && a.saturation == 0 && a.value == 0; },
            [](const Hsl& a) { return a.hue == 0 && a.saturation == 0 && a.lightness == 0; },
            [](const Rgb& a) { return a.red == 0 && a.green == 0 && a.blue == 0; },
            [](const Equalize&) { return false; },
            [](const Frequency&) { return false; },
            [](const UserFilter& a) {
                const int size = a.size == 5 ? 5 : 3;
                const int centre = size * size / 2;
                for (int i = 0; i < size * size; ++i)
                    if (a.kernel[size_t(i)] != (i == centre ? 1 : 0)) return false;
                return (a.divisor == 1 || a.divisor == 0) && a.bias == 0;
            },
            [](const BumpMap&) { return false; },
            [](const Lens& a) { return a.refraction <= 1.0; },
            [](const Wave& a) { return a.amplitude == 0.0; },
            [](const Morphology& a) { return std::max(1, a.size | 1) == 1; },
            [](const RotateFlip& a) { return a.angle % 360 == 0 && !a.flipHorizontal && !a.flipVertical; },
        },
        adjustment);
}

QImage apply(const QImage& picture, const Adjustment& adjustment, bool keepSize, QString* problem)
{
    using Apply = QImage (*)(const QImage&, const Adjustment&, bool, QString*);
    try {
        return imageModuleFunction<Apply>("aprumeta_adjust_apply")(picture, adjustment, keepSize, problem);
    } catch (const AppError& e) {
        if (problem) *problem = e.message();
        return QImage();
    }
}

Adjustment scaled(const Adjustment& adjustment, double factor)
{
    Adjustment a = adjustment;
    if (auto* f = std::get_if<Frequency>(&a)) f->cutoff /= factor;
    if (auto* b = std::get_if<BumpMap>(&a)) b->depth *= factor;
    if (auto* w = std::get_if<Wave>(&a)) {
        w->amplitude *= factor;
        w->wavelength *= factor;
    }
    if (auto* m = std::get_if<Morphology>(&a)) m->size = std::max(1, int(std::lround(m->size * factor)) | 1);
    return a;
}

} // namespace imaging::adjust
