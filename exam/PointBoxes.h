#pragma once

#include "exam/PostureGeometry.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

// Which boxes of a view hold what their points give. Nothing is kept to say so: a box holds its
// points' value until a value is typed over it, and then it no longer does.
namespace exam {

// The boxes of the view whose stored value (by column; empty or absent: none) is the value its points
// give, to the box's digits, each with the points it was taken from. Nothing when the scale is not
// positive: a photograph without a scale gives no values.
QHash<QString, QStringList> boxesFromPoints(const ViewProtocol& protocol, const PostureInput& input,
                                            const QHash<QString, QVariant>& stored);

} // namespace exam
