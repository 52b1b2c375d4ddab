#pragma once

#include <QString>

// How the printed and shown tables name an exam's value columns and the unit they are measured in.
struct ValueCaption
{
    QString caption;
    QString unit;
};

// The caption and unit of a landmark or derived value column; the column's own name and no unit for
// any other column.
ValueCaption valueCaption(const QString& column);
