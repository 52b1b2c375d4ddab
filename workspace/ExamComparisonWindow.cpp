#include "workspace/ExamComparisonWindow.h"

#include "core/TextForm.h"
#include "data/InstallationSettings.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/HelpContext.h"
#include "platform/controls/Interaction.h"
#include "platform/imageview/ImageView.h"
#include "platform/imageview/PhotoRenderer.h"
#include "platform/imaging/ImageBytes.h"
#include "platform/report/PagePrinter.h"
#include "platform/report/preview/PreviewWindow.h"
#include "platform/report/preview/ReportPrinting.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kHelpTopic = 640;
// The report's photographs are drawn at this resolution.
constexpr double kPrintDpi = 200.0;

ImageView* photoView(QWidget* parent)
{
    auto* view = new ImageView(parent);
    // Shown, not edited: no tool, no zoom of its own, so both keep the one scale.
    view->setMouseInteract({});
    view->setVectorInteract({});
    view->setMUnit(ieuCENTIMETERS);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->setFocusPolicy(Qt::NoFocus);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setMinimumSize(160, 220);
    return view;
}

QByteArray png(const QImage& image)
{
    return imaging::encodeImage(image, "PNG");
}

void loadInto(ImageView* view, const QByteArray& blob)
{
    // Shown at a fraction of their size: the pixels are decoded at the size shown.
    const PhotoBlobRead read =
        blob.isEmpty() ? PhotoBlobRead{} : decodePhotoBlob(blob, PhotoPixels::Deferred);
    view->document()->load(read);
    // A photo without objects was never given a scale: the previous photo's must not carry over.
    if (!read.hasObjects) view->document()->setMeasureScale(1.0);
}

} // namespace

PhotoExtent photoExtent(const VectorDocument& document)
{
    const QSize size = document.photoSize();
    if (size.isEmpty()) return {};
    const measure::PixelSize pixel =
        measure::pixelSize(ieuCENTIMETERS, document.dpiX(), document.dpiY(), document.measureScale());
    return {QSizeF(size), pixel.sx};
}

PhotoExtent photoExtent(const QByteArray& blob)
{
    if (blob.isEmpty()) return {};
    VectorDocument document;
    document.load(decodePhotoBlob(blob, PhotoPixels::Deferred));
    return photoExtent(document);
}

ExamComparisonWindow::ExamComparisonWindow(Database& db, ExamReportData client,
                                           const QList<ExamChoice>& exams, QWidget* parent)
    : QDialog(parent), m_db(db), m_client(std::move(client))
{
    setObjectName(QStringLiteral("ExamComparisonWindow"));
    setWindowTitle(QStringLiteral("Comparar Exames - ") + m_client.name);
    setHelpContext(this, kHelpTopic);
    resize(1100, 720);

    BeforeExam = new QComboBox(this);
    BeforeExam->setObjectName(QStringLiteral("BeforeExam"));
    AfterExam = new QComboBox(this);
    AfterExam->setObjectName(QStringLiteral("AfterExam"));
    for (const ExamChoice& e : exams) {
        BeforeExam->addItem(e.text(), e.exam);
        AfterExam->addItem(e.text(), e.exam);
    }
    // The two newest, the older first.
    AfterExam->setCurrentIndex(0);
    BeforeExam->setCurrentIndex(std::min<qsizetype>(1, exams.size() - 1));

    Views = new QTabBar(this);
    Views->setObjectName(QStringLiteral("Views"));
    for (const rules::ViewRule& rule : rules::viewRules())
        Views->addTab(rule.view);

    BeforePhoto = photoView(this);
    BeforePhoto->setObjectName(QStringLiteral("BeforePhoto"));
    AfterPhoto = photoView(this);
    AfterPhoto->setObjectName(QStringLiteral("AfterPhoto"));
    BeforeDate = new QLabel(this);
    AfterDate = new QLabel(this);
    for (QLabel* l : {BeforeDate, AfterDate}) {
        l->setAlignment(Qt::AlignCenter);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }

    Values = new QTableWidget(0, 6, this);
    Values->setObjectName(QStringLiteral("Values"));
    Values->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Values->setSelectionBehavior(QAbstractItemView::SelectRows);
    Values->verticalHeader()->hide();
    Values->setWordWrap(false);
    Values->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Values->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

    BtnVisualizar = new QPushButton(QStringLiteral("&Visualizar"), this);
    BtnVisualizar->setObjectName(QStringLiteral("BtnVisualizar"));
    BtnVisualizar->setToolTip(QStringLiteral("Mostra o relatório da comparação, para imprimir ou salvar"));
    BtnImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    BtnImprimir->setObjectName(QStringLiteral("BtnImprimir"));
    BtnImprimir->setToolTip(QStringLiteral("Imprime o relatório da comparação na impressora do programa"));
    BtnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    BtnFechar->setObjectName(QStringLiteral("BtnFechar"));

    // Layout: the choice of exams, the view tabs, photographs beside the table, the buttons.
    auto* choice = new QHBoxLayout;
    auto* beforeLabel = new QLabel(QStringLiteral("&Primeiro exame:"), this);
    beforeLabel->setBuddy(BeforeExam);
    choice->addWidget(beforeLabel);
    choice->addWidget(BeforeExam, 1);
    choice->addSpacing(16);
    auto* afterLabel = new QLabel(QStringLiteral("&Segundo exame:"), this);
    afterLabel->setBuddy(AfterExam);
    choice->addWidget(afterLabel);
    choice->addWidget(AfterExam, 1);

    auto* photos = new QWidget(this);
    auto* photoGrid = new QGridLayout(photos);
    photoGrid->setContentsMargins(0, 0, 0, 0);
    photoGrid->addWidget(BeforeDate, 0, 0);
    photoGrid->addWidget(AfterDate, 0, 1);
    photoGrid->addWidget(BeforePhoto, 1, 0);
    photoGrid->addWidget(AfterPhoto, 1, 1);
    photoGrid->setRowStretch(1, 1);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(photos);
    split->addWidget(Values);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setChildrenCollapsible(false);
    split->setSizes({440, 640});

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnVisualizar);
    buttons->addWidget(BtnImprimir);
    buttons->addWidget(BtnFechar);

    auto* main = new QVBoxLayout(this);
    main->addLayout(choice);
    main->addWidget(Views);
    main->addWidget(split, 1);
    main->addLayout(buttons);

    connectGuarded(BeforeExam, &QComboBox::currentIndexChanged, this, [this](int) { examsChosen(); });
    connectGuarded(AfterExam, &QComboBox::currentIndexChanged, this, [this](int) { examsChosen(); });
    connectGuarded(Views, &QTabBar::currentChanged, this, [this](int) { viewChosen(); });
    connectGuarded(BtnVisualizar, &QPushButton::clicked, this, [this](bool) { BtnVisualizarClick(); });
    connectGuarded(BtnImprimir, &QPushButton::clicked, this, [this](bool) { BtnImprimirClick(); });
    connect(BtnFechar, &QPushButton::clicked, this, &QDialog::accept);

    BeforePhoto->viewport()->installEventFilter(this);
    AfterPhoto->viewport()->installEventFilter(this);
    examsChosen();
}

void ExamComparisonWindow::examsChosen()
{
    m_before = readComparedExam(m_db, BeforeExam->currentData().toString());
    m_after = readComparedExam(m_db, AfterExam->currentData().toString());
    // Read each time: the errors may have been changed in the administration meanwhile.
    m_compared = compareExams(m_before, m_after, MeasurementErrors::read(InstallationSettings()));
    viewChosen();
}

void ExamComparisonWindow::viewChosen()
{
    const QString view = Views->tabText(Views->currentIndex());
    BeforeDate->setText(dateText(m_before.choice.date));
    AfterDate->setText(dateText(m_after.choice.date));
    loadInto(BeforePhoto, m_before.photos.value(view));
    loadInto(AfterPhoto, m_after.photos.value(view));
    fitPhotos();
    fillTable();
}

void ExamComparisonWindow::fitPhotos()
{
    const QSize a = BeforePhoto->viewport()->size();
    const QSize b = AfterPhoto->viewport()->size();
    const QSizeF box(std::min(a.width(), b.width()), std::min(a.height(), b.height()));
    const auto [before, after] =
        sameScaleZooms(photoExtent(*BeforePhoto->document()), photoExtent(*AfterPhoto->document()), box);
    if (before > 0) BeforePhoto->setZoom(before * 100.0);
    if (after > 0) AfterPhoto->setZoom(after * 100.0);
}

void ExamComparisonWindow::fillTable()
{
    const QString view = Views->tabText(Views->currentIndex());
    Values->setHorizontalHeaderLabels({QStringLiteral("Medida"), QStringLiteral("Unidade"),
                                       dateText(m_before.choice.date), dateText(m_after.choice.date),
                                       QStringLiteral("Diferença"), QStringLiteral("Evolução")});
    Values->setRowCount(0);
    for (const ComparedView& v : m_compared) {
        if (v.view != view) continue;
        Values->setRowCount(int(v.values.size()));
        for (int row = 0; row < v.values.size(); ++row) {
            const ComparedValue& value = v.values[row];
            const QColor colour = evolutionColour(value);
            const QStringList texts{value.caption.caption,
                                    value.caption.unit,
                                    comparedNumber(value.before, false, value.digits),
                                    comparedNumber(value.after, false, value.digits),
                                    comparedNumber(value.difference(), true, value.digits),
                                    evolutionText(value)};
            for (int column = 0; column < texts.size(); ++column) {
                auto* item = new QTableWidgetItem(texts[column]);
                if (column >= 2 && column <= 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                if (column >= 4) item->setForeground(colour);
                // The values a rule works out are set apart from those measured.
                if (value.derived) {
                    QFont f = item->font();
                    f.setItalic(true);
                    item->setFont(f);
                }
                Values->setItem(row, column, item);
            }
        }
    }
}

ComparisonReportData ExamComparisonWindow::reportData() const
{
    ComparisonReportData d;
    d.client = m_client;
    d.beforeDate = dateText(m_before.choice.date);
    d.afterDate = dateText(m_after.choice.date);
    d.views = m_compared;
    const QSizeF mm = comparisonlayout::kPhotoSize;
    const QSize pixels(qRound(mm.width() / 25.4 * kPrintDpi), qRound(mm.height() / 25.4 * kPrintDpi));
    for (const rules::ViewRule& rule : rules::viewRules()) {
        const QByteArray before = m_before.photos.value(rule.view);
        const QByteArray after = m_after.photos.value(rule.view);
        const auto [zoomBefore, zoomAfter] =
            sameScaleZooms(photoExtent(before), photoExtent(after), QSizeF(pixels));
        d.pictures.insert(
            rule.view,
            {before.isEmpty() ? QByteArray() : png(renderPhotoBlob(before, zoomBefore * 100.0, pixels)),
             after.isEmpty() ? QByteArray() : png(renderPhotoBlob(after, zoomAfter * 100.0, pixels))});
    }
    return d;
}

void ExamComparisonWindow::BtnVisualizarClick()
{
    PagePrinter pages;
    pages.setReport(prepareComparisonReport(reportData()));
    PreviewWindow preview(&pages, this);
    setHelpContext(&preview, kHelpTopic);
    ui().execModal(preview);
}

void ExamComparisonWindow::BtnImprimirClick()
{
    reportprint::printDirect({prepareComparisonReport(reportData())});
}

bool ExamComparisonWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Either photograph's box changes with the window and the splitter: both are fitted again.
    if (event->type() == QEvent::Resize) fitPhotos();
    return QDialog::eventFilter(watched, event);
}
