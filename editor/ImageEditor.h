#pragma once

#include "editor/PointGuide.h"
#include "platform/imageview/ImageView.h"

#include <QColor>
#include <QHash>
#include <QWidget>

class EditorHost;
namespace exam {
struct PostureInput;
struct ViewProtocol;
} // namespace exam
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class UpDownEdit;

// The image measurement editor: the view with its tool panel, the side panel of measuring settings
// and object properties, and the zoom box. The window that embeds it implements EditorHost and
// calls activate() whenever it becomes the active window.
class ImageEditor : public QWidget
{
    Q_OBJECT
public:
    explicit ImageEditor(QWidget* parent = nullptr);

    void setHost(EditorHost* host) { m_host = host; }
    ImageView* view() const { return m_view; }
    VectorDocument* document() const { return m_view->document(); }

    // Shows a photo record: its blob, then its zoom, scale and precision texts, whose change
    // handlers run as for typed changes. A blob whose objects cannot be read shows its photo and
    // reports the problem once.
    void showRecord(const QByteArray& blob, const QString& zoom, const QString& scale,
                    const QString& precision);
    // The part of showRecord that follows the record: its blob into the view, then its points. A blob
    // whose objects cannot be read shows its photo and reports the problem once.
    void showBlob(const QByteArray& blob);
    // Asks the host again for the photo's protocol and stored points and shows them; "Pontos" is
    // offered only with a protocol.
    void showPoints();
    // The scale box "Escala" takes the text and applies it; a text that is no number raises.
    void setScaleText(const QString& text);
    // The precision box of the measuring settings.
    void setPrecisionText(const QString& text);
    // What is to be stored in the record's `Photo`.
    QByteArray blob() const { return document()->blob(); }

    // Writes the zoom box's text; its change handler runs as for a typed change.
    void setZoomText(const QString& text);

    // The activation steps: object selection (unless points are being placed), unit "Cm".
    void activate();

    // For the holding window's menu "&Editar Objetos".
    QAction* deleteSelectedAction() const { return m_deleteAction; }
    QAction* selectAllAction() const { return m_selectAllAction; }

    // The tool buttons, in panel order.
    QList<QToolButton*> toolButtons() const;

    // "Redimensionar Imagem" on the editor's photo: the record into editing, then the resampling
    // dialog; the objects keep their pixel coordinates.
    void RedimencionarImagem1Click();
    // "Brilho/Cor" and "Efeitos": the record into editing, then the preview dialog with the colour
    // or the effect pages over the image selection or the whole photo.
    void BtnAjusteCorClick();
    void Button15Click();
    // "Copiar": the image selection's rectangle (white outside a polygon) or the whole photo onto
    // the clipboard. "Colar": a picture on the clipboard replaces the photo; the record is not put
    // into editing.
    void BtnCopiarClick();
    void ColarClick();
    // "Calibrar": the selected line or ruler is given its real length, and the scale becomes what
    // makes it measure that; one undo step.
    void CalibrarClick();

    // "Pontos": guided placement of the view's points, from the first one not placed yet. A click
    // places the point asked for; Backspace goes back one point, Space skips it, Esc stops. Dragging
    // moves a point or a reference line, or draws a reference (horizontally the floor, vertically
    // the plumb line).
    void PontosClick();
    void backPoint();
    void skipPoint();
    void stopPoints();
    // "Detectar": finds the floor, the plumb line, the scale (from the wall grid) and the markers on the
    // photo, off the interface thread with progress and "Cancelar", and proposes them as one undo step.
    // The guided placement then asks only for the points not found or doubtful. Enter ("Aceitar")
    // confirms the doubtful point asked for where it was proposed.
    void detectPoints();
    void acceptPoint();
    // What the last detection found, as the bar shows it; empty before any.
    QString detectionNote() const;
    const PointGuide& pointGuide() const { return m_guide; }
    // The points and references shown, with the scale in force in pixels per centimetre.
    exam::PostureInput postureInput() const;

    // The menu a right click on a measuring object opens: one entry per landmark box the host
    // offers, each taking the object's value into that box. None for other objects or hosts.
    QMenu* measurementMenu(int objectIndex);

Q_SIGNALS:
    // Whether the photo shown takes points ("Pontos" and "Detectar"), each time a photo is shown.
    void pointsOffered(bool offered);

private:
    void applyCalibratedScale(double scale);

    struct Tool
    {
        QToolButton* button;
        TMouseInteractItem mouse; // 0 when the tool is a vector tool
        TVectorInteractItem vector;
    };

    void buildToolPanel(QWidget* panel);
    QWidget* buildPointsBar();
    void placePoint(QPointF imagePoint);
    void detectionSettingsClick();
    void offerPoints();
    void pointKey(int key);
    void followPoints();
    void tellPoints();
    void updatePointsBar();
    void buildSidePanel();
    void adjust(bool effects);
    QToolButton* addTool(QWidget* box, const QString& name, const QString& caption, TMouseInteractItem mouse,
                         TVectorInteractItem vector);

    void toolClick(QToolButton* sender);
    void refreshToolLooks();
    void editRecord();
    void scaleFromEdit();

    void ComboBox2Change();
    void Button12Click();
    void ComboBox9Change();
    void ComboBox4Change();
    void Panel4Click();
    void Panel6Click();
    void SpeedButton16Click();
    void ExcluirObjetoSelecionado1Click();
    void SelecionarTodosObjetos1Click();
    void btRetornarClick();
    void ImageEnDBVect1MeasureHint(const QString& text, double value);
    ObjectStyle panelStyle(ObjectStyle style) const;
    void applyPanelToDefaults();
    void setSwatch(QPushButton* swatch, const QColor& color);

    EditorHost* m_host = nullptr;
    ImageView* m_view;
    QList<Tool> m_tools;
    QScrollArea* m_sidePanel = nullptr;
    QToolButton* m_ferramentas = nullptr;
    QToolButton* m_ocultar = nullptr;
    QComboBox* m_zoomBox = nullptr;
    bool m_applyingZoom = false;
    // Mensuração
    QComboBox* m_unitList = nullptr;
    QLineEdit* m_scaleEdit = nullptr;
    UpDownEdit* m_digits = nullptr;
    UpDownEdit* m_precision = nullptr;
    // Objetos
    QPushButton* m_lineColor = nullptr;
    QPushButton* m_fillColor = nullptr;
    QComboBox* m_lineStyle = nullptr;
    UpDownEdit* m_lineWidth = nullptr;
    QComboBox* m_fillStyle = nullptr;
    QCheckBox* m_visible = nullptr;
    QCheckBox* m_selectable = nullptr;
    QCheckBox* m_movable = nullptr;
    QCheckBox* m_sizeable = nullptr;
    QComboBox* m_startMark = nullptr;
    QComboBox* m_endMark = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_selectAllAction = nullptr;
    // Pontos
    QToolButton* m_pointsTool = nullptr;
    QWidget* m_pointsBar = nullptr;
    QLabel* m_pointPrompt = nullptr;
    QLabel* m_pointHint = nullptr;
    QLabel* m_missingReferences = nullptr;
    QLabel* m_detectionNote = nullptr;
    const exam::ViewProtocol* m_protocol = nullptr;
    QHash<QString, QString> m_pointNames; // identifier -> Portuguese name
    PointGuide m_guide;
    PointGuide::Placed m_lastPoints; // as the guide last saw them, to follow undo and redo
};
