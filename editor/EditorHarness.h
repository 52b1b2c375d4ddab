#pragma once

#include "editor/EditorHost.h"

#include <QMainWindow>

class ImageEditor;
class QLabel;

// A window that holds the editor over one photo record kept in a file: "Abrir imagem" imports a
// picture, "Registrar" stores the record's blob in the file when it is being edited, "Recarregar"
// shows the stored blob again. Zoom, scale and precision live with the record while it runs, and so
// do the anatomical points of the view chosen under "Vista" (apart from the blob, as a store keeps them).
class EditorHarness : public QMainWindow, public EditorHost
{
    Q_OBJECT
public:
    explicit EditorHarness(QWidget* parent = nullptr);

    ImageEditor* editor() const { return m_editor; }
    bool editing() const { return m_editing; }
    QString zoomField() const { return m_zoom; }
    QString scaleField() const { return m_scale; }
    const exam::PostureInput& points() const { return m_points; }
    int pointChanges() const { return m_pointChanges; }
    // The view whose points "Pontos" asks for ("Face Ventral"); a name without protocol offers none.
    void setViewName(const QString& view);

    void importPicture(const QString& path);
    void openBlob(const QString& path);
    // "Registrar": stores the blob when the record is being edited.
    void post();
    void reload();

    void editPhotoRecord() override;
    void writeZoomField(const QString& text) override;
    QString writeScaleField(const QString& text) override;
    void closeEditorWindow() override;
    const exam::ViewProtocol* pointsProtocol() const override;
    exam::PostureInput storedPoints() const override;
    void pointsChanged(const exam::PostureInput& input) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateStatus();

    ImageEditor* m_editor;
    QLabel* m_status;
    QString m_path;
    bool m_editing = false;
    QString m_zoom = QStringLiteral("100");
    QString m_scale = QStringLiteral("1");
    QString m_precision = QStringLiteral("15");
    QString m_viewName = QStringLiteral("Face Ventral");
    exam::PostureInput m_points;
    int m_pointChanges = 0;
};
