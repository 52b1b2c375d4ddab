#include "exam/PointBoxes.h"

#include <cmath>

namespace exam {

namespace {

bool sameToDigits(double a, double b, int digits)
{
    const double scale = std::pow(10.0, digits);
    return std::llround(a * scale) == std::llround(b * scale);
}

} // namespace

QHash<QString, QStringList> boxesFromPoints(const ViewProtocol& protocol, const PostureInput& input,
                                            const QHash<QString, QVariant>& stored)
{
    QHash<QString, QStringList> out;
    if (!(input.references.pxPerCm > 0) || input.points.isEmpty()) return out;
    for (const BoxValue& computed : analysePosture(protocol, input).values) {
        const QVariant value = stored.value(computed.column);
        bool isNumber = false;
        const double number = value.toDouble(&isNumber);
        if (value.isNull() || !isNumber) continue;
        const Box* box = findBox(computed.column);
        if (box && sameToDigits(number, computed.value, box->digits))
            out.insert(computed.column, computed.points);
    }
    return out;
}

} // namespace exam
