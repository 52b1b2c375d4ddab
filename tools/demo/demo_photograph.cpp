// Writes one demonstration photograph and its truth, for driving the real program by hand or by a
// script (tools/desktop-points-walkthrough.sh): the picture as a camera's JPEG, and where its markers,
// floor and plumb line are, in the points file's shape (pixels of the picture).
//   aprumeta-demo-photograph VIEW PICTURE.jpg TRUTH.json [SHOULDER_DROP_CM PELVIS_DROP_CM HEAD_SHIFT_CM]
#include "exam/LandmarkProtocol.h"
#include "exam/PointsJson.h"
#include "tools/demo/PosturePhotograph.h"

#include <QGuiApplication>
#include <QSaveFile>
#include <QTextStream>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3 && args.size() != 6) {
        err << "usage: aprumeta-demo-photograph VIEW PICTURE.jpg TRUTH.json "
               "[SHOULDER_DROP_CM PELVIS_DROP_CM HEAD_SHIFT_CM]\n";
        return 2;
    }
    const exam::ViewProtocol* protocol = exam::findProtocol(args[0]);
    if (!protocol) {
        err << "unknown view " << args[0] << "; use " << exam::protocolKeysText() << "\n";
        return 2;
    }
    demo::Posture posture;
    if (args.size() == 6) {
        posture.rightShoulderDrop = args[3].toDouble();
        posture.rightPelvisDrop = args[4].toDouble();
        posture.headShift = args[5].toDouble();
    }
    const demo::PosturePhotograph shot = demo::renderPosturePhotograph(protocol->view, posture);
    // The picture's resolution carries the scale, as the program reads it from a photo without a
    // calibration.
    QImage image = shot.image;
    const int dotsPerMeter = qRound(shot.truth.references.pxPerCm * 100);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    if (!image.save(args[1], "JPEG", 95)) {
        err << "cannot write " << args[1] << "\n";
        return 1;
    }
    QSaveFile truth(args[2]);
    if (!truth.open(QIODevice::WriteOnly) || truth.write(exam::storedPointsJson(shot.truth)) < 0 ||
        !truth.commit()) {
        err << "cannot write " << args[2] << "\n";
        return 1;
    }
    return 0;
}
