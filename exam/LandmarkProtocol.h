#pragma once

#include "exam/LandmarkCatalogue.h"

#include <QList>
#include <QString>

// The anatomical points marked on each view's photograph and the geometry that turns them, with the
// floor line, the plumb line and the scale, into the view's boxes and postural angles. This is the
// one place that says which point feeds which box and how; PostureGeometry only evaluates it.
namespace exam {

// A marker stuck on the client before the photograph, or a point of the body's outline.
struct Landmark
{
    QString id;             // no blanks or accents, for files and the command line: "AcromioDireito"
    QString name;           // as the status line names it: "Acrômio direito"
    QString hint;           // where it is: "Acrômio direito: ponto mais lateral do acrômio"
    Side side = Side::None; // the client's side
};

// How a box is measured from its points. Heights are perpendicular to the floor line; horizontal
// distances are perpendicular to the plumb line.
enum class BoxGeometry
{
    Height,          // height of `point` above the floor
    DistanceToPlumb, // horizontal distance of `point` to the plumb line, without sign
    HeightAbove,     // height of `point` above `from`
    HorizontalWidth, // horizontal distance between `point` and `from`, without sign
    ForwardOf,       // horizontal distance of `point` ahead of `from` (behind it: negative)
    PlumbForwardOf,  // horizontal distance of the plumb line ahead of `point`
};

struct BoxFormula
{
    QString column; // the box, as in the landmark catalogue
    BoxGeometry geometry = BoxGeometry::Height;
    QString point;
    QString from; // the second point, where the geometry takes one
};

// The postural angles, in degrees, against the true horizontal (the floor line) or the true vertical
// (the plumb line), never the picture's edges.
enum class AngleGeometry
{
    // The line from the client's left point `b` to the right point `a` against the horizontal:
    // positive when the client's right side is higher.
    LineTilt,
    // Tilt of line a–b minus tilt of line c–d: 0 when the two lines are parallel.
    BetweenLines,
    // The line from the lower point `b` to the upper point `a` against the vertical: positive when
    // `a` lies ahead of `b`.
    FromVertical,
    // The line from `a` to `b` against the horizontal through `a`, opening forward (the
    // craniovertebral angle: a = C7, b = tragus; smaller means the head is further forward).
    AboveHorizontal,
    // At the middle point `b` of a–b–c, how far the limb bends away from a straight line (180°
    // minus the angle a–b–c). Frontal views: positive when `b` lies to the side of the client's
    // `side` (varus), negative towards the middle (valgus). Profiles: positive when `b` lies ahead of
    // line a–c (flexion), negative behind it (hyperextension).
    Bend,
    // The Q angle: between line a–b (iliac spine to patella) and line b–c (patella to tibial
    // tuberosity); positive when the tuberosity lies to the side of the client's `side`.
    QAngle,
};

struct AngleFormula
{
    QString id;   // "AlinhamentoHorizontalAcromios"
    QString name; // "Alinhamento horizontal dos acrômios"
    AngleGeometry geometry = AngleGeometry::LineTilt;
    QString a, b, c, d;
    Side side = Side::None; // the limb, for Bend and QAngle in the frontal views
};

// Which way the client faces in the picture.
enum class Facing
{
    Camera,       // ventral views: the client's right is on the picture's left
    Away,         // posterior views: the client's right is on the picture's right
    PictureRight, // right profile: the right side towards the camera, the face to the picture's right
    PictureLeft,  // left profile
};

struct ViewProtocol
{
    QString view; // the view's name in the catalogue: "Face Ventral"
    QString key;  // the command line's name: "ventral"
    Facing facing = Facing::Camera;
    QList<Landmark> landmarks; // in the order the editor asks for them
    QList<BoxFormula> boxes;   // every box of the view, in the catalogue's order
    QList<AngleFormula> angles;

    const Landmark* landmark(const QString& id) const;
};

// The six protocols, in the order of an exam's photographs.
const QList<ViewProtocol>& viewProtocols();
// By the view's name ("Face Ventral") or its command-line name ("ventral"); nullptr for neither.
const ViewProtocol* findProtocol(const QString& viewOrKey);
// "ventral, posterior, perfil-direito, perfil-esquerdo, flexao-ventral ou flexao-perfil"
QString protocolKeysText();

} // namespace exam
