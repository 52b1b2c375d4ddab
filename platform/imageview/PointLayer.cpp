#include "platform/imageview/PointLayer.h"

#include <cmath>

Reference referenceOfLine(QLineF line)
{
    return std::abs(line.dx()) >= std::abs(line.dy()) ? Reference::Floor : Reference::Plumb;
}

bool fitsReference(Reference which, QLineF line)
{
    return line.length() >= 1.0 && referenceOfLine(line) == which;
}
