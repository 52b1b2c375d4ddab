/*
 * Lays out a photo view with tool buttons, a settings panel and a bar for marking anatomical
 * points, and turns what the user does into changes of the view's document. Handlers change the
 * view or the document; the document's signals then mark the host's record as edited, refresh the
 * scale box and move the point guide on. The host may be null, and then nothing is stored.
 * showRecord() shows a stored record, and activate() is for the moment the window becomes active.
 * m_guide holds the point being asked for, and m_lastPoints the confirmed points at the last look,
 * which is how an undo is noticed.
 */
#include "editor/ImageEditor.h"

#include "analysis/PhotoAnalysis.h"
#include "core/AppError.h"
#include "core/TextForm.h"
#include "editor/CalibrationDialog.h"
#include "editor/DetectionProposal.h"
#include "editor/EditorHost.h"
#include "editor/ResizeDialog.h"
#include "editor/UpDownEdit.h"
#include "exam/PostureGeometry.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/HelpContext.h"
#include "platform/controls/Interaction.h"
#include "platform/imageview/BackgroundWork.h"
#include "platform/imageview/PreviewDialog.h"
#include "platform/imageview/SelectionPixels.h"
#include "platform/imaging/Picture.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace {

// The help page of the adjustment dialogs and the clipboard.
constexpr int kAdjustmentsHelpTopic = 630;
// The help page of the "Pontos" mode.
constexpr int kPointsHelpTopic = 670;

// "Estilo da Linha" lists the brush styles in its own order; each entry maps by name.
const FillStyle kFillStyleOfEntry[] = {FillStyle::Solid,      FillStyle::Clear,   FillStyle::BDiagonal,
                                       FillStyle::FDiagonal,  FillStyle::Cross,   FillStyle::DiagCross,
                                       FillStyle::Horizontal, FillStyle::Vertical};

QGroupBox* groupBox(const QString& name, const QString& caption, QWidget* parent)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    return box;
}

} // namespace

// The order of building matters. applyPanelToDefaults() reads the widgets made by
// buildSidePanel(), and the signal connections further down need the scale box and the points bar
// to exist.
ImageEditor::ImageEditor(QWidget* parent) : QWidget(parent), m_view(new ImageView(this))
{
    m_view->setObjectName(QStringLiteral("ImageEnDBVect1"));
    m_view->setMinimumSize(200, 200);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel5"));
    buildToolPanel(panel);
    buildSidePanel();
    // New objects look like what the side panel shows from the start, not like the view's defaults.
    applyPanelToDefaults();

    // On a short screen (a 1366 x 768 laptop) the tool panel is taller than the room: it scrolls,
    // so "Colar" and "Ferramentas" stay within reach.
    auto* tools = new QScrollArea(this);
    tools->setObjectName(QStringLiteral("ScrollBoxTools"));
    tools->setFrameShape(QFrame::NoFrame);
    tools->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tools->setWidgetResizable(true);
    tools->setWidget(panel);
    // The horizontal scroll bar is off, so the width must hold the panel and the vertical bar
    // together, or the buttons would be cut at the edge when the bar appears.
    tools->setFixedWidth(panel->minimumSizeHint().width() + tools->verticalScrollBar()->sizeHint().width());

    auto* viewColumn = new QVBoxLayout;
    viewColumn->setContentsMargins(0, 0, 0, 0);
    viewColumn->setSpacing(0);
    viewColumn->addWidget(m_view, 1);
    viewColumn->addWidget(buildPointsBar());

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(viewColumn, 1);
    layout->addWidget(m_sidePanel);
    layout->addWidget(tools);

    connect(m_view, &ImageView::MeasureHint, this, &ImageEditor::ImageEnDBVect1MeasureHint);
    // A right click on a measuring object offers to take its value into a landmark box.
    // (The scroll area receives its viewport's context menu event; the position is the viewport's.)
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu is made anew for each right click. It is a child of the editor, so without the
        // unique_ptr the menus would pile up until the editor is destroyed. A null menu means
        // there is nothing to offer at that place.
        std::unique_ptr<QMenu> menu(measurementMenu(m_view->objectAt(at)));
        if (menu) menu->exec(m_view->viewport()->mapToGlobal(at));
    });
    // Any change of the objects must reach the record when it is posted.
    connectGuarded(document(), &VectorDocument::edited, this, [this] { editRecord(); });
    // CalibrarClick() gives its scale to the document and leaves the box alone; the box, the
    // host's field and the points follow from this signal.
    connectGuarded(document(), &VectorDocument::calibrated, this,
                   [this](double scale) { applyCalibratedScale(scale); });
    connectGuarded(m_view, &ImageView::pointClicked, this, [this](QPointF at) { placePoint(at); });
    connectGuarded(m_view, &ImageView::pointKeyPressed, this, [this](int key) { pointKey(key); });
    connect(m_view, &ImageView::modesChanged, this, &ImageEditor::updatePointsBar);
    // A photo arriving or going away changes whether points can be placed, so the button is judged
    // again.
    connect(document(), &VectorDocument::photoChanged, this, &ImageEditor::offerPoints);
    // The guide catches up first, and the host then hears of the new set.
    connectGuarded(document(), &VectorDocument::pointsEdited, this, [this] {
        followPoints();
        tellPoints();
    });
    // A scale typed by the user changes every length measured from the points.
    connectGuarded(m_scaleEdit, &QLineEdit::textEdited, this, [this](const QString&) {
        ComboBox2Change();
        if (!document()->pointLayer().isEmpty()) tellPoints();
    });

    m_deleteAction = new QAction(QStringLiteral("E&xcluir Objeto Selecionado"), this);
    m_deleteAction->setObjectName(QStringLiteral("ExcluirObjetoSelecionado1"));
    m_selectAllAction = new QAction(QStringLiteral("&Selecionar Todos Objetos"), this);
    m_selectAllAction->setObjectName(QStringLiteral("SelecionarTodosObjetos1"));
    connectGuarded(m_deleteAction, &QAction::triggered, this,
                   [this](bool) { ExcluirObjetoSelecionado1Click(); });
    connectGuarded(m_selectAllAction, &QAction::triggered, this,
                   [this](bool) { SelecionarTodosObjetos1Click(); });

    // These shortcuts work while the focus is in the editor or one of its children, so the other
    // parts of the host's window keep their own undo.
    auto* undo = new QShortcut(QKeySequence::Undo, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    auto* redo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), this, nullptr, nullptr,
                               Qt::WidgetWithChildrenShortcut);
    auto* redo2 = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this, nullptr, nullptr,
                                Qt::WidgetWithChildrenShortcut);
    connectGuarded(undo, &QShortcut::activated, this, [this] { document()->undo(); });
    connectGuarded(redo, &QShortcut::activated, this, [this] { document()->redo(); });
    connectGuarded(redo2, &QShortcut::activated, this, [this] { document()->redo(); });
}

// A tool carries either a mouse mode or a vector mode, and the other argument is zero: toolClick()
// and refreshToolLooks() test the mouse mode first and take the vector mode otherwise. The box
// must already have a layout, because the button is added to it here.
QToolButton* ImageEditor::addTool(QWidget* box, const QString& name, const QString& caption,
                                  TMouseInteractItem mouse, TVectorInteractItem vector)
{
    auto* b = new QToolButton(box);
    b->setObjectName(name);
    b->setText(caption);
    b->setCheckable(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->layout()->addWidget(b);
    m_tools.append({b, mouse, vector});
    connectGuarded(b, &QToolButton::clicked, this, [this, b](bool) { toolClick(b); });
    return b;
}

void ImageEditor::buildToolPanel(QWidget* panel)
{
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(4);
    auto* back = new QPushButton(QStringLiteral("Retornar"), panel);
    back->setObjectName(QStringLiteral("btRetornar"));
    connectGuarded(back, &QPushButton::clicked, this, [this](bool) { btRetornarClick(); });
    v->addWidget(back);

    const auto noMouse = TMouseInteractItem(0);
    const auto noVector = TVectorInteractItem(0);

    auto* zoom = groupBox(QStringLiteral("GroupBoxZoom"), QStringLiteral(" Zoom "), panel);
    auto* zl = new QVBoxLayout(zoom);
    auto* zoomRow = new QHBoxLayout;
    m_zoomBox = new QComboBox(zoom);
    m_zoomBox->setObjectName(QStringLiteral("ComboBox9"));
    m_zoomBox->setEditable(true);
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    m_zoomBox->addItems({"100", "200", "400", "600", "800", "1000", "1600", "2000"});
    m_zoomBox->setEditText(QStringLiteral("100"));
    zoomRow->addWidget(m_zoomBox, 1);
    zoomRow->addWidget(new QLabel(QStringLiteral("%"), zoom));
    zl->addLayout(zoomRow);
    addTool(zoom, QStringLiteral("SpeedButton8"), QStringLiteral("Arrastar"), miScroll, noVector);
    v->addWidget(zoom);
    // Connected after the list and the "100" are in place. The handler reads m_scaleEdit, which
    // buildSidePanel() creates later, so it must not run while this panel is being built.
    connectGuarded(m_zoomBox, &QComboBox::editTextChanged, this,
                   [this](const QString&) { ComboBox9Change(); });
    // The box shows the zoom the view has, also after the wheel or a fit changed it; what the user
    // typed ("Fit" included) stays as typed while it is being applied.
    connect(m_view, &ImageView::zoomChanged, this, [this](double zoom) {
        if (m_applyingZoom) return;
        // A zoom of 133.4 is shown as "133". The signals are blocked while the text is set,
        // because otherwise ComboBox9Change() would apply the rounded 133 to the view and put the
        // record into edit mode.
        const QString shown = QString::number(qRound(zoom));
        if (m_zoomBox->currentText() == shown) return;
        const QSignalBlocker quiet(m_zoomBox);
        m_zoomBox->setEditText(shown);
    });

    auto* select = groupBox(QStringLiteral("GroupBoxSelecionar"), QStringLiteral("Selecionar"), panel);
    // The layout installs itself on the group box, and addTool() needs it there.
    new QVBoxLayout(select);
    addTool(select, QStringLiteral("SpeedButton13"), QStringLiteral("Objeto"), noMouse, vmObjectSelect);
    addTool(select, QStringLiteral("SpeedButton7"), QStringLiteral("Retângulo"), miSelect, noVector);
    addTool(select, QStringLiteral("SpeedButton11"), QStringLiteral("Poligono"), miSelectPolygon, noVector);
    v->addWidget(select);

    auto* measures = groupBox(QStringLiteral("GroupBoxMedidas"), QStringLiteral("Medidas"), panel);
    new QVBoxLayout(measures);
    addTool(measures, QStringLiteral("SpeedButton2"), QStringLiteral("Área"), noMouse, vmArea);
    addTool(measures, QStringLiteral("SpeedButton3"), QStringLiteral("Perímetro"), noMouse, vmPerimeter);
    addTool(measures, QStringLiteral("SpeedButton15"), QStringLiteral("Distancia"), noMouse, vmDistance);
    addTool(measures, QStringLiteral("SpeedButton19"), QStringLiteral("Ângulo"), noMouse, vmAngle);
    // Calibrating is a single action and not a mode of the view, so the button is not checkable
    // and stays out of m_tools.
    auto* calibrate = new QToolButton(measures);
    calibrate->setObjectName(QStringLiteral("BtnCalibrar"));
    calibrate->setText(QStringLiteral("Calibrar"));
    calibrate->setToolTip(
        QStringLiteral("Desenhe uma Linha ou Regua sobre algo de tamanho conhecido na foto, "
                       "selecione-a e clique aqui para dar o comprimento real"));
    calibrate->setToolButtonStyle(Qt::ToolButtonTextOnly);
    calibrate->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    measures->layout()->addWidget(calibrate);
    connectGuarded(calibrate, &QToolButton::clicked, this, [this](bool) { CalibrarClick(); });
    m_pointsTool =
        addTool(measures, QStringLiteral("SpeedButtonPontos"), QStringLiteral("Pontos"), noMouse, vmPoints);
    m_pointsTool->setToolTip(
        QStringLiteral("Marcar os pontos anatômicos da vista e as linhas do chão e do prumo"));
    // Stays disabled until offerPoints() finds a photo and a protocol to mark points with.
    m_pointsTool->setEnabled(false);
    setHelpContext(m_pointsTool, kPointsHelpTopic);
    v->addWidget(measures);

    auto* insert = groupBox(QStringLiteral("GroupBoxInserir"), QStringLiteral("Inserir Objetos"), panel);
    new QVBoxLayout(insert);
    addTool(insert, QStringLiteral("SpeedButton5"), QStringLiteral("Linha"), noMouse, vmLine);
    addTool(insert, QStringLiteral("SpeedButton6"), QStringLiteral("Caixa"), noMouse, vmBox);
    addTool(insert, QStringLiteral("SpeedButton17"), QStringLiteral("Regua"), noMouse, vmRuler);
    m_ocultar = new QToolButton(insert);
    m_ocultar->setObjectName(QStringLiteral("SpeedButtonOcultar"));
    m_ocultar->setText(QStringLiteral("Ocultar Objetos"));
    m_ocultar->setCheckable(true);
    m_ocultar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    insert->layout()->addWidget(m_ocultar);
    connectGuarded(m_ocultar, &QToolButton::clicked, this, [this](bool) { SpeedButton16Click(); });
    auto* remove = new QToolButton(insert);
    remove->setObjectName(QStringLiteral("SpeedButtonExcluir"));
    remove->setText(QStringLiteral("Excluir Objetos"));
    remove->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    insert->layout()->addWidget(remove);
    connectGuarded(remove, &QToolButton::clicked, this, [this](bool) { ExcluirObjetoSelecionado1Click(); });
    v->addWidget(insert);

    auto* change = groupBox(QStringLiteral("GroupBoxEditar"), QStringLiteral("Editar Objetos"), panel);
    auto* cl = new QVBoxLayout(change);
    // The handler is a pointer to a member function, so one helper serves buttons with different
    // actions. Captions are read as UTF-8.
    const auto addButton = [&](const char* name, const char* caption, void (ImageEditor::*handler)()) {
        auto* b = new QPushButton(QString::fromUtf8(caption), change);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        cl->addWidget(b);
        connectGuarded(b, &QPushButton::clicked, this, [this, handler](bool) { (this->*handler)(); });
    };
    addButton("BtnAjusteCor", "Brilho/Cor", &ImageEditor::BtnAjusteCorClick);
    addButton("Button15", "Efeitos", &ImageEditor::Button15Click);
    addButton("BtnCopiar", "Copiar", &ImageEditor::BtnCopiarClick);
    addButton("BtnColar", "Colar", &ImageEditor::ColarClick);
    setHelpContext(change, kAdjustmentsHelpTopic);
    v->addWidget(change);

    m_ferramentas = new QToolButton(panel);
    m_ferramentas->setObjectName(QStringLiteral("SpeedButtonFerramentas"));
    m_ferramentas->setText(QStringLiteral("Ferramentas"));
    m_ferramentas->setCheckable(true);
    m_ferramentas->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont bold = m_ferramentas->font();
    bold.setBold(true);
    m_ferramentas->setFont(bold);
    connectGuarded(m_ferramentas, &QToolButton::clicked, this, [this](bool) { Button12Click(); });
    v->addWidget(m_ferramentas);
    v->addStretch(1);
}

// Values are put into the widgets before their signals are connected, so filling the panel does
// not run the handlers. The panel starts hidden, and Button12Click() shows it.
void ImageEditor::buildSidePanel()
{
    m_sidePanel = new QScrollArea(this);
    m_sidePanel->setObjectName(QStringLiteral("ScrollBox1"));
    m_sidePanel->setWidgetResizable(true);
    m_sidePanel->setFixedWidth(290);
    m_sidePanel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);

    // Mensuração
    auto* measuring = groupBox(QStringLiteral("GroupBox6"), QStringLiteral("Mensuração"), content);
    auto* mf = new QFormLayout(measuring);
    m_unitList = new QComboBox(measuring);
    m_unitList->setObjectName(QStringLiteral("ComboBox2"));
    // The position of an entry is used as the unit's code: the index goes straight to setMUnit(),
    // and ieuCENTIMETERS selects "Cm". Reordering or inserting entries would change the unit
    // chosen.
    m_unitList->addItems({"Pixels", "Polegadas", "Km", "Mt", "Cm", "mm", "Micron"});
    m_unitList->setCurrentIndex(ieuCENTIMETERS);
    m_view->setMUnit(ieuCENTIMETERS);
    mf->addRow(QStringLiteral("Unidade"), m_unitList);
    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(new QLabel(QStringLiteral("1:"), measuring));
    m_scaleEdit = new QLineEdit(QStringLiteral("1"), measuring);
    m_scaleEdit->setObjectName(QStringLiteral("Edit1"));
    scaleRow->addWidget(m_scaleEdit);
    mf->addRow(QStringLiteral("Escala"), scaleRow);
    // The 2 here and the 15 of the precision are also what ComboBox2Change() falls back to when
    // the text is not a whole number.
    m_digits = new UpDownEdit(QStringLiteral("Edit3"), QStringLiteral("UpDown1"), 1, 100, 2, measuring);
    mf->addRow(QStringLiteral("Digitos"), m_digits);
    m_precision = new UpDownEdit(QStringLiteral("Edit4"), QStringLiteral("UpDown3"), 1, 100, 15, measuring);
    mf->addRow(QStringLiteral("Precisão"), m_precision);
    v->addWidget(measuring);
    connectGuarded(m_unitList, &QComboBox::currentIndexChanged, this, [this](int) { ComboBox2Change(); });
    connectGuarded(m_scaleEdit, &QLineEdit::textChanged, this, [this](const QString&) { ComboBox2Change(); });
    connectGuarded(m_digits, &UpDownEdit::textChanged, this, [this](const QString&) { ComboBox2Change(); });
    connectGuarded(m_precision, &UpDownEdit::textChanged, this,
                   [this](const QString&) { ComboBox2Change(); });

    // Objetos
    auto* objects = groupBox(QStringLiteral("GroupBox5"), QStringLiteral(" Objetos"), content);
    auto* of = new QFormLayout(objects);
    m_lineColor = new QPushButton(objects);
    m_lineColor->setObjectName(QStringLiteral("Panel4"));
    setSwatch(m_lineColor, Qt::black);
    of->addRow(QStringLiteral("Cor da linha"), m_lineColor);
    m_fillColor = new QPushButton(objects);
    m_fillColor->setObjectName(QStringLiteral("Panel6"));
    setSwatch(m_fillColor, Qt::yellow);
    of->addRow(QStringLiteral("Cor da Tinta"), m_fillColor);
    m_lineStyle = new QComboBox(objects);
    m_lineStyle->setObjectName(QStringLiteral("ComboBox4"));
    // The index is cast to LineStyle in panelStyle(), so the entries must keep the order of that
    // enum.
    m_lineStyle->addItems({"________________", "___ ___ ___ ___ __", "- - - - - - - - - - - - - - - -",
                           "__ _ __ _ __ _ __ _", "_ _ ___ _ _ ___ _ _", "|nvisivel", "Borda"});
    // No entry is chosen at first. panelStyle() then leaves the line style of an object as it is,
    // and the same holds for the fill style and the two line ends.
    m_lineStyle->setCurrentIndex(-1);
    of->addRow(QStringLiteral("Tipo de Linha"), m_lineStyle);
    m_lineWidth = new UpDownEdit(QStringLiteral("Edit2"), QStringLiteral("UpDown2"), 1, 100, 1, objects);
    of->addRow(QStringLiteral("Espessura da Linha"), m_lineWidth);
    m_fillStyle = new QComboBox(objects);
    m_fillStyle->setObjectName(QStringLiteral("ComboBox3"));
    m_fillStyle->addItems(
        {"Solid", "Clear", "BDiagonal", "FDiagonal", "Cross", "DiagCross", "Horizontal", "Vertical"});
    m_fillStyle->setCurrentIndex(-1);
    of->addRow(QStringLiteral("Estilo da Linha"), m_fillStyle);
    // The box is checked before it is connected, and `clicked` is sent for the user's clicks but
    // not for setChecked().
    auto makeCheck = [&](const char* name, const char* caption) {
        auto* c = new QCheckBox(QString::fromUtf8(caption), objects);
        c->setObjectName(QString::fromLatin1(name));
        c->setChecked(true);
        of->addRow(c);
        connectGuarded(c, &QCheckBox::clicked, this, [this](bool) { ComboBox4Change(); });
        return c;
    };
    m_visible = makeCheck("CheckBox1", "Visivel");
    m_selectable = makeCheck("CheckBox4", "Selecionavel");
    m_movable = makeCheck("CheckBox2", "Movivel");
    m_sizeable = makeCheck("CheckBox3", "Ajustavel");
    auto* tabs = new QTabWidget(objects);
    auto* lineTab = new QWidget;
    auto* lf = new QFormLayout(lineTab);
    // Both lists of line ends share these entries, whose index is cast to LineEnd.
    const QStringList marks = {"Sem", "Para Dentro", "Para Fora"};
    m_startMark = new QComboBox(lineTab);
    m_startMark->setObjectName(QStringLiteral("ComboBox5"));
    m_startMark->addItems(marks);
    m_startMark->setCurrentIndex(-1);
    lf->addRow(QStringLiteral("Ponta"), m_startMark);
    m_endMark = new QComboBox(lineTab);
    m_endMark->setObjectName(QStringLiteral("ComboBox6"));
    m_endMark->addItems(marks);
    m_endMark->setCurrentIndex(-1);
    lf->addRow(QStringLiteral("Final"), m_endMark);
    tabs->addTab(lineTab, QStringLiteral("Linha"));
    of->addRow(tabs);
    v->addWidget(objects);
    v->addStretch(1);

    for (QComboBox* list : {m_lineStyle, m_startMark, m_endMark})
        connectGuarded(list, &QComboBox::currentIndexChanged, this, [this](int) { ComboBox4Change(); });
    // `activated` is also sent when the entry already shown is chosen again, so the same fill
    // style can be applied to another selection.
    connectGuarded(m_fillStyle, &QComboBox::activated, this, [this](int) { ComboBox4Change(); });
    connectGuarded(m_lineWidth, &UpDownEdit::textChanged, this,
                   [this](const QString&) { ComboBox4Change(); });
    connectGuarded(m_lineColor, &QPushButton::clicked, this, [this](bool) { Panel4Click(); });
    connectGuarded(m_fillColor, &QPushButton::clicked, this, [this](bool) { Panel6Click(); });

    m_sidePanel->setWidget(content);
    // Wide enough for its widest row with the vertical scroll bar shown, never narrower than 290.
    const int needed = content->minimumSizeHint().width() +
                       m_sidePanel->verticalScrollBar()->sizeHint().width() + 2 * m_sidePanel->frameWidth();
    // With a content of 280, a scroll bar of 16 and a frame of 1 the sum is 298 and wins; with a
    // content of 250 it is 268 and the width stays 290.
    m_sidePanel->setFixedWidth(std::max(290, needed));
    m_sidePanel->hide();
}

QList<QToolButton*> ImageEditor::toolButtons() const
{
    QList<QToolButton*> list;
    for (const Tool& t : m_tools)
        list << t.button;
    return list;
}

// ---------------------------------------------------------------- tools and modes

void ImageEditor::toolClick(QToolButton* sender)
{
    // The button has already been toggled when this runs. A button now checked adds its mode to
    // the view's modes. One just unchecked removes nothing: refreshToolLooks() checks it again
    // while the view still has the mode, so a mode is left by choosing another tool.
    const auto it =
        std::find_if(m_tools.cbegin(), m_tools.cend(), [&](const Tool& t) { return t.button == sender; });
    if (it == m_tools.cend()) return;
    if (sender->isChecked()) {
        if (it->mouse)
            m_view->setMouseInteract(m_view->mouseInteract() | it->mouse);
        else
            m_view->setVectorInteract(m_view->vectorInteract() | it->vector);
    }
    refreshToolLooks();
    // The marked area of pixels belongs to the selecting tools and goes away when none of them is
    // active. The cast makes the first operand a flag set, so the others can be joined to it.
    if (!(m_view->mouseInteract() & (TMouseInteract(miSelect) | miSelectPolygon | miSelectCircle)))
        m_view->removeSelection();
    // Tools with a mouse mode have a zero vector mode and end in the default branch. Area,
    // perimeter and distance do not touch the record here; an object drawn with them reaches it
    // through the document's `edited` signal.
    switch (it->vector) {
    case vmObjectSelect:
    case vmLine:
    case vmBox:
    case vmAngle:
        editRecord();
        break;
    case vmRuler:
        editRecord();
        m_view->setMUnit(m_unitList->currentIndex());
        break;
    case vmPoints:
        PontosClick();
        break;
    default:
        break;
    }
}

// The view's modes are the truth and the buttons only mirror them. setChecked() does not send
// `clicked`, so this cannot start toolClick() again.
void ImageEditor::refreshToolLooks()
{
    for (const Tool& t : m_tools) {
        const bool on =
            t.mouse ? bool(m_view->mouseInteract() & t.mouse) : bool(m_view->vectorInteract() & t.vector);
        t.button->setChecked(on);
    }
}

void ImageEditor::activate()
{
    // Coming back to the window (from a dialog, the progress of "Detectar", another program) does
    // not end the placing of points.
    if (!(m_view->vectorInteract() & vmPoints)) {
        // Replaces the vector modes instead of adding to them, so the user comes back to plain
        // selecting.
        m_view->setVectorInteract(TVectorInteract(vmObjectSelect));
        refreshToolLooks();
    }
    m_unitList->setCurrentIndex(ieuCENTIMETERS);
    // Setting the index runs ComboBox2Change() only when the index changes. This call covers the
    // case where the list already said centimetres.
    m_view->setMUnit(ieuCENTIMETERS);
}

// Goes before each write into the record, because the host stores changes only for a record in
// edit mode.
void ImageEditor::editRecord()
{
    if (m_host) m_host->editPhotoRecord();
}

// The strict reading of the scale: text that is no number raises an error. ComboBox2Change() is
// the lenient one and keeps the last scale, since it also runs while a number is half typed.
void ImageEditor::scaleFromEdit()
{
    double scale = 0;
    if (!parseNumber(m_scaleEdit->text(), &scale)) throw errors::invalidFloat(m_scaleEdit->text());
    m_view->setMeasureScale(scale);
}

// Setting the text the box already has sends no signal, so the handler is then called directly.
// guarded() is needed because this may be called from plain code, where no guarded connection
// would catch the handler's error.
void ImageEditor::setZoomText(const QString& text)
{
    guarded([&] {
        if (m_zoomBox->currentText() == text)
            ComboBox9Change();
        else
            m_zoomBox->setEditText(text);
    });
}

// A blob with a problem is still loaded as far as it was read, and the warning comes afterwards.
// The points follow last, because they are offered only when there is a photo.
void ImageEditor::showBlob(const QByteArray& blob)
{
    // The pixels are decoded at the size shown until the full photo is needed.
    const PhotoBlobRead read = decodePhotoBlob(blob, PhotoPixels::Deferred);
    document()->load(read);
    if (!read.problem.isEmpty()) ui().message(read.problem, Interaction::Icon::Warning);
    showPoints();
}

void ImageEditor::setScaleText(const QString& text)
{
    m_scaleEdit->setText(text);
    // setText() applies a readable scale through textChanged; this second reading raises the error
    // for text that is no number.
    scaleFromEdit();
}

void ImageEditor::setPrecisionText(const QString& text)
{
    m_precision->setText(text);
}

// Runs the same handlers as typing does, and the zoom handler puts the record into edit mode. A
// host that merely shows a record has to clear that state afterwards, as EditorHarness::openBlob()
// does.
void ImageEditor::showRecord(const QByteArray& blob, const QString& zoom, const QString& scale,
                             const QString& precision)
{
    showBlob(blob);
    // The handlers run as for typed changes; setting an unchanged text runs them too.
    setZoomText(zoom);
    // The zoom handler has just read the scale box with the text of the record shown before; from
    // here on the new scale counts.
    m_scaleEdit->setText(scale);
    m_precision->setText(precision);
    guarded([&] { ComboBox2Change(); });
}

// ---------------------------------------------------------------- measuring settings

void ImageEditor::ComboBox2Change()
{
    // Runs for each keystroke in the scale, digits and precision boxes, so text that cannot be
    // read raises no error. The view keeps its last scale, while digits fall back to 2 and
    // precision to 15: "3" gives 3 digits, an empty box gives 2.
    m_view->setMUnit(m_unitList->currentIndex());
    double scale = 0;
    if (parseNumber(m_scaleEdit->text(), &scale)) m_view->setMeasureScale(scale);
    bool ok = false;
    const int digits = m_digits->text().trimmed().toInt(&ok);
    m_view->setFloatDigits(ok ? digits : 2);
    const int precision = m_precision->text().trimmed().toInt(&ok);
    m_view->setFloatPrecision(ok ? precision : 15);
}

void ImageEditor::Button12Click()
{
    m_sidePanel->setVisible(!m_sidePanel->isVisible());
    // A click has already toggled the button, so its state is set again from the panel. The two
    // then agree even if the panel was shown or hidden in another way.
    m_ferramentas->setChecked(m_sidePanel->isVisible());
    editRecord();
    if (m_host) {
        // The host returns the text as its field holds it. Should "1,50" come back as "1,5", the
        // box takes over the stored form, so what is seen is what was saved.
        const QString stored = m_host->writeScaleField(m_scaleEdit->text());
        if (stored != m_scaleEdit->text()) m_scaleEdit->setText(stored);
    }
    scaleFromEdit();
}

void ImageEditor::ImageEnDBVect1MeasureHint(const QString&, double)
{
    // The hint shows the text as the view built it.
}

// ---------------------------------------------------------------- zoom

void ImageEditor::ComboBox9Change()
{
    // Keeps the zoomChanged handler from overwriting the text while it is applied, so "Fit" does
    // not turn into a number. The rollback restores the flag even when scaleFromEdit() throws at
    // the end.
    const QScopedValueRollback applying(m_applyingZoom, true);
    const QString text = m_zoomBox->currentText();
    if (text == QLatin1String("Fit")) {
        m_view->fit();
    } else {
        bool ok = false;
        // Only whole numbers are read: "150" gives 150, while "12.5" or an empty box gives 100.
        const int percent = text.toInt(&ok);
        m_view->setZoom(ok ? percent : 100);
    }
    editRecord();
    // The text is stored as typed, so a record saved with "Fit" is fitted again when it is shown
    // later.
    if (m_host) m_host->writeZoomField(text);
    scaleFromEdit();
}

// ---------------------------------------------------------------- objects

ObjectStyle ImageEditor::panelStyle(ObjectStyle s) const
{
    // The colours live in the "color" property that setSwatch() sets, not in the style sheet. The
    // style comes in by value, so whatever the panel leaves open keeps the value passed in.
    s.lineColor = m_lineColor->property("color").value<QColor>();
    s.fillColor = m_fillColor->property("color").value<QColor>();
    // A list with no entry chosen keeps the value the object has.
    if (m_fillStyle->currentIndex() >= 0) s.fillStyle = kFillStyleOfEntry[m_fillStyle->currentIndex()];
    if (m_lineStyle->currentIndex() >= 0) s.lineStyle = LineStyle(m_lineStyle->currentIndex());
    bool ok = false;
    const int width = m_lineWidth->text().trimmed().toInt(&ok);
    // Kept between 1 and 100: "0" becomes 1, "250" becomes 100, and text that is no number gives
    // 1.
    s.lineWidth = ok ? std::clamp(width, 1, 100) : 1;
    if (m_startMark->currentIndex() >= 0) s.startMark = LineEnd(m_startMark->currentIndex());
    if (m_endMark->currentIndex() >= 0) s.endMark = LineEnd(m_endMark->currentIndex());
    s.visible = m_visible->isChecked();
    s.selectable = m_selectable->isChecked();
    s.movable = m_movable->isChecked();
    s.sizeable = m_sizeable->isChecked();
    return s;
}

// Lets the next object drawn take the look set in the panel.
void ImageEditor::applyPanelToDefaults()
{
    document()->setDefaults(panelStyle(document()->defaults()));
}

void ImageEditor::ComboBox4Change()
{
    VectorDocument* doc = document();
    // A copy of the selection, because setSelected() in the loop shortens the document's own list.
    const QList<int> selected = doc->selection();
    applyPanelToDefaults();
    // The calls to beginChange() and endChange() make the whole loop one change of the document,
    // however many objects are selected.
    doc->beginChange();
    for (int i : selected) {
        const ObjectStyle s = panelStyle(doc->object(i).style);
        doc->setStyle(i, s);
        // An object that can no longer be selected must not stay selected, or the next change in
        // the panel would still reach it.
        if (!s.selectable) doc->setSelected(i, false);
    }
    doc->endChange();
    m_view->viewport()->update();
}

// The property holds the colour for panelStyle() and for the colour dialog; the style sheet only
// paints it. Both are set here so that they cannot differ.
void ImageEditor::setSwatch(QPushButton* swatch, const QColor& color)
{
    swatch->setProperty("color", color);
    swatch->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid gray; min-height: 18px;").arg(color.name()));
}

void ImageEditor::Panel4Click()
{
    // A cancelled dialog gives no colour, and the swatch then keeps the one it has.
    if (const auto c = ui().chooseColor(m_lineColor->property("color").value<QColor>()))
        setSwatch(m_lineColor, c->toRgb());
    ComboBox4Change();
}

void ImageEditor::Panel6Click()
{
    if (const auto c = ui().chooseColor(m_fillColor->property("color").value<QColor>()))
        setSwatch(m_fillColor, c->toRgb());
    ComboBox4Change();
}

void ImageEditor::SpeedButton16Click()
{
    // The button is checkable and has already been toggled, so its state is the wish of the user.
    document()->setObjectsHidden(m_ocultar->isChecked());
}

void ImageEditor::ExcluirObjetoSelecionado1Click()
{
    VectorDocument* doc = document();
    doc->beginChange();
    // The selection is read again on each round because removing an object shifts the indexes
    // behind it: with 1 and 3 selected, the second object is at 2 once the first is gone. The loop
    // ends because a removed object also leaves the selection.
    while (!doc->selection().isEmpty())
        doc->removeObject(doc->selection().first());
    doc->endChange();
}

void ImageEditor::SelecionarTodosObjetos1Click()
{
    document()->selectAll();
}

// Returns null when there is no host, no object at that index, no value to measure or no box to
// receive it. Otherwise the caller must delete the menu.
QMenu* ImageEditor::measurementMenu(int objectIndex)
{
    if (!m_host || objectIndex < 0 || objectIndex >= document()->count()) return nullptr;
    const VectorObject& object = document()->object(objectIndex);
    const std::optional<double> value = m_view->objectValue(object);
    if (!value) return nullptr;
    EditorHost::Measurement measurement;
    measurement.value = *value;
    measurement.angle = object.kind == ObjectKind::Angle;
    // A ruler carries its own unit; other measuring objects are read in the unit the view is set
    // to.
    measurement.unit =
        measure::unitFromInt(object.kind == ObjectKind::Ruler ? object.rulerUnit : m_view->MUnit());
    measurement.decimals = m_view->FloatDigits();
    const QList<EditorHost::LandmarkBox> boxes = m_host->landmarkBoxes(measurement);
    if (boxes.isEmpty()) return nullptr;
    QString shown = m_view->objectLabel(object);
    // An object without a label still needs a text for the heading, so its value is formatted with
    // the digits and precision of the view.
    if (shown.isEmpty()) shown = measure::valueText(*value, m_view->FloatDigits(), m_view->FloatPrecision());
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("MenuMedida"));
    // One heading for each value written: boxes in metres and boxes in centimetres receive the same
    // measurement differently. A box that cannot receive it says why when chosen.
    QString section;
    for (const EditorHost::LandmarkBox& box : boxes) {
        const QString heading = QStringLiteral("Levar %1 para").arg(box.value ? box.valueText : shown);
        // A new section starts when the heading differs from the one before. Boxes giving "1,458
        // m", "1,458 m" and "145,8 cm" make two sections; this relies on boxes with the same value
        // text standing next to each other.
        if (heading != section) menu->addSection(section = heading);
        QAction* action = menu->addAction(box.label);
        const QString column = box.column;
        if (box.value) {
            // The handlers outlive this loop and the list of boxes, so column, value and refusal
            // are captured as copies.
            const double taken = *box.value;
            connectGuarded(action, &QAction::triggered, this,
                           [this, column, taken](bool) { m_host->takeMeasurement(column, taken); });
        } else {
            const QString refusal = box.refusal;
            connectGuarded(action, &QAction::triggered, this,
                           [refusal](bool) { ui().message(refusal, Interaction::Icon::Warning); });
        }
    }
    return menu;
}

// ---------------------------------------------------------------- anatomical points

QWidget* ImageEditor::buildPointsBar()
{
    m_pointsBar = new QWidget(this);
    m_pointsBar->setObjectName(QStringLiteral("PanelPontos"));
    m_pointsBar->setToolTip(
        QStringLiteral("Clique: marca o ponto pedido · Espaço ou Pular: pula o ponto · Backspace ou Voltar: "
                       "volta um ponto · Esc: para · Arraste na horizontal: linha do chão · Arraste na "
                       "vertical: prumo · Arraste um ponto ou uma linha para corrigi-los"));
    m_pointPrompt = new QLabel(m_pointsBar);
    m_pointPrompt->setObjectName(QStringLiteral("LabelPonto"));
    QFont bold = m_pointPrompt->font();
    bold.setBold(true);
    m_pointPrompt->setFont(bold);
    m_pointHint = new QLabel(m_pointsBar);
    m_pointHint->setObjectName(QStringLiteral("LabelDicaPonto"));
    m_pointHint->setStyleSheet(QStringLiteral("color: #505050;"));
    // Long hints must not widen the editor on a small screen.
    m_pointHint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_missingReferences = new QLabel(m_pointsBar);
    m_missingReferences->setObjectName(QStringLiteral("LabelReferencias"));
    m_missingReferences->setStyleSheet(QStringLiteral("color: #a04000;"));
    // The request and the buttons on the first line; what is missing and what the last detection
    // found on the second. A long request is cut rather than widen the editor on a small screen.
    m_pointPrompt->setMinimumWidth(1);
    auto* rows = new QVBoxLayout(m_pointsBar);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    rows->addLayout(row);
    m_detectionNote = new QLabel(m_pointsBar);
    m_detectionNote->setObjectName(QStringLiteral("LabelDeteccao"));
    m_detectionNote->setStyleSheet(QStringLiteral("color: #006070;"));
    m_detectionNote->setWordWrap(true);
    m_detectionNote->hide();
    auto* notes = new QHBoxLayout;
    notes->setSpacing(12);
    notes->addWidget(m_missingReferences);
    notes->addWidget(m_detectionNote, 1);
    rows->addLayout(notes);
    row->addWidget(m_pointPrompt);
    row->addWidget(m_pointHint, 1);
    // The object names given below are looked up again by updatePointsBar() to enable the buttons.
    // A renamed button has to be renamed there too, because the result of the lookup is used
    // without a test.
    const auto addButton = [&](const char* name, const char* caption, const char* tip,
                               void (ImageEditor::*handler)()) {
        // Tool buttons take no focus: the keys keep going to the photo.
        auto* b = new QToolButton(m_pointsBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(caption));
        b->setToolTip(QString::fromUtf8(tip));
        row->addWidget(b);
        connectGuarded(b, &QToolButton::clicked, this, [this, handler](bool) { (this->*handler)(); });
    };
    addButton(
        "BtnDetectarPontos", "Detectar",
        "Procura na foto o chão, o prumo, a escala pelo quadriculado e os marcadores, e propõe os pontos",
        &ImageEditor::detectPoints);
    addButton("BtnAjustesDeteccao", "Ajustes...", "Cor dos marcadores e tamanho do quadriculado da parede",
              &ImageEditor::detectionSettingsClick);
    addButton("BtnAceitarPonto", "Aceitar", "Aceita o ponto proposto onde está e pede o próximo (Enter)",
              &ImageEditor::acceptPoint);
    addButton("BtnVoltarPonto", "Voltar", "Volta ao ponto anterior e o apaga (Backspace)",
              &ImageEditor::backPoint);
    addButton("BtnPularPonto", "Pular", "Deixa este ponto sem marcar e pede o próximo (Espaço)",
              &ImageEditor::skipPoint);
    setHelpContext(m_pointsBar, kPointsHelpTopic);
    // Hidden until the view is in the points mode; updatePointsBar() decides that.
    m_pointsBar->hide();
    return m_pointsBar;
}

// Loads the points of the present photo from the host and starts the guide anew. Without a host or
// a protocol the layer, the names and the order are empty, which also clears what the former photo
// left behind.
void ImageEditor::showPoints()
{
    m_protocol = m_host ? m_host->pointsProtocol() : nullptr;
    PointLayer layer;
    QStringList order;
    QHash<QString, QString> names;
    if (m_protocol) {
        const exam::PostureInput stored = m_host->storedPoints();
        layer.points = stored.points;
        layer.floor = stored.references.floor;
        layer.plumb = stored.references.plumb;
        layer.doubtful = stored.doubtful;
        for (const exam::Landmark& l : m_protocol->landmarks) {
            order << l.id;
            names.insert(l.id, l.name);
        }
    }
    document()->setPointLayer(layer);
    m_view->setPointNames(names);
    m_pointNames = names;
    m_detectionNote->clear();
    // Without this the next edit would be compared with the points of the former photo, and those
    // missing here would look as if they had just been undone.
    m_lastPoints = layer.confirmed();
    m_guide = PointGuide(order);
    offerPoints();
    // The points mode outlasts a change of photo, so the user can mark one after another. It ends
    // when the new photo has no protocol, and the view then goes back to selecting objects.
    if (m_view->vectorInteract() & vmPoints) {
        if (m_protocol) {
            m_guide.start(layer.confirmed());
        } else {
            m_view->setVectorInteract(TVectorInteract(vmObjectSelect));
            refreshToolLooks();
        }
    }
    updatePointsBar();
}

void ImageEditor::offerPoints()
{
    // A record without a photograph has nothing to place points on.
    const bool offered = m_protocol != nullptr && !document()->photoSize().isEmpty();
    m_pointsTool->setEnabled(offered);
    // Tells whoever holds the editor, so other controls for the points can follow the button.
    Q_EMIT pointsOffered(offered);
}

void ImageEditor::PontosClick()
{
    if (!m_protocol) return;
    // After a click on the tool the mode is already set by toolClick(), so this branch serves a
    // direct call of this method.
    if (!(m_view->vectorInteract() & vmPoints)) {
        m_view->setVectorInteract(TVectorInteract(vmPoints));
        refreshToolLooks();
        m_view->removeSelection();
    }
    // Only confirmed points count as done, so a doubtful proposal is asked for again. Clicking
    // "Pontos" once more restarts the guide and brings back the points that were skipped.
    m_guide.start(document()->pointLayer().confirmed());
    // The keys of the points mode are received by the photo view, so it needs the focus.
    m_view->setFocus();
    updatePointsBar();
}

void ImageEditor::detectPoints()
{
    if (!m_protocol) return;
    // A QImage shares its pixels, so this copy is cheap and keeps them alive while the analysis
    // reads them on another thread.
    const QImage photo = document()->photo().image;
    if (photo.isNull()) return;
    if (!(m_view->vectorInteract() & vmPoints)) {
        m_view->setVectorInteract(TVectorInteract(vmPoints));
        refreshToolLooks();
        m_view->removeSelection();
    }
    analysis::DetectionSettings settings =
        m_host ? m_host->detectionSettings() : analysis::DetectionSettings{};
    // A calibrated photo's scale bounds the markers' size. The resolution alone (often a camera's
    // 72 dpi) says nothing of the body's plane, so an uncalibrated photo gives none.
    if (document()->measureScale() != 1.0 && settings.gridCm <= 0)
        settings.pxPerCm = postureInput().references.pxPerCm;
    // A copy, because m_protocol can be set anew by showPoints() while the work is still running.
    const exam::ViewProtocol protocol = *m_protocol;
    // Tells three endings apart: a result, a failure text, or neither, which means the user
    // cancelled.
    struct Outcome
    {
        std::optional<analysis::PhotoAnalysis> found;
        QString failure; // what stopped the work on its thread (memory, an image the library refused)
    };
    const Outcome outcome =
        runCancellable(this, QStringLiteral("Procurando o chão, o prumo e os marcadores na foto..."),
                       [&photo, &protocol, &settings](const analysis::Progress& progress) -> Outcome {
                           try {
                               return {analysis::analysePhotograph(photo, protocol, settings, progress), {}};
                           } catch (const std::exception& e) {
                               return {std::nullopt, QString::fromLocal8Bit(e.what())};
                           }
                       });
    if (!outcome.failure.isEmpty())
        throw AppError(QStringLiteral("A detecção não pôde ser feita nesta foto: %1").arg(outcome.failure));
    const std::optional<analysis::PhotoAnalysis>& found = outcome.found;
    if (!found) {
        m_detectionNote->setText(QStringLiteral("Detecção cancelada: nada foi mudado."));
        m_detectionNote->show();
        return;
    }
    // Both states are kept, because the summary names the references that really changed.
    const PointLayer before = document()->pointLayer();
    const PointLayer after = withDetection(before, *found);
    std::optional<double> scale;
    if (found->scaleFromGrid && found->pxPerCm > 0) {
        // The grid says how many pixels make one centimetre, so the scale is that of a line of
        // this length calibrated as 1 cm. With 24 pixels per cm it is a horizontal line from 0 to
        // 24 with the real length 1.0.
        scale = measure::calibratedScale(QPointF(0, 0), QPointF(found->pxPerCm, 0), 1.0, ieuCENTIMETERS,
                                         document()->dpiX(), document()->dpiY());
        editRecord();
        m_unitList->setCurrentIndex(ieuCENTIMETERS);
    }
    // Points and scale are handed over in one call, so the document can treat a detection as a
    // whole.
    document()->proposePoints(after, scale);
    m_detectionNote->setText(detectionSummary(before, after, *found, m_pointNames));
    m_detectionNote->show();
    // Ask for what is still to be done, from the first such point.
    m_guide.start(document()->pointLayer().confirmed());
    m_view->setFocus();
    updatePointsBar();
}

// Placing a doubtful point exactly where it is confirms it. Nothing happens when no point is asked
// for or the one asked for is not doubtful. The guide moves on in followPoints(), as after a
// click.
void ImageEditor::acceptPoint()
{
    const QString id = m_guide.current();
    const PointLayer& layer = document()->pointLayer();
    if (id.isEmpty() || !layer.doubtful.contains(id)) return;
    document()->placePoint(id, layer.points.value(id));
}

void ImageEditor::detectionSettingsClick()
{
    if (m_host) m_host->editDetectionSettings();
}

// Empty when the note is not visible, which includes the time when the whole points bar is hidden.
QString ImageEditor::detectionNote() const
{
    return m_detectionNote->isVisible() ? m_detectionNote->text() : QString();
}

// A click counts only while a point is being asked for; after the end of the list or after Esc it
// places nothing. Moving to the next point is left to followPoints(), so a click and a redo take
// the same way.
void ImageEditor::placePoint(QPointF imagePoint)
{
    const QString id = m_guide.current();
    if (id.isEmpty()) return;
    document()->placePoint(id, imagePoint);
}

void ImageEditor::pointKey(int key)
{
    if (key == Qt::Key_Backspace)
        backPoint();
    else if (key == Qt::Key_Space)
        skipPoint();
    else if (key == Qt::Key_Escape)
        stopPoints();
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        acceptPoint();
}

void ImageEditor::backPoint()
{
    // The guide steps back before the point is removed. followPoints() then finds this same point
    // missing and stays on it.
    const QString id = m_guide.back();
    if (id.isEmpty()) return;
    // The point asked for again is cleared, so the next click places it afresh.
    document()->removePoint(id);
    // A point that was skipped has no place to remove, so the bar is brought up to date here and
    // does not depend on a change of the document.
    updatePointsBar();
}

void ImageEditor::skipPoint()
{
    if (m_guide.current().isEmpty()) return;
    // The next point is looked for among those not yet confirmed, and the skipped one stays
    // unmarked.
    m_guide.next(document()->pointLayer().confirmed());
    updatePointsBar();
}

// Stops the asking but keeps the points mode, so points and lines can still be dragged.
void ImageEditor::stopPoints()
{
    m_guide.stop();
    updatePointsBar();
}

// Keeps the guide in step with each edit of the points, whether it came from a click, a drag, an
// undo or a redo, by comparing the confirmed points with those of the last call.
void ImageEditor::followPoints()
{
    const PointGuide::Placed now = document()->pointLayer().confirmed();
    // Undoing a placement asks for that point again; placing it (or redoing it) moves on.
    for (const QString& id : m_guide.order())
        if (m_lastPoints.contains(id) && !now.contains(id)) {
            m_guide.goTo(id);
            break;
        }
    const QString current = m_guide.current();
    // Moves on only when the point being asked for is now confirmed. Dragging another point leaves
    // the request as it is.
    if (!current.isEmpty() && now.contains(current)) m_guide.next(now);
    // Set after the comparison, so the next edit is measured against this state.
    m_lastPoints = now;
    updatePointsBar();
}

exam::PostureInput ImageEditor::postureInput() const
{
    exam::PostureInput input;
    const PointLayer& layer = document()->pointLayer();
    input.points = layer.points;
    input.doubtful = layer.doubtful;
    input.references.floor = layer.floor;
    input.references.plumb = layer.plumb;
    // The scale the rulers use: the photo's resolution and "Escala" (set by "Calibrar").
    const measure::PixelSize cm = m_view->pixelSize(ieuCENTIMETERS);
    // pixelSize() gives centimetres per pixel for each direction, so the inverses are averaged:
    // 0.05 and 0.04 are 20 and 25 pixels per cm, which gives 22.5.
    const double pxPerCm = (1.0 / cm.sx + 1.0 / cm.sy) / 2.0;
    // A pixel size of zero makes the quotient infinite. Zero is then passed on, meaning that there
    // is no usable scale.
    input.references.pxPerCm = std::isfinite(pxPerCm) && pxPerCm > 0 ? pxPerCm : 0.0;
    return input;
}

// Sends the full set and not the difference. Without a protocol no points are shown, so there is
// nothing to report.
void ImageEditor::tellPoints()
{
    if (m_host && m_protocol) m_host->pointsChanged(postureInput());
}

// Builds the bar from the guide, the point layer and the view's mode without changing them, so it
// may be called at any time after one of them changed.
void ImageEditor::updatePointsBar()
{
    const bool on = m_view->vectorInteract() & vmPoints;
    m_pointsBar->setVisible(on);
    // F1 on the photo explains the mode it is in.
    setHelpContext(m_view, on ? kPointsHelpTopic : 0);
    // The texts and buttons can stay out of date while the bar is hidden, because entering the
    // mode calls this again.
    if (!on) return;
    const PointLayer& layer = document()->pointLayer();
    QString prompt, hint, tip;
    // Three cases: a point is asked for, the list has come to its end, or the asking was stopped.
    if (const QString id = m_guide.current(); !id.isEmpty()) {
        // Without a landmark for the identifier, the identifier itself stands in for the name and
        // the hint stays empty.
        const exam::Landmark* landmark = m_protocol ? m_protocol->landmark(id) : nullptr;
        const QString name = landmark ? landmark->name : id;
        prompt = clickPrompt(name);
        if (layer.doubtful.contains(id)) prompt += QStringLiteral(" (Enter aceita o proposto)");
        tip = landmark ? landmark->hint : QString();
        // The hint repeats the name before saying where the point is.
        const QString lead = name + QStringLiteral(": ");
        // For the name "Glabela" a hint "Glabela: entre os olhos" is shown as "entre os olhos",
        // while the tool tip keeps the whole text. A hint without that beginning is shown
        // unchanged.
        hint = tip.startsWith(lead) ? tip.mid(lead.size()) : tip;
    } else if (m_guide.atEnd()) {
        qsizetype missing = 0;
        for (const QString& id : m_guide.order())
            if (!layer.points.contains(id) || layer.doubtful.contains(id)) ++missing;
        if (missing == 0)
            prompt = QStringLiteral("Todos os pontos da vista estão marcados.");
        else if (missing == 1)
            prompt = QStringLiteral("Fim da lista: falta 1 ponto. Clique em Pontos para marcá-lo.");
        else
            prompt = QStringLiteral("Fim da lista: faltam %1 pontos. Clique em Pontos para marcá-los.")
                         .arg(missing);
    } else {
        prompt = QStringLiteral(
            "Marcação parada. Arraste um ponto para corrigi-lo ou clique em Pontos para continuar.");
    }
    m_pointPrompt->setText(prompt);
    m_pointPrompt->setToolTip(tip);
    m_pointHint->setText(hint);
    m_pointHint->setToolTip(tip);
    QStringList references;
    if (!layer.floor) references << QStringLiteral("chão (arraste na horizontal)");
    if (!layer.plumb) references << QStringLiteral("prumo (arraste na vertical)");
    m_missingReferences->setText(
        references.isEmpty() ? QString() : QStringLiteral("Falta: ") + references.join(QStringLiteral(", ")));
    m_missingReferences->setVisible(!references.isEmpty());
    m_pointsBar->findChild<QToolButton*>(QStringLiteral("BtnPularPonto"))
        ->setEnabled(!m_guide.current().isEmpty());
    m_pointsBar->findChild<QToolButton*>(QStringLiteral("BtnVoltarPonto"))->setEnabled(m_guide.canGoBack());
    // The same condition as in acceptPoint(), so the button is enabled exactly when pressing it
    // has an effect.
    m_pointsBar->findChild<QToolButton*>(QStringLiteral("BtnAceitarPonto"))
        ->setEnabled(layer.doubtful.contains(m_guide.current()));
}

// ---------------------------------------------------------------- the photo's pixels

void ImageEditor::CalibrarClick()
{
    // Takes the first line or ruler in the selection and passes over other objects; -1 means that
    // none was found.
    int line = -1;
    for (int i : document()->selection()) {
        const ObjectKind kind = document()->object(i).kind;
        if (kind == ObjectKind::Line || kind == ObjectKind::Ruler) {
            line = i;
            break;
        }
    }
    if (line < 0) {
        showMessage(
            QStringLiteral("Para calibrar, desenhe uma Linha ou Regua sobre algo de tamanho conhecido na "
                           "foto (a grade da parede, uma régua), selecione-a com Objeto e clique em "
                           "Calibrar."));
        return;
    }
    const VectorObject& o = document()->object(line);
    CalibrationDialog dialog(this);
    if (ui().execModal(dialog) != QDialog::Accepted) return;
    double length = 0;
    // Written as a negated comparison so that a NaN is refused along with zero and negative
    // numbers.
    if (!parseNumber(dialog.lengthText(), &length) || !(length > 0)) {
        showMessage(QStringLiteral(
            "Digite o comprimento real da linha, um número maior que zero (por exemplo, 10)."));
        return;
    }
    const double scale = measure::calibratedScale(o.points[0], o.points[1], length, dialog.unit(),
                                                  document()->dpiX(), document()->dpiY());
    // A line whose ends coincide has no length to compare with, and no positive scale comes out of
    // it.
    if (!(scale > 0)) {
        showMessage(
            QStringLiteral("A linha selecionada não tem comprimento. Desenhe-a de novo sobre a medida "
                           "conhecida."));
        return;
    }
    editRecord();
    // The unit is set before calibrate(), so the list already shows the unit of the length entered
    // when the new scale is applied.
    m_unitList->setCurrentIndex(dialog.unit());
    document()->calibrate(scale);
}

// Runs when the document announces a scale. Setting the text applies it to the view through
// textChanged, and the host's own form of the text replaces it if the two differ.
void ImageEditor::applyCalibratedScale(double scale)
{
    editRecord();
    const QString text = numberText(scale);
    m_scaleEdit->setText(text);
    if (m_host) {
        const QString stored = m_host->writeScaleField(text);
        if (stored != text) m_scaleEdit->setText(stored);
    }
    // setText() sends no textEdited, so the connection that reports the points after typing does
    // not run, and the report is made here.
    if (!document()->pointLayer().isEmpty()) tellPoints();
}

void ImageEditor::RedimencionarImagem1Click()
{
    editRecord();
    const Photo& photo = document()->photo();
    const std::optional<ResampleChoice> choice = askResample(photo.image.size(), this);
    // No choice means the dialog was cancelled. The same size would only resample the photo
    // without changing its measure, so it is left alone.
    if (!choice || choice->size == photo.image.size()) return;
    QImage image = resampleTo(photo.image, *choice, this);
    // A null image means that no resampled picture came back, and the photo then stays as it was.
    if (image.isNull()) return;
    // The copy carries over the other fields of the photo, such as its JPEG quality; only the
    // pixels are replaced.
    Photo resampled = photo;
    resampled.image = std::move(image);
    document()->setPhoto(std::move(resampled));
}

// Serves both adjustment buttons, which differ only in the pages the dialog shows. The current
// selection goes along, so the dialog can limit the adjustment to it.
void ImageEditor::adjust(bool effects)
{
    editRecord();
    PreviewDialog dialog(effects ? PreviewDialog::Pages::Effects : PreviewDialog::Pages::Color,
                         document()->photo().image, m_view->selection(), this);
    setHelpContext(&dialog, kAdjustmentsHelpTopic);
    if (ui().execModal(dialog) != QDialog::Accepted || dialog.adjustedPhoto().isNull()) return;
    Photo adjusted = document()->photo();
    adjusted.image = dialog.adjustedPhoto();
    // The dialog lets go of its image, so the photo does not go on sharing pixels with it. A
    // shared QImage would be copied in full at the first write.
    dialog.clearAdjustedPhoto();
    document()->setPhoto(std::move(adjusted));
}

void ImageEditor::BtnAjusteCorClick()
{
    adjust(false);
}

void ImageEditor::Button15Click()
{
    adjust(true);
}

void ImageEditor::BtnCopiarClick()
{
    const QImage& image = document()->photo().image;
    if (image.isNull()) return;
    // Without a selection the whole photo is copied.
    const QImage copy = m_view->selection().isEmpty() ? image : copySelection(image, m_view->selection());
    if (!copy.isNull()) QGuiApplication::clipboard()->setImage(copy);
}

void ImageEditor::ColarClick()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // A clipboard holding no image, for example plain text, is passed over without a message.
    if (!data || !data->hasImage()) return;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull()) return;
    // The size is checked before the photo is replaced, so a picture that is too large leaves the
    // present one untouched.
    if (!imaging::sizeAllowed(image.width(), image.height(), imaging::kMaxPicturePixels)) {
        ui().message(QStringLiteral("A imagem da área de transferência não foi colada: %1 × %2 pixels é "
                                    "mais do que o programa aceita.")
                         .arg(image.width())
                         .arg(image.height()),
                     Interaction::Icon::Warning);
        return;
    }
    Photo pasted = photoFromImage(image);
    // The pasted photo takes over the JPEG quality of the one it replaces, so storing the record
    // goes on with the same setting.
    pasted.jpegQuality = document()->photo().jpegQuality;
    document()->setPhoto(std::move(pasted));
}

void ImageEditor::btRetornarClick()
{
    if (m_host) m_host->closeEditorWindow();
    // Lets the events caused by the closing be handled before the click handler returns.
    QCoreApplication::processEvents();
}
