// The evaluation workspace window (TAvaliadorArticular): exams, photographs and the measuring editor.
#pragma once

#include "editor/EditorHost.h"
#include "platform/controls/WidgetsOnFirstShow.h"
#include "workspace/ExamReports.h"

#include <QDialog>
#include <QList>

class Database;
class DataSet;
class DataSource;
class DBEdit;
class DBGrid;
class DBImage;
class ImageEditor;
class PanelAvaliacao;
class PrintConfiguration;
class Query;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;
class Table;

// The evaluation workspace: the exams of one client, the photographs of the chosen exam, the
// measurement editor over the chosen photograph, new exams and photo import. Each showing starts by
// picking the client; the watchdog closes the window when no usable client was picked.
class TAvaliadorArticular : public WidgetsMadeOnFirstShow<QDialog>, public EditorHost
{
    Q_OBJECT
public:
    explicit TAvaliadorArticular(Database& db, QWidget* parent = nullptr);
    ~TAvaliadorArticular() override;

    // The exam being worked on (`Controle` as text, empty when the client has none) and the name of
    // the photograph last chosen; the evaluation panel and the printouts work on them.
    const QString& currentExam() const { return m_exam; }
    const QString& currentView() const { return m_view; }
    // The client chosen for this visit (`Codigo` as text, empty when none).
    QString clientCode() const;
    // Re-opens Query3 on the current exam; values typed and not saved are dropped.
    void reopenValues();
    // Puts the exam's values record into editing; an exam whose record is missing gets one with its
    // keys. Needs an exam (currentExam() not empty and Query3 open).
    void editValues();
    // What the printouts show of the current exam, read from the records as they are now.
    ExamReportData reportData() const;

    // What is about to be dropped: the photograph's drawings or picture not yet registered, and the
    // exam's values not yet saved (what is still typed in a box included).
    enum class Pending
    {
        PhotoAndValues,
        Values
    };
    // Before that is dropped: asks "Registrar as alterações?" and saves on Sim. False when the user
    // cancels, and the caller then drops nothing.
    bool settlePendingChanges(Pending what = Pending::PhotoAndValues);

    // Handlers, one per event.
    void FormShow();
    void BitBtnconsultarClick();
    void DBGrid3CellClick();
    void DBGrid2CellClick();
    void BtnNovoExameClick();
    void ExportarValores1Click(); // the client's exams as a spreadsheet table
    void CompararExames1Click();  // two of the client's exams side by side
    void BtnImportarClick();
    void BitBtn10Click();
    void BtnRegistrarClick();
    void btNovaConsClick();
    void Imprimir1Click(); // the menu and the print opener's panel, picture and caption
    void BitBtn2Click();
    void BitBtn5Click();
    void BitBtn7Click();
    void BitBtn8Click();
    void BitBtn9Click();
    void Fisiodiagnostico1Click();
    void BtnAnaliseAngularClick(); // the optional printout of the points' angles
    void ThumbnailClick(const QString& viewName);
    // "Redimensionar Imagem": the editor's photo, or the evaluation photograph while the panel is shown.
    void RedimencionarImagem1Click();
    void FormClose();
    void Timer1Timer();

    // EditorHost: the editor works on the current row of the photograph list.
    void editPhotoRecord() override;
    void writeZoomField(const QString& text) override;
    QString writeScaleField(const QString& text) override;
    void closeEditorWindow() override;
    // A measurement from the editor into a landmark box of the current view's values.
    QList<LandmarkBox> landmarkBoxes(const Measurement& measurement) const override;
    void takeMeasurement(const QString& column, double value) override;
    // The anatomical points of the photograph shown, stored with it; each change puts the boxes they
    // give into the exam's values at once.
    const exam::ViewProtocol* pointsProtocol() const override;
    exam::PostureInput storedPoints() const override;
    void pointsChanged(const exam::PostureInput& input) override;
    // "Detectar" reads the workstation's settings; "Ajustes..." opens "Ajustes da Detecção".
    analysis::DetectionSettings detectionSettings() const override;
    void editDetectionSettings() override;

    // The twelve filters of the open-image dialog, in order.
    static QStringList importFilters();

    Table* TbClientes;
    Table* TbAvaliador;
    Table* TbTiposAvaliacao;
    Table* TbControle;
    Table* Table1;
    Table* TbAprumeta;
    Table* TbContador;
    Query* Query1;
    Query* Query2;
    Query* Query3;
    DataSource* DsClientes;
    DataSource* DataSource1;
    DataSource* DataSource2;
    DataSource* DataSource3;

    DBGrid* DBGrid3 = nullptr;
    DBGrid* DBGrid2 = nullptr;
    QList<DBImage*> thumbnails; // in the order of viewNames()
    QPushButton* BtnImportar = nullptr;
    QPushButton* BitBtn10 = nullptr;
    QPushButton* BtnRegistrar = nullptr;
    QPushButton* btNovaCons = nullptr;
    QPushButton* BtnDetectar = nullptr; // the editor's "Detectar" on the photograph shown
    QWidget* Panel8 = nullptr;          // the print opener, with its picture and caption
    QLabel* Image1 = nullptr;
    QLabel* Label52 = nullptr;
    PrintConfiguration* PanelImprimir = nullptr;
    DBEdit* DBEdit1 = nullptr; // client name
    ImageEditor* editor = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QAction* BtnNovoExame = nullptr;
    QAction* ExportarValores1 = nullptr;
    QAction* CompararExames1 = nullptr;
    QAction* Imprimir1 = nullptr;
    QAction* Fisiodiagnostico1 = nullptr;
    QAction* RedimensionarImagem1 = nullptr;
    QTimer* Timer1 = nullptr;
    PanelAvaliacao* PanelAvaliacao1 = nullptr;

Q_SIGNALS:
    // Another exam (or none) became the one worked on: chosen, created, or the client picked again.
    void examChanged();

public:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void done(int result) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The menus, lists, editor and panel; under WidgetsOnFirstShow when the window is first shown.
    void buildWidgets() override;
    void buildLeftColumn(QWidget* column);
    void setExam(const QString& exam);
    bool photoHasPendingChanges() const;
    bool valuesHavePendingChanges();
    void closeDataSets();
    void reopen(Query* query, const QList<QPair<QString, QString>>& params);
    void reopenPhotos();
    // Zoom and scale of the current photograph into the editor; the precision too when asked.
    void handOverPhotoSettings(bool withPrecision);
    // The current photograph's blob into the editor, when the row or its stored photo changed.
    void followPhotoRow();
    void storePhotoBeforePost(DataSet& photos);
    bool photoListUsable() const;
    // The view of the photograph the editor shows (the photo list's current row); empty for none.
    QString shownPhotoView() const;
    // Saves the installation's evaluator into the exam's values record before every printout and
    // leaves the record in editing. False, after telling the user, when there is no exam.
    bool stampExam();
    void previewReport(ExamReport report);

    Database& m_db;
    QString m_exam;         // current exam number
    QString m_view;         // current view name
    QString m_importFolder; // where the open-image dialog starts
    // What the editor was given from the current photograph row: the row, its blob with the size of
    // its image bytes (kept in place: a copy of a photo's bytes costs as much as reading them) and its
    // object block as the editor would write it back. A post stores only what changed.
    qint64 m_shownRow = -1;
    QByteArray m_shownBlob;
    qsizetype m_storedImageSize = 0;
    QByteArray m_storedBlock;
    QByteArray m_postedBlob; // what the last post is storing from the editor
    bool m_photoReplaced = false;
    bool m_loadingPhoto = false;
    bool m_placed = false; // the window had its first size and place
};
