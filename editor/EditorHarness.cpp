/*
 * Runs the image editor in a window of its own, with a file standing for the photo record. The
 * window is the editor's host: the editor calls back to mark the record as edited, to write zoom
 * and scale, and to fetch or report points. m_editing decides whether post() writes, and m_path
 * says where. A picture comes in through importPicture(), which stores it at once as an .apf file,
 * or through openBlob(), which shows such a file. Points are kept in memory only and are dropped
 * when the view or the picture changes.
 */
#include "editor/EditorHarness.h"

#include "core/AppError.h"
#include "editor/ImageEditor.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/Interaction.h"

#include <QActionGroup>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QSaveFile>
#include <QStatusBar>

EditorHarness::EditorHarness(QWidget* parent) : QMainWindow(parent), m_editor(new ImageEditor(this))
{
    setWindowTitle(QStringLiteral("Aprumeta — editor de imagem"));
    // The host is set before the rest of the window is built, so the editor has someone to call
    // from the first action on.
    m_editor->setHost(this);
    setCentralWidget(m_editor);
    m_status = new QLabel(this);
    statusBar()->addWidget(m_status, 1);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&Arquivo"));
    connectGuarded(
        file->addAction(QStringLiteral("&Abrir imagem...")), &QAction::triggered, this, [this](bool) {
            const auto choice =
                ui().openFile({QStringLiteral("Abrir imagem"),
                               {},
                               {QStringLiteral("All graphics (*.jpg *.jpeg *.png *.bmp *.gif *.tif *.tiff)"),
                                QStringLiteral("Foto com objetos (*.apf)")},
                               {}});
            // An empty path means the file dialog was cancelled.
            if (choice.path.isEmpty()) return;
            if (choice.path.endsWith(QLatin1String(".apf"), Qt::CaseInsensitive))
                openBlob(choice.path);
            else
                importPicture(choice.path);
        });
    connectGuarded(file->addAction(QStringLiteral("&Editar")), &QAction::triggered, this,
                   [this](bool) { editPhotoRecord(); });
    connectGuarded(file->addAction(QStringLiteral("&Registrar")), &QAction::triggered, this,
                   [this](bool) { post(); });
    connectGuarded(file->addAction(QStringLiteral("Re&carregar")), &QAction::triggered, this,
                   [this](bool) { reload(); });
    file->addSeparator();
    connect(file->addAction(QStringLiteral("&Sair")), &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Editar Objetos"));
    edit->addAction(m_editor->deleteSelectedAction());
    edit->addAction(m_editor->selectAllAction());
    connectGuarded(edit->addAction(QStringLiteral("Redimensionar Imagem")), &QAction::triggered, this,
                   [this](bool) { m_editor->RedimencionarImagem1Click(); });
    QMenu* views = menuBar()->addMenu(QStringLiteral("&Vista"));
    // An action group is exclusive by default, so choosing one view unchecks the former one.
    auto* group = new QActionGroup(views);
    for (const exam::ViewProtocol& protocol : exam::viewProtocols()) {
        QAction* a = views->addAction(protocol.view);
        a->setCheckable(true);
        a->setChecked(protocol.view == m_viewName);
        group->addAction(a);
        // The name is copied into the handler, which runs long after the loop has ended.
        const QString view = protocol.view;
        connectGuarded(a, &QAction::triggered, this, [this, view](bool) { setViewName(view); });
    }
    resize(1280, 860);
    updateStatus();
}

void EditorHarness::importPicture(const QString& path)
{
    // The record has to be in edit mode, or the post() at the end would return without writing the
    // file.
    editPhotoRecord();
    Photo photo;
    try {
        photo = loadPhotoFile(path);
    } catch (const AppError& e) {
        ui().message(QStringLiteral("Não foi possível abrir a imagem: %1").arg(e.message()),
                     Interaction::Icon::Warning);
        return;
    }
    m_editor->document()->setPhoto(std::move(photo));
    // Another picture: the points marked on the last one do not belong to it.
    m_points = {};
    // Must come after the points are cleared, because the editor reads them back through
    // storedPoints().
    m_editor->showPoints();
    // The record goes beside the picture with the last suffix replaced: "/fotos/a.b.jpg" gives
    // "/fotos/a.b.apf".
    m_path = QFileInfo(path).path() + QLatin1Char('/') + QFileInfo(path).completeBaseName() +
             QStringLiteral(".apf");
    // The editor's zoom handler passes "Fit" on to writeZoomField(), so m_zoom holds it too.
    m_editor->setZoomText(QStringLiteral("Fit"));
    post();
}

void EditorHarness::openBlob(const QString& path)
{
    QFile f(path);
    // Thrown before m_path changes, so a file that cannot be read leaves the present record in
    // place.
    if (!f.open(QIODevice::ReadOnly)) throw AppError(f.errorString());
    m_path = path;
    m_editing = false;
    m_editor->showRecord(f.readAll(), m_zoom, m_scale, m_precision);
    // Showing a record runs the editor's zoom handler, which calls editPhotoRecord(). The flag is
    // cleared again because nothing has been changed by the user yet.
    m_editing = false;
    updateStatus();
}

// Does nothing when the record is not being edited. After a failure m_editing stays set, so the
// user can try again.
void EditorHarness::post()
{
    if (!m_editing) return;
    if (m_path.isEmpty()) throw AppError(QStringLiteral("No photo record is open"));
    // QSaveFile writes to a temporary file and replaces the target on commit(), so a failure in
    // one of the three steps leaves the former file whole.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly) || f.write(m_editor->blob()) < 0 || !f.commit())
        throw AppError(f.errorString());
    m_editing = false;
    updateStatus();
}

// Reads the file again and drops what was changed since the last post(). Without a file there is
// nothing to do.
void EditorHarness::reload()
{
    if (!m_path.isEmpty()) openBlob(m_path);
}

void EditorHarness::editPhotoRecord()
{
    m_editing = true;
    updateStatus();
}

void EditorHarness::writeZoomField(const QString& text)
{
    m_zoom = text;
}

// The text comes back unchanged, so the editor finds no difference and leaves its scale box alone.
QString EditorHarness::writeScaleField(const QString& text)
{
    m_scale = text;
    return m_scale;
}

void EditorHarness::closeEditorWindow()
{
    close();
}

// The name and the emptied points must be in place before showPoints(), which asks for both
// through pointsProtocol() and storedPoints().
void EditorHarness::setViewName(const QString& view)
{
    m_viewName = view;
    m_points = {};
    m_editor->showPoints();
    updateStatus();
}

const exam::ViewProtocol* EditorHarness::pointsProtocol() const
{
    return exam::findProtocol(m_viewName);
}

exam::PostureInput EditorHarness::storedPoints() const
{
    return m_points;
}

// Receives the whole set each time, so it replaces the stored one instead of merging. The counter
// lets a caller see how many changes were reported.
void EditorHarness::pointsChanged(const exam::PostureInput& input)
{
    m_points = input;
    ++m_pointChanges;
    updateStatus();
}

void EditorHarness::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // ActivationChange is sent both when the window becomes active and when it stops being so;
    // only the first may reset the editor's tool and unit.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) m_editor->activate();
}

void EditorHarness::updateStatus()
{
    QString points;
    // The points part appears once there is a point or a reference, for example "Face Ventral: 3
    // ponto(s), chão".
    if (!m_points.points.isEmpty() || m_points.references.floor || m_points.references.plumb)
        points = QStringLiteral("  —  %1: %2 ponto(s)%3%4")
                     .arg(m_viewName)
                     .arg(m_points.points.size())
                     .arg(m_points.references.floor ? QStringLiteral(", chão") : QString(),
                          m_points.references.plumb ? QStringLiteral(", prumo") : QString());
    m_status->setText((m_path.isEmpty() ? QStringLiteral("Nenhuma foto") : m_path) +
                      (m_editing ? QStringLiteral("  —  em edição") : QString()) + points);
}
