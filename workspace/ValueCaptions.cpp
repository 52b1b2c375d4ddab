/*
 * Looks a column up in the landmark catalogue, falling back to its raw name.
 */
#include "workspace/ValueCaptions.h"

#include "exam/LandmarkCatalogue.h"

ValueCaption valueCaption(const QString& column)
{
    if (const std::optional<exam::ColumnCaption> c = exam::columnCaption(column))
        return {c->caption, exam::printedUnit(c->unit)};
    return {column, QString()};
}
