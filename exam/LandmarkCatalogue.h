#pragma once

#include <QList>
#include <QString>
#include <optional>

// Every landmark of an exam, described once: for each of the six views the boxes typed on the
// evaluation panel (column, side, place on the tab, captions, unit, digits, what to measure), the
// values the view's rule derives from them and the column of its report text. The panel, the
// editor's measurement menu, the printouts, the value export and the comparison all read it.
namespace exam {

enum class Unit
{
    Metre,      // heights above the floor
    Centimetre, // horizontal distances and the girdle and Tales values
};

// "m" or "cm": beside the panel's boxes, in menus and in exported headings.
QString unitSymbol(Unit unit);
// "mt" or "cm": as the printouts write it.
QString printedUnit(Unit unit);
// Decimals a box keeps: the millimetre in either unit, and a tenth of it in centimetres.
int unitDigits(Unit unit);

enum class Side
{
    None,
    Right,
    Left,
};

// A place in the grid of a view's tab on the panel.
struct Cell
{
    int row = 0;
    int column = 0;
};

// A text of a view's tab: a column heading over its boxes, or a row heading ("Direito") or a label
// beside them. Line breaks and blanks are the panel's own.
struct Heading
{
    QString text;
    Cell cell;
};

struct Box
{
    QString column; // the exam's values column, and the panel box's object name
    Side side = Side::None;
    Cell cell;
    QString panelCaption; // the panel's headings on one line: "Acrômio — Direito"
    QString printCaption; // the printouts' label: "Acrômio Direito"
    Unit unit = Unit::Centimetre;
    int digits = 2;
    // What to measure, from which reference and with which sign: the box's tool tip.
    QString hint;
};

// A value the view's rule writes from the boxes.
struct DerivedValue
{
    QString column;
    QString printCaption;
    Unit unit = Unit::Centimetre;
};

struct View
{
    QString name; // as in the photograph records: "Perfil Direito", ...
    QList<Heading> headings;
    QList<Box> boxes;            // in the order the view's rule reads them
    QList<DerivedValue> derived; // in the order the rule writes them
    QString reportColumn;
    QString photoColumn; // the evaluation photograph: the part of the screen captured for the printouts
};

// The six views, in the order of an exam's photographs.
const QList<View>& views();
// A view by name, or nullptr for a name that is none of the six.
const View* findView(const QString& name);
// A box by its column, or nullptr.
const Box* findBox(const QString& column);

// The view of a box, a derived value or a report text column; nullptr for any other column.
const View* viewOfColumn(const QString& column);

// How the printouts and tables name a box or derived value: its caption and unit.
struct ColumnCaption
{
    QString caption;
    Unit unit = Unit::Centimetre;
};
std::optional<ColumnCaption> columnCaption(const QString& column);

// A view's boxes in the order the panel lists them: down each column of its tab, left to right.
QList<const Box*> boxesInPanelOrder(const View& view);

} // namespace exam
