#pragma once

#include <QList>
#include <QString>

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

    // The boxes a measurement can be taken into (the landmark boxes of the view being measured), and
    // taking a value into one. A window without such boxes offers none.
    struct LandmarkBox
    {
        QString label;
        QString column;
    };
    virtual QList<LandmarkBox> landmarkBoxes() const { return {}; }
    virtual void takeMeasurement(const QString& /*column*/, double /*value*/) {}
};
