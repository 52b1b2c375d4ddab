// The evaluation panel (PanelAvaliacao): landmark values, evaluation photographs and reports of each view.
#include "workspace/PanelAvaliacao.h"

#include "data/DataStore.h"
#include "data/InstallationSettings.h"
#include "data/Tables.h"
#include "editor/ImageEditor.h"
#include "exam/BoxUnits.h"
#include "exam/ExamSession.h"
#include "exam/LandmarkCatalogue.h"
#include "exam/LandmarkProtocol.h"
#include "platform/controls/DBEdit.h"
#include "platform/controls/DBMemo.h"
#include "platform/controls/DataSource.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/HelpContext.h"
#include "platform/controls/Interaction.h"
#include "platform/controls/WidgetsOnFirstShow.h"
#include "platform/dataset/Query.h"
#include "platform/imageview/DBImage.h"
#include "platform/imageview/ImageView.h"
#include "rules/Rules.h"
#include "workspace/EvaluationPhotoView.h"
#include "workspace/ExamPostures.h"
#include "workspace/FrmAvaliadorArticular.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// What belongs to each view, in the order of viewNames().
struct ViewParts
{
    const char* tab;
    const char* ruleButton;
    const char* thumbnail;
    const char* memo;
};
const ViewParts kViews[] = {
    {"Perfil Direito", "BtnAvaliarPerfil_D", "ImageEnDBViewPerfil_D", "Observ_Perfil"},
    {"Perfil Esquerdo", "BtnAvaliarPerfil_E", "ImageEnDBViewPerfil_E", "Observ_Perfil_E"},
    {"Ventral", "BtnVentral", "ImageEnDBViewVentral", "Observ_Ventral"},
    {"Posterior", "BtnPosterior", "ImageEnDBViewPosterior", "Observ_Posterior"},
    {"Flexão A. Ventral", "BtnAvaliarF_ventral", "ImageEnDBViewF_Ventral", "Observ_Flex_Ventral"},
    {"Flexão A. Perfil", "BtnAvaliarF_Perfil", "ImageEnDBViewF_Perfil", "Observ_Flex_Perfil"},
};
// The order of the tabs: ventral and posterior first, as the tabs were laid out.
const int kTabOrder[] = {2, 3, 0, 1, 4, 5};

// The right profile's observations fit the printout's box: four lines of 57 characters, 500 in all.
const MemoLimits kProfileObservationLimits{4, 57, 500};

// The help page of the panel.
constexpr int kPanelHelpTopic = 650;

QLabel* label(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Beside a box whose value is what the photograph's points give; hidden otherwise, keeping its place so
// the boxes do not move.
QLabel* pointMarker(const QString& column, QWidget* parent)
{
    QLabel* marker = label(QStringLiteral("Pontos"), parent);
    marker->setObjectName(QStringLiteral("Pontos_") + column);
    QFont small = marker->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    marker->setFont(small);
    marker->setStyleSheet(
        QStringLiteral("color: white; background: #2e7d32; border-radius: 3px; padding: 0 2px;"));
    QSizePolicy policy = marker->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    marker->setSizePolicy(policy);
    marker->hide();
    return marker;
}

// "Calculado pelos pontos: Acrômio direito, Acrômio esquerdo"
QString pointsToolTip(const exam::ViewProtocol& protocol, const QStringList& ids)
{
    QStringList names;
    for (const QString& id : ids) {
        const exam::Landmark* point = protocol.landmark(id);
        names << (point ? point->name : id);
    }
    return QStringLiteral("Calculado pelos pontos: ") + names.join(QStringLiteral(", "));
}

// A value the box's unit makes impossible (a height of 146,33 m) is asked about: "Sim" writes the value
// it stands for, "Não" keeps it and is not asked again for the same value.
void questionUnit(DBEdit& edit, const exam::Box& box)
{
    DataSource* source = edit.dataSource();
    if (!source || !source->isActive() || !source->canModify()) return;
    Field& field = source->dataSet()->fieldByName(box.column);
    if (field.isNull()) return;
    const double value = field.asFloat();
    const char* kept = "keptUnitValue";
    if (edit.property(kept).isValid() && edit.property(kept).toDouble() == value) return;
    const std::optional<exam::UnitQuestion> q = exam::unitQuestion(box, value);
    if (!q) return;
    if (ui().message(q->text, Interaction::Icon::Question, Interaction::Buttons::YesNo) ==
        Interaction::Answer::Yes)
        field.setValue(q->value);
    else
        edit.setProperty(kept, value);
}

QString noExamMessage()
{
    return QStringLiteral(
        "Não há exame aberto para avaliar. Crie um exame pelo menu \"Arquivo › Novo Exame\" e "
        "escolha a foto na lista antes de avaliar.");
}

} // namespace

PanelAvaliacao::PanelAvaliacao(TAvaliadorArticular& workspace) : QWidget(&workspace), m_workspace(workspace)
{
    setObjectName(QStringLiteral("PanelAvaliacao"));
    setAutoFillBackground(true);
    setHelpContext(this, kPanelHelpTopic);
    DataSource* values = workspace.DataSource3;

    auto* top = new QHBoxLayout;
    DBEditNome = new DBEdit(this);
    DBEditNome->setObjectName(QStringLiteral("DBEditNome"));
    DBEditNome->setDataSource(workspace.DsClientes, QStringLiteral("Nome"));
    DBEditNome->setAlwaysReadOnly(true);
    DBEditSexo = new DBEdit(this);
    DBEditSexo->setObjectName(QStringLiteral("DBEditSexo"));
    DBEditSexo->setDataSource(workspace.DsClientes, QStringLiteral("Sexo"));
    DBEditSexo->setFixedWidth(100);
    DBEditIdade = new DBEdit(this);
    DBEditIdade->setObjectName(QStringLiteral("DBEditIdade"));
    DBEditIdade->setDataSource(workspace.DsClientes, QStringLiteral("Idade"));
    DBEditIdade->setFixedWidth(50);
    DBEditAvaliador = new DBEdit(this);
    DBEditAvaliador->setObjectName(QStringLiteral("DBEditAvaliador"));
    DBEditAvaliador->setDataSource(values, QStringLiteral("Avaliador"));
    BitBtn1 = new QPushButton(QStringLiteral("Retornar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("Fechar Painel de Avaliação"));
    BitBtn1->setAutoDefault(false);
    connectGuarded(BitBtn1, &QPushButton::clicked, this, [this](bool) { BitBtn1Click(); });
    top->addWidget(label(QStringLiteral("Nome do cliente :"), this));
    top->addWidget(DBEditNome, 2);
    top->addWidget(label(QStringLiteral("Sexo :"), this));
    top->addWidget(DBEditSexo);
    top->addWidget(label(QStringLiteral("Idade :"), this));
    top->addWidget(DBEditIdade);
    top->addWidget(label(QStringLiteral("Avaliador :"), this));
    top->addWidget(DBEditAvaliador, 1);
    top->addWidget(BitBtn1);

    ImageEnDBView1 = new EvaluationPhotoView(this);
    ImageEnDBView1->setObjectName(QStringLiteral("ImageEnDBView1"));
    ImageEnDBView1->setDataSource(values);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    for (int i = 0; i < 6; ++i) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("TabSheet_%1").arg(QLatin1String(kViews[i].ruleButton)));
        pages << page;
    }
    for (int i : kTabOrder)
        PageControl1->addTab(pages[i], QString::fromUtf8(kViews[i].tab));
    fitTabsToPages();

    auto* middle = new QHBoxLayout;
    middle->addWidget(ImageEnDBView1, 1);
    middle->addWidget(PageControl1);

    auto* thumbs = new QHBoxLayout;
    thumbs->setSpacing(6);
    for (int i = 0; i < 6; ++i) {
        auto* t = new DBImage(this);
        const QString view = viewNames()[i];
        t->setObjectName(QLatin1String(kViews[i].thumbnail));
        t->setToolTip(QStringLiteral("Clique para editar"));
        t->setPlaceholderText(view);
        t->setCursor(Qt::PointingHandCursor);
        t->setFixedSize(96, 128);
        t->setDataSource(values, exam::views()[i].photoColumn);
        connectGuarded(t, &DBImage::clicked, this, [this, view] { openOnView(view); });
        thumbs->addWidget(t);
        thumbnails << t;
    }
    thumbs->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(thumbs);

    // A classification belongs to the values it came from: another exam, or the same one re-read,
    // starts without one.
    connect(workspace.Query3, &DataSet::stateChanged, this, [this] {
        if (!m_workspace.Query3->isActive()) clearClassifications();
    });
    // Which views were evaluated belongs to an exam: another one starts with every rule available.
    connect(&workspace, &TAvaliadorArticular::examChanged, this, [this] {
        for (QPushButton* b : std::as_const(ruleButtons))
            b->setEnabled(true);
    });
    workspace.installEventFilter(this);
    hide();
    // A panel made hidden, under WidgetsOnFirstShow, waits until it is first shown or a box is
    // first asked for.
    if (!WidgetsOnFirstShow::active()) buildPages();
}

void PanelAvaliacao::buildPages()
{
    // What the tabs hold is most of the workspace's making; many a session never needs it.
    if (m_pagesBuilt) return;
    m_pagesBuilt = true;
    for (int i = 0; i < 6; ++i)
        buildPage(i);
    fitTabsToPages();
}

void PanelAvaliacao::fitTabsToPages()
{
    // As wide as the widest view's boxes with their headings and "Pontos" markers need, so none is
    // squeezed and clipped; the photograph beside it scrolls.
    PageControl1->setFixedWidth(std::max(520, PageControl1->minimumSizeHint().width()));
}

void PanelAvaliacao::buildPage(int view)
{
    QWidget* page = pages[view];
    auto* grid = new QGridLayout;
    const exam::View& landmarks = exam::views()[view];
    // Created along the rows, so Tab moves through a row before the next.
    QList<const exam::Box*> boxes;
    for (const exam::Box& b : landmarks.boxes)
        boxes << &b;
    std::stable_sort(boxes.begin(), boxes.end(), [](const exam::Box* a, const exam::Box* b) {
        return std::pair(a->cell.row, a->cell.column) < std::pair(b->cell.row, b->cell.column);
    });
    QSet<int> boxRows;
    for (const exam::Box* box : boxes) {
        const exam::Box& b = *box;
        boxRows << b.cell.row;
        auto* cell = new QHBoxLayout;
        cell->setSpacing(3);
        DBEdit* edit = addBox(b.column, page);
        edit->setToolTip(b.hint);
        cell->addWidget(edit);
        QLabel* unit = label(exam::unitSymbol(b.unit), page);
        unit->setObjectName(QStringLiteral("Unidade_") + b.column);
        unit->setToolTip(b.hint);
        cell->addWidget(unit);
        cell->addWidget(pointMarker(b.column, page));
        grid->addLayout(cell, b.cell.row, b.cell.column);
    }
    // A heading beside boxes labels its row; one above them heads its column from below.
    for (const exam::Heading& h : landmarks.headings)
        grid->addWidget(label(h.text, page), h.cell.row, h.cell.column,
                        boxRows.contains(h.cell.row) ? Qt::Alignment() : Qt::AlignBottom | Qt::AlignLeft);
    grid->setColumnStretch(grid->columnCount(), 1);

    auto* memo = new DBMemo(page);
    memo->setObjectName(QStringLiteral("DBMemo_%1").arg(QLatin1String(kViews[view].memo)));
    memo->setDataSource(m_workspace.DataSource3, QLatin1String(kViews[view].memo));
    memo->setPlaceholderText(QStringLiteral("Observações"));
    memos << memo;
    if (view == 0) {
        DBMemo1 = memo;
        DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
        DBMemo1->setLimits(kProfileObservationLimits);
        DBMemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    }

    auto* avaliar = new QPushButton(QStringLiteral("Avaliar"), page);
    avaliar->setObjectName(QLatin1String(kViews[view].ruleButton));
    avaliar->setAutoDefault(false);
    connectGuarded(avaliar, &QPushButton::clicked, this, [this, view](bool) {
        // A value typed in the wrong unit is questioned once more before it reaches the report.
        if (m_workspace.Query3->isEditing()) {
            m_workspace.DataSource3->updateRecord();
            for (const exam::Box& b : exam::views()[view].boxes)
                if (DBEdit* e = box(b.column)) questionUnit(*e, b);
        }
        evaluate(view);
    });
    ruleButtons << avaliar;

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    // The angles beside the observations: below them the tab would not fit a laptop's screen.
    auto* middle = new QHBoxLayout;
    middle->addWidget(memo, 2);
    middle->addWidget(buildAnglesArea(view, page), 3);
    layout->addLayout(middle, 1);
    layout->addWidget(buildReportArea(view, page), 2);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(avaliar);
    layout->addLayout(buttonRow);
    if (view <= 1) {
        auto* group = new QGroupBox(QStringLiteral("Classificação (não entra no laudo)"), page);
        group->setObjectName(
            QStringLiteral("GroupClassificacao%1").arg(QLatin1String(view == 0 ? "_D" : "_E")));
        auto* text = new QLabel(group);
        text->setObjectName(
            QStringLiteral("LabelClassificacao%1").arg(QLatin1String(view == 0 ? "_D" : "_E")));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        (new QVBoxLayout(group))->addWidget(text);
        group->hide();
        layout->addWidget(group);
        classificationBoxes << group;
        classifications << text;
    }
}

QWidget* PanelAvaliacao::buildReportArea(int view, QWidget* page)
{
    // What the view's rule wrote, read-only: the derived values and the report text, as saved.
    auto* group = new QGroupBox(QStringLiteral("Laudo"), page);
    group->setObjectName(QStringLiteral("GroupLaudo_%1").arg(QLatin1String(kViews[view].ruleButton)));
    const exam::View& landmarks = exam::views()[view];
    auto* values = new QGridLayout;
    for (int i = 0; i < landmarks.derived.size(); ++i) {
        const exam::DerivedValue& derived = landmarks.derived[i];
        auto* e = new DBEdit(group);
        e->setObjectName(QStringLiteral("Laudo_") + derived.column);
        e->setDataSource(m_workspace.DataSource3, derived.column);
        e->setAlwaysReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setFixedWidth(90);
        values->addWidget(label(derived.printCaption, group), i, 0);
        values->addWidget(e, i, 1);
        values->addWidget(label(exam::unitSymbol(derived.unit), group), i, 2);
    }
    values->setColumnStretch(2, 1);
    auto* text = new DBMemo(group);
    text->setObjectName(QStringLiteral("Laudo_") + landmarks.reportColumn);
    text->setDataSource(m_workspace.DataSource3, landmarks.reportColumn);
    text->setAlwaysReadOnly(true);
    text->setPlaceholderText(QStringLiteral("O laudo aparece aqui depois de \"Avaliar\"."));
    reportTexts << text;
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(values);
    layout->addWidget(text, 1);
    return group;
}

QWidget* PanelAvaliacao::buildAnglesArea(int view, QWidget* page)
{
    const QString tag = QLatin1String(kViews[view].ruleButton);
    const exam::ViewProtocol* protocol = exam::findProtocol(viewNames()[view]);
    const int rows = protocol ? int(protocol->angles.size()) : 0;
    auto* group = new QGroupBox(QStringLiteral("Ângulos"), page);
    group->setObjectName(QStringLiteral("GroupAngulos_") + tag);
    auto* table = new QTableWidget(rows, 2, group);
    table->setObjectName(QStringLiteral("Angulos_") + tag);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideMiddle);
    QFont small = table->font();
    small.setPointSizeF(small.pointSizeF() - 1);
    table->setFont(small);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // Every angle in view at once, in tight rows, where the screen has the room; on the smallest
    // screens the list keeps three rows and scrolls, so the panel still fits.
    const int rowHeight = table->fontMetrics().height() + 2;
    table->verticalHeader()->setMinimumSectionSize(rowHeight);
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    table->setMinimumHeight(std::min(rows, 3) * rowHeight + 2 * table->frameWidth());
    table->setMaximumHeight(rows * rowHeight + 2 * table->frameWidth());
    angleTables << table;
    auto* problems = label({}, group);
    problems->setObjectName(QStringLiteral("AngulosAviso_") + tag);
    problems->setWordWrap(true);
    problems->setStyleSheet(QStringLiteral("color: #a51d2d"));
    problems->hide();
    angleProblems << problems;
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(6, 2, 6, 4);
    layout->setSpacing(2);
    layout->addWidget(table);
    layout->addWidget(problems);
    // A view measured by heights only has no angle to show.
    if (rows == 0) group->hide();
    return group;
}

void PanelAvaliacao::showAngles(const exam::ExamPostures& postures)
{
    const QList<exam::ViewAngles> measured = exam::examAngles(postures);
    for (int view = 0; view < angleTables.size(); ++view) {
        const exam::ViewProtocol* protocol = exam::findProtocol(viewNames()[view]);
        QTableWidget* table = angleTables[view];
        table->setRowCount(0);
        if (!protocol) continue;
        // Every angle of the view, so what is still to mark shows as well.
        table->setRowCount(int(protocol->angles.size()));
        for (int row = 0; row < protocol->angles.size(); ++row) {
            const exam::AngleFormula& a = protocol->angles[row];
            const std::optional<double> degrees = exam::angleOf(measured, protocol->view, a.id);
            QStringList points;
            for (const QString& id : {a.a, a.b, a.c, a.d})
                if (const exam::Landmark* l = protocol->landmark(id)) points << l->name;
            const QString tip = a.name + QStringLiteral("\nPontos: ") + points.join(QStringLiteral(", "));
            auto* name = new QTableWidgetItem(a.name);
            auto* value = new QTableWidgetItem(degrees ? exam::angleText(*degrees) : QStringLiteral("—"));
            value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            for (QTableWidgetItem* item : {name, value})
                item->setToolTip(tip);
            table->setItem(row, 0, name);
            table->setItem(row, 1, value);
        }
        QStringList problems;
        for (const exam::ViewAngles& v : measured)
            if (v.view == protocol->view) problems = v.problems;
        angleProblems[view]->setText(problems.join(QLatin1Char('\n')));
        angleProblems[view]->setVisible(!problems.isEmpty());
    }
}

void PanelAvaliacao::refreshFromPoints()
{
    if (!m_pagesBuilt) return; // the tabs show the points when they are built
    const QString exam = m_workspace.currentExam();
    const exam::ExamPostures postures =
        exam.isEmpty() ? exam::ExamPostures{} : examPostures(m_workspace.Query3->database(), exam.toInt());
    showAngles(postures);
    showPointMarkers(postures);
}

DBEdit* PanelAvaliacao::addBox(const QString& column, QWidget* parent)
{
    auto* e = new DBEdit(parent);
    e->setObjectName(column);
    e->setDataSource(m_workspace.DataSource3, column);
    e->setFixedWidth(72);
    if (const exam::Box* b = exam::findBox(column))
        connectGuarded(e, &DBEdit::exited, this, [this, e, b] {
            questionUnit(*e, *b);
            // A value typed over the points' one is the user's: its marker goes.
            refreshFromPoints();
        });
    m_boxes << e;
    return e;
}

DBEdit* PanelAvaliacao::box(const QString& column)
{
    buildPages();
    for (DBEdit* e : m_boxes)
        if (e->dataField() == column) return e;
    return nullptr;
}

// ---------------------------------------------------------------- opening and closing

bool PanelAvaliacao::refuseWithoutExam()
{
    // Without an exam there is no values record: one started here would belong to no exam.
    if (!m_workspace.currentExam().isEmpty() && m_workspace.Query3->isActive()) return false;
    showMessage(noExamMessage());
    return true;
}

void PanelAvaliacao::showPointMarkers(const exam::ExamPostures& postures)
{
    QHash<QString, QStringList> fromPoints;
    const DataSet& values = *m_workspace.Query3;
    if (values.isActive() && !values.isEmpty())
        for (auto it = postures.cbegin(); it != postures.cend(); ++it)
            fromPoints.insert(exam::boxesFromPoints(values, it.key(), *it));
    for (DBEdit* box : std::as_const(m_boxes)) {
        auto* marker = box->parentWidget()->findChild<QLabel*>(QStringLiteral("Pontos_") + box->dataField());
        if (!marker) continue;
        const auto it = fromPoints.constFind(box->dataField());
        marker->setVisible(it != fromPoints.cend());
        if (it != fromPoints.cend()) {
            const exam::View* view = exam::viewOfColumn(box->dataField());
            marker->setToolTip(pointsToolTip(*exam::findProtocol(view->name), *it));
        }
    }
}

void PanelAvaliacao::showView(int view)
{
    buildPages();
    for (int i = 0; i < 6; ++i)
        PageControl1->setTabVisible(PageControl1->indexOf(pages[i]), i == view);
    PageControl1->setCurrentWidget(pages[view]);
    ImageEnDBView1->setDataField(exam::views()[view].photoColumn);
    refreshFromPoints();
}

void PanelAvaliacao::openFromPhoto()
{
    if (refuseWithoutExam()) return;
    // Opening from the photograph reads the exam's values afresh: what was typed and not saved would go.
    if (!m_workspace.settlePendingChanges(TAvaliadorArticular::Pending::Values)) return;
    const int view = viewNames().indexOf(m_workspace.currentView());
    if (view >= 0) {
        showView(view);
        ruleButtons[view]->setVisible(true);
    }
    m_workspace.reopenValues();
    m_workspace.editValues();
    DataSet* values = m_workspace.Query3;
    values->fieldByName(QStringLiteral("CodCliente")).setAsString(m_workspace.clientCode());
    values->fieldByName(QStringLiteral("Controle")).setAsString(m_workspace.currentExam());
    values->fieldByName(QStringLiteral("Avaliador")).setValue(installationEvaluatorName());

    // Only a capture that was confirmed replaces the photograph; a cancel changes nothing. Without a
    // view's column there is nowhere to keep one, so none is taken.
    if (!ImageEnDBView1->dataField().isEmpty()) {
        // The evaluation photograph shows the photo and its measurements, not the editor's grips.
        ImageView* editing = m_workspace.editor->view();
        editing->setEditingMarksHidden(true);
        const auto showMarks = qScopeGuard([editing] { editing->setEditingMarksHidden(false); });
        if (const std::optional<QImage> capture = ui().captureScreenRect()) ImageEnDBView1->paste(*capture);
    }

    cover();

    // A number once given is the exam's for good when the record is saved; one that was not saved
    // is dropped with the record and never handed out again.
    Field& number = values->fieldByName(QStringLiteral("NumeroAvaliacao"));
    if (number.asString().isEmpty()) number.setValue(nextEvaluationNumber(values->database()));
    m_evaluationNumber = number.asString();
    refreshFromPoints();
    setFocus();
}

void PanelAvaliacao::openOnView(const QString& viewName)
{
    const int view = viewNames().indexOf(viewName);
    if (view < 0 || refuseWithoutExam()) return;
    cover();
    showView(view);
    m_workspace.editValues();
    ruleButtons[view]->setEnabled(true);
}

void PanelAvaliacao::BitBtn1Click()
{
    hide();
}

void PanelAvaliacao::cover()
{
    buildPages();
    setGeometry(m_workspace.rect());
    raise();
    show();
}

bool PanelAvaliacao::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_workspace) {
        if (event->type() == QEvent::Resize) setGeometry(m_workspace.rect());
        // Each showing of the workspace starts without the panel.
        if (event->type() == QEvent::Show && !event->spontaneous()) hide();
    }
    return QWidget::eventFilter(watched, event);
}

void PanelAvaliacao::showEvent(QShowEvent* event)
{
    buildPages();
    QWidget::showEvent(event);
    // The workspace's own controls lie under the panel: no focus, no shortcuts reach them.
    for (QWidget* w : m_workspace.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != this && w->isEnabled()) {
            w->setEnabled(false);
            m_disabled << w;
        }
}

void PanelAvaliacao::hideEvent(QHideEvent* event)
{
    for (const auto& w : m_disabled)
        if (w) w->setEnabled(true);
    m_disabled.clear();
    QWidget::hideEvent(event);
}

// ---------------------------------------------------------------- rules

void PanelAvaliacao::evaluate(int view)
{
    DataSet* values = m_workspace.Query3;
    if (!values->isActive() || values->isEmpty()) return;
    if (!values->isEditing()) values->edit();
    // What is still being typed in a box counts; a box that holds no number stops here.
    m_workspace.DataSource3->updateRecord();

    buildPages();
    const rules::RuleResult result = exam::evaluateRecord(*values, viewNames()[view]);
    ruleButtons[view]->setEnabled(false);
    if (result.classification && view < classifications.size()) {
        const rules::ProfileClassification& c = *result.classification;
        classifications[view]->setText(
            QStringList{c.head, c.tubercle, c.lordosis, c.hip}.join(QString()).trimmed());
        classificationBoxes[view]->show();
    }
}

void PanelAvaliacao::clearClassifications()
{
    for (int i = 0; i < classifications.size(); ++i) {
        classifications[i]->clear();
        classificationBoxes[i]->hide();
    }
}
