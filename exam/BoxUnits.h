#pragma once

#include "exam/LandmarkCatalogue.h"

#include <QLocale>
#include <QString>
#include <optional>

// Values on their way into a landmark box: a measurement from the photograph converted into the
// box's unit, and a typed value that cannot be in the box's unit. Decimal arithmetic throughout, so
// 145,75 cm becomes exactly 1,458 m and 146,33 exactly 1,4633.
namespace exam {

// The units a measurement on the photograph can come in.
enum class MeasuredUnit
{
    Pixels, // no length: the photograph has no scale in this unit
    Inches,
    Kilometres,
    Metres,
    Centimetres,
    Millimetres,
    Microns,
    Nanometres,
    Degrees, // an angle
};

struct Measurement
{
    double value = 0;
    MeasuredUnit unit = MeasuredUnit::Centimetres;
    int decimals = 2; // as the editor shows it
};

// What taking a measurement into a box writes: the value in the box's unit, to the box's digits, or
// why it cannot be taken.
struct Taking
{
    std::optional<double> value;
    QString refusal;
};
Taking measurementInto(const Box& box, const Measurement& measurement);

// "1,458 m"
QString valueWithUnit(double value, Unit unit, const QLocale& locale = QLocale());

// A typed value that cannot be meant in the box's unit (a height above the floor of more than 2,5 m),
// with the value it most likely stands for and the question to ask: "146,33 parece estar em
// centímetros. Usar 1,4633 m?". None when the value is plausible or no other unit makes it so.
struct UnitQuestion
{
    double value = 0;
    QString text;
};
std::optional<UnitQuestion> unitQuestion(const Box& box, double value, const QLocale& locale = QLocale());

} // namespace exam
