#pragma once

#include "analysis/PhotoAnalysis.h"
#include "exam/PostureGeometry.h"
#include "platform/imageview/Measure.h"

#include <QList>
#include <QString>
#include <optional>

// What the editor needs of the window that holds it: the current photo record and closing. The
// workspace implements it over its photo list; the editor harness over a file. Each call may raise
// AppError (for example when there is no open photo list); the editor lets it reach the error guard.
class EditorHost
{
public:
    virtual ~EditorHost() = default;

    // Puts the current photo record into edit mode, so what the view holds is stored when it is posted.
    virtual void editPhotoRecord() = 0;
    // Writes the zoom box's text into the record's `Zoom`.
    virtual void writeZoomField(const QString& text) = 0;
    // Writes the scale text into the record's `Escala` and returns the field read back as text.
    virtual QString writeScaleField(const QString& text) = 0;
    // "Retornar": closes the window that holds the editor.
    virtual void closeEditorWindow() = 0;

    // A measurement on the photograph, as the editor shows it.
    struct Measurement
    {
        double value = 0;
        TIEUnits unit = ieuCENTIMETERS;
        bool angle = false; // degrees; the unit does not apply
        int decimals = 2;
    };
    // The boxes a measurement can be taken into (the landmark boxes of the view being measured), each
    // with the value it would receive in its own unit or why it cannot receive this measurement, and
    // taking a value into one. A window without such boxes offers none.
    struct LandmarkBox
    {
        QString label;
        QString column;
        std::optional<double> value;
        QString valueText; // the value with the box's unit: "1,458 m"
        QString refusal;
    };
    virtual QList<LandmarkBox> landmarkBoxes(const Measurement& /*measurement*/) const { return {}; }
    virtual void takeMeasurement(const QString& /*column*/, double /*value*/) {}

    // The anatomical points of the photo shown, asked for whenever a photo is shown (and by
    // ImageEditor::showPoints). The protocol of the photo's view gives the points in the order the
    // "Pontos" mode asks for them; nullptr offers no "Pontos" for this photo.
    virtual const exam::ViewProtocol* pointsProtocol() const { return nullptr; }
    // What is stored for the photo: points and references in photo pixels (the scale is the editor's).
    virtual exam::PostureInput storedPoints() const { return {}; }
    // Each change the user makes to the points, the references or the scale while points are shown,
    // undo and redo included: the whole set, with the scale in force. Never called for showing.
    virtual void pointsChanged(const exam::PostureInput& /*input*/) {}
    // What "Detectar" looks for: the markers' colour and the wall grid's square, as the workstation
    // keeps them ("Cor dos marcadores", "Tamanho do quadriculado"). The editor adds a calibrated scale.
    virtual analysis::DetectionSettings detectionSettings() const { return {}; }
    // "Ajustes": lets the user change them.
    virtual void editDetectionSettings() {}
};
