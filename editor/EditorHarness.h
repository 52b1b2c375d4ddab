#pragma once

#include "editor/EditorHost.h"

#include <QMainWindow>

class ImageEditor;
class QLabel;

// A window that holds the editor over one photo record kept in a file: "Abrir imagem" imports a
// picture, "Registrar" stores the record's blob in the file when it is being edited, "Recarregar"
// shows the stored blob again. Zoom, scale and precision live with the record while it runs.
class EditorHarness : public QMainWindow, public EditorHost
{
    Q_OBJECT
public:
    explicit EditorHarness(QWidget* parent = nullptr);

    ImageEditor* editor() const { return m_editor; }
    bool editing() const { return m_editing; }
    QString zoomField() const { return m_zoom; }
    QString scaleField() const { return m_scale; }

    void importPicture(const QString& path);
    void openBlob(const QString& path);
    // "Registrar": stores the blob when the record is being edited.
    void post();
    void reload();

    void editPhotoRecord() override;
    void writeZoomField(const QString& text) override;
    QString writeScaleField(const QString& text) override;
    void closeEditorWindow() override;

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
};
