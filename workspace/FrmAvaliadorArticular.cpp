// The evaluation workspace window (TAvaliadorArticular): exams, photographs and the measuring editor.
#include "workspace/FrmAvaliadorArticular.h"

#include "core/AppError.h"
#include "data/InstallationSettings.h"
#include "data/Tables.h"
#include "editor/ImageEditor.h"
#include "editor/ResizeDialog.h"
#include "exam/ExamSession.h"
#include "exam/LandmarkCatalogue.h"
#include "platform/controls/Clickable.h"
#include "platform/controls/DBEdit.h"
#include "platform/controls/DBGrid.h"
#include "platform/controls/DataSource.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/HelpContext.h"
#include "platform/controls/Interaction.h"
#include "platform/dataset/Query.h"
#include "platform/dataset/Table.h"
#include "platform/imageview/DBImage.h"
#include "platform/imageview/PhotoBlob.h"
#include "platform/report/PagePrinter.h"
#include "platform/report/preview/PreviewWindow.h"
#include "platform/report/preview/ReportPrinting.h"
#include "registers/ConsPacientes.h"
#include "registers/Pick.h"
#include "workspace/AngularReport.h"
#include "workspace/DetectionPreferences.h"
#include "workspace/DetectionSettingsDialog.h"
#include "workspace/EvaluationPhotoView.h"
#include "workspace/ExamComparisonWindow.h"
#include "workspace/ExamRecords.h"
#include "workspace/ExamValuesTable.h"
#include "workspace/JpegQualityDialog.h"
#include "workspace/LandmarkBoxes.h"
#include "workspace/PanelAvaliacao.h"
#include "workspace/PrintConfiguration.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

namespace {

const QString kName = QStringLiteral("Name");
const QString kPhoto = QStringLiteral("Photo");

// The thumbnails' places: top row right profile, ventral, ventral flexion; bottom row the others.
const QPoint kThumbnailCell[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}};

// The help page of the print configuration and the report previews.
constexpr int kPrintingHelpTopic = 610;

// Where a file dialog starts: the folder last used, else the user's pictures, else home. A folder
// that does not exist would end up as a name in the dialog's file box.
QString existingFolder(const QString& lastUsed)
{
    if (!lastUsed.isEmpty() && QDir(lastUsed).exists()) return lastUsed;
    for (const QString& pictures : QStandardPaths::standardLocations(QStandardPaths::PicturesLocation))
        if (QDir(pictures).exists()) return pictures;
    return QDir::homePath();
}

QString stringOf(DataSet* set, const QString& field)
{
    if (!set->isActive() || set->isEmpty()) return {};
    return set->fieldByName(field).asString();
}

QPushButton* button(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TAvaliadorArticular::TAvaliadorArticular(Database& db, QWidget* parent)
    : WidgetsMadeOnFirstShow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_db(db)
{
    setObjectName(QStringLiteral("AvaliadorArticular"));
    setWindowTitle(QStringLiteral("Kalvatro - Aprumeta"));

    TbClientes = new Table(db, QStringLiteral("Clientes.db"), this);
    TbAvaliador = new Table(db, QStringLiteral("Avaliador.db"), this);
    TbTiposAvaliacao = new Table(db, QStringLiteral("TiposAvaliacao.db"), this);
    TbControle = new Table(db, QStringLiteral("ControleAvaliacao.db"), this);
    Table1 = new Table(db, QStringLiteral("IMAGES.DB"), this);
    TbAprumeta = new Table(db, QStringLiteral("FaceVentral.db"), this);
    TbContador = new Table(db, QStringLiteral("Contador.db"), this);
    Query2 = new Query(db, this);
    Query2->setSql({QStringLiteral("Select  * From ControleAvaliacao"),
                    QStringLiteral("where CodCliente like :var1"), QStringLiteral("Order by Controle desc")});
    Query1 = new Query(db, this);
    // In the order the six records were made, the views' order: PostgreSQL returns an updated row
    // last, so without it the list would reorder after each import or placed point.
    Query1->setSql({QStringLiteral("Select  * From Images"), QStringLiteral("where Codigo like :var1"),
                    QStringLiteral("and Controle Like :var3"), QStringLiteral("order by _rid")});
    Query3 = new Query(db, this);
    Query3->setSql({QStringLiteral("Select  * From FaceVentral"),
                    QStringLiteral("where CodCliente like :var1"),
                    QStringLiteral("and Controle Like :var2")});
    Query1->beforePost = [this](DataSet& photos) { storePhotoBeforePost(photos); };

    DsClientes = new DataSource(TbClientes, this);
    DataSource1 = new DataSource(Query2, this);
    DataSource2 = new DataSource(Query1, this);
    DataSource3 = new DataSource(Query3, this);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connectGuarded(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    makeWidgetsUnlessWaiting();
}

TAvaliadorArticular::~TAvaliadorArticular() = default;

void TAvaliadorArticular::buildWidgets()
{
    MainMenu1 = new QMenuBar(this);
    QMenu* arquivo = MainMenu1->addMenu(QStringLiteral("&Arquivo"));
    BtnNovoExame = arquivo->addAction(QStringLiteral("&Novo Exame    Alt + N"));
    BtnNovoExame->setObjectName(QStringLiteral("BtnNovoExame"));
    connectGuarded(BtnNovoExame, &QAction::triggered, this, [this](bool) { BtnNovoExameClick(); });
    // The caption promises Alt + N: a shortcut of the window, not shown a second time in the menu.
    // The panel covers the menu; while it is shown the shortcut is not the workspace's.
    auto* newExam = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_N), this);
    connect(newExam, &QShortcut::activated, this, [this] {
        if (!PanelAvaliacao1->isVisible()) BtnNovoExame->trigger();
    });
    ExportarValores1 = arquivo->addAction(QStringLiteral("Exportar &Valores..."));
    ExportarValores1->setObjectName(QStringLiteral("ExportarValores1"));
    connectGuarded(ExportarValores1, &QAction::triggered, this, [this](bool) { ExportarValores1Click(); });
    CompararExames1 = arquivo->addAction(QStringLiteral("&Comparar Exames..."));
    CompararExames1->setObjectName(QStringLiteral("CompararExames1"));
    connectGuarded(CompararExames1, &QAction::triggered, this, [this](bool) { CompararExames1Click(); });

    editor = new ImageEditor(this);
    editor->setObjectName(QStringLiteral("ImageEnDBVect1"));
    editor->setHost(this);
    QMenu* objetos = MainMenu1->addMenu(QStringLiteral("&Editar Objetos"));
    objetos->addAction(editor->deleteSelectedAction());
    objetos->addAction(editor->selectAllAction());
    RedimensionarImagem1 = objetos->addAction(QStringLiteral("Redimensionar Imagem"));
    RedimensionarImagem1->setObjectName(QStringLiteral("RedimensionarImagem1"));
    connectGuarded(RedimensionarImagem1, &QAction::triggered, this,
                   [this](bool) { RedimencionarImagem1Click(); });
    Imprimir1 = MainMenu1->addAction(QStringLiteral("&Imprimir"));
    Imprimir1->setObjectName(QStringLiteral("Imprimir1"));
    connectGuarded(Imprimir1, &QAction::triggered, this, [this](bool) { Imprimir1Click(); });
    Fisiodiagnostico1 = MainMenu1->addAction(QStringLiteral("Fisiodiagnostico"));
    Fisiodiagnostico1->setObjectName(QStringLiteral("Fisiodiagnostico1"));
    connectGuarded(Fisiodiagnostico1, &QAction::triggered, this, [this](bool) { Fisiodiagnostico1Click(); });

    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("Panel1"));
    buildLeftColumn(left);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* clientRow = new QHBoxLayout;
    auto* clientCaption = new QLabel(QStringLiteral("Cliente:"), right);
    DBEdit1 = new DBEdit(right);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setDataSource(DsClientes, QStringLiteral("Nome"));
    DBEdit1->setAlwaysReadOnly(true);
    DBEdit1->setFocusPolicy(Qt::NoFocus);
    QFont nameFont = DBEdit1->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.2);
    DBEdit1->setFont(nameFont);
    clientRow->addWidget(clientCaption);
    clientRow->addWidget(DBEdit1, 1);
    rightLayout->addLayout(clientRow);
    rightLayout->addWidget(editor, 1);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);
    body->addWidget(left);
    body->addWidget(right, 1);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->setMenuBar(MainMenu1);
    top->addLayout(body, 1);

    connectGuarded(Query1, &DataSet::currentChanged, this, [this] { followPhotoRow(); });
    connect(editor->document(), &VectorDocument::photoChanged, this, [this] {
        if (!m_loadingPhoto) m_photoReplaced = true;
    });

    {
        // Made with the window on its first showing, the panel waits in turn for its own.
        std::optional<WidgetsOnFirstShow> tabsLater;
        if (widgetsWaited()) tabsLater.emplace();
        PanelAvaliacao1 = new PanelAvaliacao(*this);
    }
    // The panel covers the window's menu: its photograph offers the resampling itself.
    EvaluationPhotoView* evaluationPhoto = PanelAvaliacao1->ImageEnDBView1;
    evaluationPhoto->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(evaluationPhoto, &QWidget::customContextMenuRequested, this,
            [this, evaluationPhoto](const QPoint& at) {
                QMenu menu;
                menu.addAction(RedimensionarImagem1);
                menu.exec(evaluationPhoto->mapToGlobal(at));
            });

    PanelImprimir = new PrintConfiguration(this);
    setHelpContext(PanelImprimir, kPrintingHelpTopic);
    connectGuarded(PanelImprimir->BitBtn2, &QPushButton::clicked, this, [this](bool) { BitBtn2Click(); });
    connectGuarded(PanelImprimir->BitBtn5, &QPushButton::clicked, this, [this](bool) { BitBtn5Click(); });
    connectGuarded(PanelImprimir->BitBtn7, &QPushButton::clicked, this, [this](bool) { BitBtn7Click(); });
    connectGuarded(PanelImprimir->BitBtn8, &QPushButton::clicked, this, [this](bool) { BitBtn8Click(); });
    connectGuarded(PanelImprimir->BitBtn9, &QPushButton::clicked, this, [this](bool) { BitBtn9Click(); });
    connectGuarded(PanelImprimir->BtnAnaliseAngular, &QPushButton::clicked, this,
                   [this](bool) { BtnAnaliseAngularClick(); });

    resize(1280, 800);
}

void TAvaliadorArticular::buildLeftColumn(QWidget* column)
{
    column->setFixedWidth(270);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);

    DBGrid3 = new DBGrid(column);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    DBGrid3->setDataSource(DataSource1);
    DBGrid3->setColumns({{QStringLiteral("Data"), QStringLiteral("Data da Avaliação"), 240, true, {}}});
    DBGrid3->setGridReadOnly(true);
    DBGrid3->horizontalHeader()->setStretchLastSection(true);
    // Rows as high as their text, and room for three exams on a 768-pixel screen; the list scrolls
    // when the client has more.
    DBGrid3->verticalHeader()->setDefaultSectionSize(DBGrid3->fontMetrics().height() + 6);
    DBGrid3->setMinimumHeight(3 * DBGrid3->verticalHeader()->defaultSectionSize() +
                              DBGrid3->horizontalHeader()->sizeHint().height() + 2 * DBGrid3->frameWidth());
    connectGuarded(DBGrid3, &QAbstractItemView::clicked, this,
                   [this](const QModelIndex&) { DBGrid3CellClick(); });
    layout->addWidget(DBGrid3, 1);

    DBGrid2 = new DBGrid(column);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSource(DataSource2);
    DBGrid2->setColumns({{kName, QStringLiteral("Imagem"), 240, true, {}}});
    DBGrid2->setGridReadOnly(true);
    DBGrid2->horizontalHeader()->setStretchLastSection(true);
    // The six photographs in rows as high as their text, so the column fits a laptop screen.
    DBGrid2->verticalHeader()->setDefaultSectionSize(DBGrid2->fontMetrics().height() + 6);
    DBGrid2->setFixedHeight(DBGrid2->horizontalHeader()->sizeHint().height() +
                            6 * DBGrid2->verticalHeader()->defaultSectionSize() + 2 * DBGrid2->frameWidth() +
                            2);
    connectGuarded(DBGrid2, &QAbstractItemView::clicked, this,
                   [this](const QModelIndex&) { DBGrid2CellClick(); });
    connectGuarded(DBGrid2, &DBGrid::dblClick, this, [this] { BtnImportarClick(); });
    layout->addWidget(DBGrid2);

    auto* thumbs = new QGridLayout;
    thumbs->setSpacing(4);
    for (int i = 0; i < 6; ++i) {
        auto* t = new DBImage(column);
        const QString view = viewNames()[i];
        t->setObjectName(QStringLiteral("ImageEnDBView_%1").arg(exam::views()[i].photoColumn));
        t->setToolTip(view);
        t->setPlaceholderText(view);
        t->setCursor(Qt::PointingHandCursor);
        t->setFixedSize(84, 112);
        t->setDataSource(DataSource3, exam::views()[i].photoColumn);
        connectGuarded(t, &DBImage::clicked, this, [this, view] { ThumbnailClick(view); });
        thumbs->addWidget(t, kThumbnailCell[i].x(), kThumbnailCell[i].y());
        thumbnails << t;
    }
    layout->addLayout(thumbs);

    auto* buttons = new QGridLayout;
    BtnImportar = button(QStringLiteral("BtnImportar"), QStringLiteral("Importar"), column);
    BitBtn10 = button(QStringLiteral("BitBtn10"), QStringLiteral("Editar"), column);
    BtnRegistrar = button(QStringLiteral("BtnRegistrar"), QStringLiteral("Registrar"), column);
    btNovaCons = button(QStringLiteral("btNovaCons"), QStringLiteral("Avaliar"), column);
    BtnDetectar = button(QStringLiteral("BtnDetectar"), QStringLiteral("Detectar pontos"), column);
    BtnDetectar->setToolTip(QStringLiteral(
        "Procura na foto mostrada o chão, o prumo e os marcadores, e preenche os valores da vista"));
    BtnDetectar->setEnabled(false);
    connect(editor, &ImageEditor::pointsOffered, BtnDetectar, &QWidget::setEnabled);
    connectGuarded(BtnDetectar, &QPushButton::clicked, this, [this](bool) { editor->detectPoints(); });
    BitBtn10->setEnabled(false);
    BtnRegistrar->setEnabled(false);
    connectGuarded(BtnImportar, &QPushButton::clicked, this, [this](bool) { BtnImportarClick(); });
    connectGuarded(BitBtn10, &QPushButton::clicked, this, [this](bool) { BitBtn10Click(); });
    connectGuarded(BtnRegistrar, &QPushButton::clicked, this, [this](bool) { BtnRegistrarClick(); });
    connectGuarded(btNovaCons, &QPushButton::clicked, this, [this](bool) { btNovaConsClick(); });
    buttons->addWidget(BtnImportar, 0, 0);
    buttons->addWidget(BitBtn10, 0, 1);
    buttons->addWidget(BtnRegistrar, 1, 0);
    buttons->addWidget(btNovaCons, 1, 1);
    buttons->addWidget(BtnDetectar, 2, 0, 1, 2);
    layout->addLayout(buttons);

    // The print opener: its panel, picture and caption all open the print configuration.
    auto* panel = new Clickable<QFrame>(column);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->onClick = [this] { Imprimir1Click(); };
    Panel8 = panel;
    Panel8->setObjectName(QStringLiteral("Panel8"));
    Panel8->setCursor(Qt::PointingHandCursor);
    auto* opener = new QHBoxLayout(Panel8);
    auto* picture = new Clickable<QLabel>(Panel8);
    picture->setPixmap(reportprint::printerIcon(palette().color(QPalette::WindowText)).pixmap(32, 32));
    picture->onClick = [this] { Imprimir1Click(); };
    Image1 = picture;
    Image1->setObjectName(QStringLiteral("Image1"));
    auto* caption = new Clickable<QLabel>(QStringLiteral("Imprimir"), Panel8);
    caption->onClick = [this] { Imprimir1Click(); };
    Label52 = caption;
    Label52->setObjectName(QStringLiteral("Label52"));
    opener->addWidget(Image1);
    opener->addWidget(Label52, 1);
    layout->addWidget(Panel8);

    auto* brand = new QLabel(QStringLiteral("KALVATRO"), column);
    brand->setObjectName(QStringLiteral("RxLabel1"));
    auto* product = new QLabel(QStringLiteral("Aprumeta"), column);
    product->setObjectName(QStringLiteral("RxLabel2"));
    const QColor highlight = palette().color(QPalette::Highlight);
    auto* names = new QHBoxLayout;
    names->addStretch(1);
    for (QLabel* l : {brand, product}) {
        QFont f = l->font();
        f.setBold(true);
        f.setPixelSize(l == brand ? 22 : 16);
        l->setFont(f);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, highlight);
        l->setPalette(p);
        names->addWidget(l, 0, Qt::AlignBaseline);
    }
    names->addStretch(1);
    layout->addLayout(names);
}

QString TAvaliadorArticular::clientCode() const
{
    return stringOf(TbClientes, QStringLiteral("Codigo"));
}

// ---------------------------------------------------------------- opening and closing

void TAvaliadorArticular::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    // The evaluator works here all day: the whole screen on laptops and ordinary monitors, most of a
    // larger one, centred. Later showings keep the size the user gave the window.
    if (QScreen* s = screen(); s && !m_placed) {
        m_placed = true;
        const QRect area = s->availableGeometry();
        if (area.width() <= 1920 && area.height() <= 1080) {
            setWindowState(windowState() | Qt::WindowMaximized);
        } else {
            resize(area.width() * 95 / 100, area.height() * 95 / 100);
            move(area.center() - rect().center());
        }
    }
    // The client is picked once the window is on the screen, so the picker opens over it.
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) guarded([this] { FormShow(); });
    });
}

void TAvaliadorArticular::hideEvent(QHideEvent* event)
{
    Timer1->stop();
    QDialog::hideEvent(event);
}

void TAvaliadorArticular::done(int result)
{
    guarded([this] { FormClose(); });
    QDialog::done(result);
}

void TAvaliadorArticular::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && editor) editor->activate();
}

void TAvaliadorArticular::keyPressEvent(QKeyEvent* event)
{
    // Escape belongs to the editor's gestures; the workspace closes only by "Retornar" or its close box.
    if (event->key() == Qt::Key_Escape) return;
    // The workspace has no default button: Enter in a box or a list must not close it. A button with
    // the focus is still pressed by Enter.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* b = qobject_cast<QAbstractButton*>(focusWidget()); b && b->isEnabled()) b->animateClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAvaliadorArticular::reject()
{
    bool settled = false;
    guarded([&] { settled = settlePendingChanges(); });
    if (settled) QDialog::reject();
}

bool TAvaliadorArticular::photoHasPendingChanges() const
{
    if (!Query1->isActive() || !Query1->isEditing() || Query1->recNo() != m_shownRow) return false;
    if (m_photoReplaced || Query1->isModified(QStringLiteral("Escala"))) return true;
    return m_storedImageSize > 0 && encodeObjectBlock(editor->document()->block()) != m_storedBlock;
}

bool TAvaliadorArticular::valuesHavePendingChanges()
{
    if (!Query3->isActive() || !Query3->isEditing()) return false;
    // What is still being typed in a box counts as a value.
    DataSource3->updateRecord();
    return Query3->isModified();
}

bool TAvaliadorArticular::settlePendingChanges(Pending what)
{
    const bool photo = what == Pending::PhotoAndValues && photoHasPendingChanges();
    const bool values = valuesHavePendingChanges();
    if (!photo && !values) return true;
    switch (ui().message(QStringLiteral("Registrar as alterações?"), Interaction::Icon::Question,
                         Interaction::Buttons::YesNoCancel)) {
    case Interaction::Answer::Yes:
        if (photo) Query1->post();
        if (values) {
            Query3->post();
            // The panel goes on editing the record, as after every save of it.
            if (PanelAvaliacao1->isVisible()) Query3->edit();
        }
        return true;
    case Interaction::Answer::No:
        return true;
    default:
        return false;
    }
}

void TAvaliadorArticular::setExam(const QString& exam)
{
    m_exam = exam;
    Q_EMIT examChanged();
}

void TAvaliadorArticular::FormShow()
{
    BitBtnconsultarClick();
    // The measuring unit follows the unit list, as at every activation.
    editor->activate();
    Panel8->lower();
    // The watchdog looks at the client only after the pick: the picker may stay open for long.
    Timer1->start();
}

void TAvaliadorArticular::FormClose()
{
    closeDataSets();
}

void TAvaliadorArticular::closeDataSets()
{
    // Values typed into a record that was not saved are dropped with it.
    for (DataSet* set :
         std::initializer_list<DataSet*>{Query1, Query2, Query3, Table1, TbControle, TbClientes,
                                         TbTiposAvaliacao, TbAvaliador, TbAprumeta, TbContador}) {
        if (set->isEditing()) set->cancel();
        set->close();
    }
    m_shownRow = -1;
    followPhotoRow();
}

void TAvaliadorArticular::Timer1Timer()
{
    const QString name = DBEdit1->text();
    if (name.isEmpty() || name == QLatin1String("MODELO")) reject();
}

// ---------------------------------------------------------------- client, exam, photograph

void TAvaliadorArticular::BitBtnconsultarClick()
{
    if (!settlePendingChanges()) return;
    closeDataSets();
    setExam(QString());
    m_view.clear();

    CodigoEscolhido = 0;
    {
        TFrmConsPacientes picker(m_db, this);
        // A pick, even from an empty list, lets the photograph be edited and registered.
        connect(&picker, &TFrmConsulta::picked, this, [this](int) {
            BitBtn10->setEnabled(true);
            BtnRegistrar->setEnabled(true);
        });
        ui().execModal(picker);
    }

    if (CodigoEscolhido != 0) {
        for (DataSet* set : std::initializer_list<DataSet*>{TbClientes, Table1, TbControle, TbTiposAvaliacao,
                                                            TbAvaliador, TbAprumeta, TbContador})
            set->open();
        TbClientes->findKey(CodigoEscolhido);
    }

    reopen(Query2, {{QStringLiteral("var1"), clientCode()}});
    setExam(stringOf(Query2, QStringLiteral("Controle")));
    reopenPhotos();
    m_view = stringOf(Query1, kName);
    if (m_view == viewNames().first()) {
        // A bad scale is reported, and the visit goes on: the exam's values must still be opened.
        guarded([this] { handOverPhotoSettings(false); });
    } else {
        editor->setZoomText(QStringLiteral("100"));
        guarded([this] { editor->setScaleText(QStringLiteral("1")); });
    }
    reopenValues();
    // The scale box takes the first photograph's scale once more; a bad one is left as it is.
    if (!Query1->isEmpty()) {
        const QString scale = stringOf(Query1, QStringLiteral("Escala"));
        try {
            editor->setScaleText(scale);
        } catch (const std::exception&) {
        }
    }
}

void TAvaliadorArticular::reopen(Query* query, const QList<QPair<QString, QString>>& params)
{
    if (query->isEditing()) query->cancel();
    query->close();
    for (const auto& [name, value] : params)
        query->setParam(name, value);
    query->prepare();
    query->open();
}

void TAvaliadorArticular::reopenPhotos()
{
    // Another exam's photograph, or the same one re-read: the editor shows it afresh.
    m_shownRow = -1;
    reopen(Query1, {{QStringLiteral("var1"), clientCode()}, {QStringLiteral("var3"), m_exam}});
    followPhotoRow();
}

void TAvaliadorArticular::reopenValues()
{
    reopen(Query3, {{QStringLiteral("var1"), clientCode()}, {QStringLiteral("var2"), m_exam}});
}

void TAvaliadorArticular::DBGrid3CellClick()
{
    if (!Query2->isActive() || Query2->isEmpty()) return;
    const QString chosen = Query2->fieldByName(QStringLiteral("Controle")).asString();
    if (!settlePendingChanges()) {
        // Kept: the list goes back to the exam still open.
        if (!m_exam.isEmpty()) Query2->locate(QStringLiteral("Controle"), m_exam.toInt());
        return;
    }
    setExam(chosen);
    reopenPhotos();
    reopenValues();
    handOverPhotoSettings(false);
}

void TAvaliadorArticular::DBGrid2CellClick()
{
    if (!Query1->isActive() || Query1->isEmpty()) return;
    m_view = Query1->fieldByName(kName).asString();
    handOverPhotoSettings(true);
}

void TAvaliadorArticular::handOverPhotoSettings(bool withPrecision)
{
    if (!Query1->isActive() || Query1->isEmpty()) return;
    // Read all three first: the zoom box's handler writes into the record.
    const QString zoom = Query1->fieldByName(QStringLiteral("Zoom")).asString();
    const QString scale = Query1->fieldByName(QStringLiteral("Escala")).asString();
    const QString precision = Query1->fieldByName(QStringLiteral("Precisao")).asString();
    editor->setZoomText(zoom);
    // A scale that is no number stops here: the zoom is set, the scale and precision are not.
    editor->setScaleText(scale);
    if (withPrecision) editor->setPrecisionText(precision);
}

void TAvaliadorArticular::followPhotoRow()
{
    const int row = Query1->isActive() ? Query1->recNo() : -1;
    const QByteArray blob = row >= 0 ? Query1->fieldByName(kPhoto).asBytes() : QByteArray();
    if (row == m_shownRow && blob == m_shownBlob) return;
    // What the editor holds was just stored: it is the row's content already, nothing to decode.
    const bool justStored = row == m_shownRow && !m_postedBlob.isEmpty() && blob == m_postedBlob;
    m_postedBlob.clear();
    m_shownRow = row;
    m_shownBlob = blob;
    m_photoReplaced = false;
    if (!justStored) {
        m_loadingPhoto = true;
        editor->showBlob(blob);
        m_loadingPhoto = false;
    }
    m_storedImageSize = photoImageBytes(blob);
    m_storedBlock = encodeObjectBlock(editor->document()->block());
}

bool TAvaliadorArticular::photoListUsable() const
{
    return Query1->isActive() && !Query1->isEmpty();
}

void TAvaliadorArticular::storePhotoBeforePost(DataSet& photos)
{
    VectorDocument* doc = editor->document();
    if (photos.recNo() != m_shownRow) return; // the editor shows another row
    if (m_photoReplaced) {
        if (doc->photo().image.isNull()) return;
        m_postedBlob = doc->blob();
    } else {
        // Only objects or scale changed: keep the stored image bytes, so saving never re-encodes them.
        const QByteArray block = encodeObjectBlock(doc->block());
        if (block == m_storedBlock || m_storedImageSize == 0) return;
        m_postedBlob = QByteArray(QByteArrayView(m_shownBlob).first(m_storedImageSize) + block);
    }
    photos.fieldByName(kPhoto).setValue(m_postedBlob);
}

// ---------------------------------------------------------------- new exam

void TAvaliadorArticular::BtnNovoExameClick()
{
    if (DBEdit1->text().isEmpty()) {
        showMessage(
            QStringLiteral("Clique em CONSULTAR e selecione o cliente antes de criar um novo exame."));
        return;
    }
    if (!settlePendingChanges()) return;
    const QString client = clientCode();
    // The number the store gave this exam. Another workstation may add an exam for the same client
    // at the same moment, so the newest row of the list is not necessarily ours.
    const exam::NewExam created = exam::ExamSession(m_db).createExam(client.toInt());
    setExam(QString::number(created.number));
    // The client's age on the day of the exam was written with it.
    if (TbClientes->isActive()) TbClientes->refresh();

    reopen(Query2, {{QStringLiteral("var1"), client}});
    Query2->locate(QStringLiteral("Controle"), m_exam.toInt());
    reopenPhotos();
    reopenValues();
    if (created.ageProblem) throw *created.ageProblem;
}

// ---------------------------------------------------------------- photographs

QStringList TAvaliadorArticular::importFilters()
{
    // Description and patterns as the dialog shows them; the dialog itself takes the patterns again,
    // separated by blanks, after the description.
    static const char* const filters[][2] = {
        {"All graphics", "*.jpg;*.jpeg;*.gif;*.tif;*.tiff;*.pcx;*.png;*.bmp;*.wmf;*.emf;*.ico;*.cur;*.avi"},
        {"JPEG files (*.jpg;*.jpeg)", "*.jpg;*.jpeg"},
        {"GIF files (*.gif)", "*.gif"},
        {"TIFF files (*.tif;*.tiff)", "*.tif;*.tiff"},
        {"PCX files (*.pcx)", "*.pcx"},
        {"PNG files (*.png)", "*.png"},
        {"BMP files (*.bmp)", "*.bmp"},
        {"WMF files (*.wmf)", "*.wmf"},
        {"EMF files (*.emf)", "*.emf"},
        {"ICO files (*.ico)", "*.ico"},
        {"CUR files (*.cur)", "*.cur"},
        {"AVI files (*.avi)", "*.avi"},
    };
    QStringList out;
    for (const auto& [description, patterns] : filters)
        out << QStringLiteral("%1 (%2)").arg(
            QString::fromUtf8(description),
            QString::fromLatin1(patterns).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return out;
}

void TAvaliadorArticular::BtnImportarClick()
{
    // Without an exam there is no photograph record to hold the picture: storing it would leave a
    // row that belongs to no client, exam or view.
    if (!photoListUsable()) {
        showMessage(QStringLiteral("Não há exame aberto para receber a imagem. Crie um exame pelo menu "
                                   "\"Arquivo › Novo Exame\" e escolha a foto na lista antes de importar."));
        return;
    }
    Query1->edit();
    Interaction::FileRequest request{
        QStringLiteral("Abrir imagem"), existingFolder(m_importFolder), importFilters(), {}};
    request.hidePatterns = true;
    const auto choice = ui().openFile(request);
    if (!choice.path.isEmpty()) {
        Photo photo;
        try {
            photo = loadPhotoFile(choice.path);
        } catch (const AppError& e) {
            ui().message(QStringLiteral("Não foi possível importar a imagem \"%1\": %2")
                             .arg(QFileInfo(choice.path).fileName(), e.message()),
                         Interaction::Icon::Warning);
        }
        if (!photo.image.isNull()) {
            m_importFolder = QFileInfo(choice.path).absolutePath();
            editor->document()->setPhoto(std::move(photo));
            // A new photograph is seen whole first.
            editor->setZoomText(QStringLiteral("Fit"));
        }
    }
    JpegQualityDialog saving(editor->document()->photo().jpegQuality, this);
    if (ui().execModal(saving) == QDialog::Accepted &&
        saving.quality() != editor->document()->photo().jpegQuality) {
        Photo photo = editor->document()->photo();
        photo.jpegQuality = saving.quality();
        editor->document()->setPhoto(std::move(photo));
    }
    Query1->post();
    m_view = Query1->fieldByName(kName).asString();
}

void TAvaliadorArticular::BitBtn10Click()
{
    editPhotoRecord();
}

void TAvaliadorArticular::BtnRegistrarClick()
{
    if (Query1->isEditing()) Query1->post();
}

void TAvaliadorArticular::editPhotoRecord()
{
    // No photograph record to edit (no exam yet): nothing to put into editing.
    if (!photoListUsable()) return;
    Query1->edit();
}

void TAvaliadorArticular::writeZoomField(const QString& text)
{
    if (!Query1->isEditing()) return;
    Field& zoom = Query1->fieldByName(QStringLiteral("Zoom"));
    if (zoom.asString() != text) zoom.setAsString(text);
}

QString TAvaliadorArticular::writeScaleField(const QString& text)
{
    if (!Query1->isEditing()) return text;
    Field& scale = Query1->fieldByName(QStringLiteral("Escala"));
    if (scale.asString() != text) scale.setAsString(text);
    return scale.asString();
}

void TAvaliadorArticular::RedimencionarImagem1Click()
{
    if (!PanelAvaliacao1->isVisible()) {
        editor->RedimencionarImagem1Click();
        return;
    }
    // The panel has put the exam's record into editing: the resampled picture goes into its column.
    EvaluationPhotoView* view = PanelAvaliacao1->ImageEnDBView1;
    const QImage picture = view->image();
    const std::optional<ResampleChoice> choice = askResample(picture.size(), this);
    if (!choice || choice->size == picture.size()) return;
    const QImage resampled = resampleTo(picture, *choice, this);
    if (!resampled.isNull()) view->paste(resampled);
}

void TAvaliadorArticular::closeEditorWindow()
{
    reject();
}

QList<EditorHost::LandmarkBox> TAvaliadorArticular::landmarkBoxes(const Measurement& measurement) const
{
    // Only an exam with its values record has boxes to fill.
    if (!Query3->isActive() || Query3->isEmpty()) return {};
    return ::landmarkBoxes(m_view, measurement);
}

void TAvaliadorArticular::takeMeasurement(const QString& column, double value)
{
    exam::storeIntoRecord(*Query3, column, value);
    PanelAvaliacao1->refreshFromPoints();
}

QString TAvaliadorArticular::shownPhotoView() const
{
    if (!photoListUsable() || Query1->isEmpty()) return {};
    return Query1->fieldByName(QStringLiteral("Name")).asString();
}

const exam::ViewProtocol* TAvaliadorArticular::pointsProtocol() const
{
    // Points fill boxes, so only an exam whose values are open takes them.
    if (m_exam.isEmpty() || !Query3->isActive()) return nullptr;
    const QString view = shownPhotoView();
    return view.isEmpty() ? nullptr : exam::findProtocol(view);
}

exam::PostureInput TAvaliadorArticular::storedPoints() const
{
    if (!pointsProtocol()) return {};
    return exam::ExamSession(m_db).posture(m_exam.toInt(), shownPhotoView());
}

void TAvaliadorArticular::pointsChanged(const exam::PostureInput& input)
{
    if (!pointsProtocol()) return;
    // An exam from before values records were made with it gets its record now.
    if (Query3->isEmpty()) editValues();
    exam::storePostureIntoRecord(*Query3, shownPhotoView(), input);
    PanelAvaliacao1->refreshFromPoints();
}

analysis::DetectionSettings TAvaliadorArticular::detectionSettings() const
{
    return detection::read(InstallationSettings());
}

void TAvaliadorArticular::editDetectionSettings()
{
    InstallationSettings settings;
    DetectionSettingsDialog dialog(settings, this);
    ui().execModal(dialog);
}

// ---------------------------------------------------------------- panel and printouts

void TAvaliadorArticular::btNovaConsClick()
{
    PanelAvaliacao1->openFromPhoto();
}

void TAvaliadorArticular::ThumbnailClick(const QString& viewName)
{
    PanelAvaliacao1->openOnView(viewName);
}

void TAvaliadorArticular::Imprimir1Click()
{
    PanelImprimir->showBeside(Panel8);
    // Without an exam there is nothing to stamp yet; each report button says so.
    if (!m_exam.isEmpty() && Query3->isActive()) stampExam();
}

void TAvaliadorArticular::BitBtn2Click()
{
    previewReport(ExamReport::QuickRepVentral);
}

void TAvaliadorArticular::BitBtn5Click()
{
    previewReport(ExamReport::QuickRepPerfil);
}

void TAvaliadorArticular::BitBtn7Click()
{
    previewReport(ExamReport::QuickRepFlexao);
}

void TAvaliadorArticular::BitBtn8Click()
{
    if (!stampExam()) return;
    const ExamReportData data = reportData();
    reportprint::printDirect({prepareExamReport(ExamReport::QuickRepVentral, data),
                              prepareExamReport(ExamReport::QuickRepPerfil, data),
                              prepareExamReport(ExamReport::QuickRepFlexao, data)});
}

void TAvaliadorArticular::BitBtn9Click()
{
    PanelImprimir->hide();
}

void TAvaliadorArticular::Fisiodiagnostico1Click()
{
    previewReport(ExamReport::QuickRep2);
}

void TAvaliadorArticular::BtnAnaliseAngularClick()
{
    if (!stampExam()) return;
    const AngularReportData data = readAngularReportData(m_db, m_exam, InstallationSettings().webSite());
    if (data.views.isEmpty()) {
        showMessage(
            QStringLiteral("Nenhuma vista deste exame tem pontos marcados. Marque os pontos da "
                           "vista no modo \"Pontos\" do editor e visualize a Análise Angular de novo."));
        return;
    }
    PagePrinter pages;
    pages.setReport(prepareAngularReport(data));
    PreviewWindow preview(&pages, this);
    setHelpContext(&preview, kPrintingHelpTopic);
    ui().execModal(preview);
}

void TAvaliadorArticular::ExportarValores1Click()
{
    if (clientCode().isEmpty()) return;
    const QString name = stringOf(TbClientes, QStringLiteral("Nome"));
    const Interaction::FileChoice choice =
        ui().saveFile({QStringLiteral("Exportar Valores"),
                       QDir(existingFolder(m_importFolder)).filePath(name + QStringLiteral(".csv")),
                       {QStringLiteral("Planilha CSV (*.csv)")},
                       QStringLiteral("csv")});
    if (choice.path.isEmpty()) return;
    QString path = choice.path;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".csv");
    const ExamValuesTable table = readExamValues(m_db, clientCode());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(toCsv(table, CsvStyle::Brazilian)) < 0 ||
        !file.commit())
        throw AppError(
            QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QDir::toNativeSeparators(path)));
    showMessage(QStringLiteral("Valores de %1 exame(s) gravados em %2.")
                    .arg(table.rows.size())
                    .arg(QDir::toNativeSeparators(path)));
}

void TAvaliadorArticular::CompararExames1Click()
{
    if (clientCode().isEmpty()) return;
    const QList<ExamChoice> exams = clientExams(m_db, clientCode());
    if (exams.size() < 2) {
        showMessage(
            QStringLiteral("Para comparar são necessários dois exames deste cliente. Crie o novo exame "
                           "pelo menu \"Arquivo › Novo Exame\"."));
        return;
    }
    ExamReportData client;
    client.name = stringOf(TbClientes, QStringLiteral("Nome"));
    client.sex = stringOf(TbClientes, QStringLiteral("Sexo"));
    client.age = stringOf(TbClientes, QStringLiteral("Idade"));
    client.evaluator = installationEvaluatorName();
    client.webAddress = InstallationSettings().webSite();
    ExamComparisonWindow window(m_db, client, exams, this);
    ui().execModal(window);
}

void TAvaliadorArticular::editValues()
{
    if (Query3->isEditing()) return;
    if (!Query3->isEmpty()) {
        Query3->edit();
        return;
    }
    Query3->append();
    Query3->fieldByName(QStringLiteral("CodCliente")).setAsString(clientCode());
    Query3->fieldByName(QStringLiteral("Controle")).setAsString(m_exam);
}

bool TAvaliadorArticular::stampExam()
{
    // A record started without an exam would belong to no exam and never be found again.
    if (m_exam.isEmpty() || !Query3->isActive()) {
        showMessage(QStringLiteral("Não há exame aberto para imprimir. Crie um exame pelo menu "
                                   "\"Arquivo › Novo Exame\" e escolha-o na lista antes de imprimir."));
        return false;
    }
    // The panel goes on editing the record, with what its boxes hold saved with the stamp.
    editValues();
    DataSource3->updateRecord();
    exam::stampRecord(*Query3, installationEvaluatorName());
    return true;
}

ExamReportData TAvaliadorArticular::reportData() const
{
    return readExamReportData(m_db, m_exam, InstallationSettings().webSite());
}

void TAvaliadorArticular::previewReport(ExamReport report)
{
    if (!stampExam()) return;
    PagePrinter pages;
    pages.setReport(prepareExamReport(report, reportData()));
    PreviewWindow preview(&pages, this);
    setHelpContext(&preview, kPrintingHelpTopic);
    ui().execModal(preview);
}
