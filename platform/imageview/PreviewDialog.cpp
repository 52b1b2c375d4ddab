#include "platform/imageview/PreviewDialog.h"

#include "platform/controls/Interaction.h"
#include "platform/imageview/BackgroundWork.h"
#include "platform/imageview/SelectionPixels.h"
#include "platform/imaging/Resample.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace adj = imaging::adjust;

namespace {

const QSize kPreviewSize(320, 240);

QString objectNameOf(const QString& caption)
{
    QString name = caption.normalized(QString::NormalizationForm_D);
    name.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
    return name;
}

} // namespace

QImage adjustPhoto(const QImage& photo, const QList<QPolygonF>& selection, const adj::Adjustment& adjustment,
                   QString* problem)
{
    if (photo.isNull() || adj::changesNothing(adjustment)) return {};
    if (selection.isEmpty()) return adj::apply(photo, adjustment, false, problem);
    const QRect rect = selectionRect(selection, photo.size());
    if (rect.isEmpty()) return {};
    const QImage patch = adj::apply(photo.copy(rect), adjustment, true, problem);
    if (patch.isNull()) return {};
    return replaceInside(photo, selection, patch);
}

PreviewDialog::PreviewDialog(Pages pages, const QImage& photo, const QList<QPolygonF>& selection,
                             QWidget* parent)
    : QDialog(parent), m_photo(photo), m_selection(selection), m_tabs(new QTabWidget(this)),
      m_original(new QLabel(this)), m_adjusted(new QLabel(this)), m_timer(new QTimer(this))
{
    setObjectName(pages == Pages::Color ? QStringLiteral("PreviewBrilhoCor")
                                        : QStringLiteral("PreviewEfeitos"));
    setWindowTitle(pages == Pages::Color ? QStringLiteral("Brilho/Cor") : QStringLiteral("Efeitos"));

    // What is worked on, and a copy of it at the size shown: the previews never touch the full photo.
    m_region = m_selection.isEmpty() ? m_photo.rect() : selectionRect(m_selection, m_photo.size());
    if (!m_region.isEmpty()) {
        const QImage region = m_region == m_photo.rect() ? m_photo : m_photo.copy(m_region);
        const QSize fit = region.size().scaled(kPreviewSize, Qt::KeepAspectRatio).boundedTo(region.size());
        m_proxy = fit == region.size() ? region.convertToFormat(QImage::Format_RGB32)
                                       : imaging::resample(region, fit.expandedTo(QSize(1, 1)),
                                                           imaging::ResampleFilter::Triangle);
        m_factor = double(m_proxy.width()) / m_region.width();
        for (const QPolygonF& part : m_selection) {
            QPolygonF p = part.translated(-QPointF(m_region.topLeft()));
            for (QPointF& point : p)
                point *= m_factor;
            m_proxySelection << p;
        }
    }

    for (QLabel* l : {m_original, m_adjusted}) {
        l->setFixedSize(kPreviewSize + QSize(4, 4));
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::StyledPanel);
        l->setStyleSheet(QStringLiteral("background: #808080;"));
    }
    m_original->setObjectName(QStringLiteral("PreviewOriginal"));
    m_adjusted->setObjectName(QStringLiteral("PreviewResultado"));
    auto* previews = new QGridLayout;
    previews->addWidget(new QLabel(QStringLiteral("Original"), this), 0, 0);
    previews->addWidget(new QLabel(QStringLiteral("Resultado"), this), 0, 1);
    previews->addWidget(m_original, 1, 0);
    previews->addWidget(m_adjusted, 1, 1);

    if (pages == Pages::Color)
        buildColorPages();
    else
        buildEffectPages();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &PreviewDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PreviewDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(previews);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(buttons);

    m_timer->setSingleShot(true);
    m_timer->setInterval(40);
    connect(m_timer, &QTimer::timeout, this, &PreviewDialog::refreshPreview);
    connect(m_tabs, &QTabWidget::currentChanged, this, &PreviewDialog::schedulePreview);
    showImage(m_original, m_proxy);
    refreshPreview();
}

PreviewDialog::~PreviewDialog() = default;

void PreviewDialog::addPage(const QString& title, QWidget* page, Reader reader)
{
    page->setObjectName(objectNameOf(title));
    m_tabs->addTab(page, title);
    m_readers << std::move(reader);
}

adj::Adjustment PreviewDialog::adjustment() const
{
    const int page = m_tabs->currentIndex();
    return page >= 0 && page < m_readers.size() ? m_readers[page]() : adj::Adjustment{};
}

void PreviewDialog::schedulePreview()
{
    m_timer->start();
}

void PreviewDialog::refreshPreview()
{
    m_timer->stop();
    if (m_proxy.isNull()) return;
    const adj::Adjustment a = adj::scaled(adjustment(), m_factor);
    const QImage adjusted = adj::apply(m_proxy, a, !m_selection.isEmpty());
    m_preview = m_selection.isEmpty() ? adjusted : replaceInside(m_proxy, m_proxySelection, adjusted);
    showImage(m_adjusted, m_preview);
}

void PreviewDialog::showImage(QLabel* label, const QImage& image)
{
    if (image.isNull()) {
        label->clear();
        return;
    }
    // A small selection is shown enlarged, its pixels kept sharp.
    const QSize shown = image.size().scaled(kPreviewSize, Qt::KeepAspectRatio);
    label->setPixmap(QPixmap::fromImage(
        shown.width() > image.width()
            ? image.scaled(shown, Qt::KeepAspectRatio, Qt::FastTransformation)
            : image.scaled(shown.boundedTo(image.size()), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void PreviewDialog::accept()
{
    const adj::Adjustment a = adjustment();
    m_result = QImage();
    if (!adj::changesNothing(a) && !m_region.isEmpty()) {
        QString problem;
        m_result = runInBackground(this, QStringLiteral("Aplicando o ajuste à imagem..."),
                                   [photo = m_photo, selection = m_selection, a, &problem] {
                                       return adjustPhoto(photo, selection, a, &problem);
                                   });
        if (m_result.isNull()) {
            ui().message(
                QStringLiteral("O ajuste não pôde ser aplicado: %1.")
                    .arg(problem.isEmpty() ? QStringLiteral("falta memória para a imagem") : problem),
                Interaction::Icon::Warning);
            return;
        }
    }
    QDialog::accept();
}

// ---------------------------------------------------------------- pages

namespace {

// A labelled amount: a slider and a box that follow each other.
class Amounts
{
public:
    Amounts(QWidget* page, std::function<void()> changed)
        : m_form(new QFormLayout(page)), m_changed(std::move(changed))
    {
    }
    QFormLayout* form() const { return m_form; }

    QSpinBox* add(const QString& caption, int min, int max, int value, int step = 1)
    {
        auto* row = new QHBoxLayout;
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(min, max);
        slider->setSingleStep(step);
        slider->setValue(value);
        auto* box = new QSpinBox;
        box->setObjectName(objectNameOf(caption));
        box->setRange(min, max);
        box->setSingleStep(step);
        box->setValue(value);
        box->setMinimumWidth(70);
        QObject::connect(slider, &QSlider::valueChanged, box, &QSpinBox::setValue);
        QObject::connect(box, &QSpinBox::valueChanged, slider, &QSlider::setValue);
        QObject::connect(box, &QSpinBox::valueChanged, box, [f = m_changed](int) { f(); });
        row->addWidget(slider, 1);
        row->addWidget(box);
        m_form->addRow(caption, row);
        return box;
    }
    QComboBox* choice(const QString& caption, const QStringList& entries)
    {
        auto* list = new QComboBox;
        list->setObjectName(objectNameOf(caption));
        list->addItems(entries);
        QObject::connect(list, &QComboBox::currentIndexChanged, list, [f = m_changed](int) { f(); });
        m_form->addRow(caption, list);
        return list;
    }
    QCheckBox* check(const QString& caption)
    {
        auto* box = new QCheckBox(caption);
        box->setObjectName(objectNameOf(caption));
        QObject::connect(box, &QCheckBox::toggled, box, [f = m_changed](bool) { f(); });
        m_form->addRow(box);
        return box;
    }

private:
    QFormLayout* m_form;
    std::function<void()> m_changed;
};

} // namespace

void PreviewDialog::buildColorPages()
{
    const auto changed = [this] { schedulePreview(); };
    {
        auto* page = new QWidget;
        Amounts a(page, changed);
        QSpinBox* contrast = a.add(QStringLiteral("Contraste"), -100, 100, 0);
        QSpinBox* brightness = a.add(QStringLiteral("Brilho"), -255, 255, 0);
        addPage(QStringLiteral("Contraste e Brilho"), page, [=] {
            return adj::ContrastBrightness{contrast->value(), brightness->value()};
        });
    }
    {
        auto* page = new QWidget;
        Amounts a(page, changed);
        QSpinBox* hue = a.add(QStringLiteral("Matiz (graus)"), -180, 180, 0);
        QSpinBox* saturation = a.add(QStringLiteral("Saturação (%)"), -100, 100, 0);
        QSpinBox* value = a.add(QStringLiteral("Valor (%)"), -100, 100, 0);
        addPage(QStringLiteral("HSV"), page, [=] {
            return adj::Hsv{hue->value(), saturation->value(), value->value()};
        });
    }
    {
        auto* page = new QWidget;
        Amounts a(page, changed);
        QSpinBox* hue = a.add(QStringLiteral("Matiz (graus)"), -180, 180, 0);
        QSpinBox* saturation = a.add(QStringLiteral("Saturação (%)"), -100, 100, 0);
        QSpinBox* lightness = a.add(QStringLiteral("Luminosidade (%)"), -100, 100, 0);
        addPage(QStringLiteral("HSL"), page, [=] {
            return adj::Hsl{hue->value(), saturation->value(), lightness->value()};
        });
    }
    {
        auto* page = new QWidget;
        Amounts a(page, changed);
        QSpinBox* red = a.add(QStringLiteral("Vermelho"), -255, 255, 0);
        QSpinBox* green = a.add(QStringLiteral("Verde"), -255, 255, 0);
        QSpinBox* blue = a.add(QStringLiteral("Azul"), -255, 255, 0);
        addPage(QStringLiteral("RGB"), page, [=] {
            return adj::Rgb{red->value(), green->value(), blue->value()};
        });
    }
    {
        auto* page = new QWidget;
        Amounts a(page, changed);
        QComboBox* what = a.choice(QStringLiteral("Equalizar"),
                                   {QStringLiteral("Luminosidade"), QStringLiteral("Cada canal (R, G, B)")});
        addPage(QStringLiteral("Equalização"), page,
                [=] { return adj::Equalize{what->currentIndex() == 1}; });
    }
    {
        auto* page = new QWidget;
        Amounts a(page, changed);
        QComboBox* kind =
            a.choice(QStringLiteral("Filtro"), {QStringLiteral("Passa-baixa (suavizar)"),
                                                QStringLiteral("Passa-alta (realçar detalhes)")});
        QSpinBox* cutoff = a.add(QStringLiteral("Corte (% da frequência máxima)"), 1, 100, 20);
        addPage(QStringLiteral("FFT"), page, [=] {
            return adj::Frequency{kind->currentIndex() == 1, double(cutoff->value())};
        });
    }
}

void PreviewDialog::buildEffectPages()
{
    const auto changed = [this] { schedulePreview(); };
    {
        auto* page = new QWidget;
        Amounts a(page, changed);
        QComboBox* size =
            a.choice(QStringLiteral("Tamanho"), {QStringLiteral("3 × 3"), QStringLiteral("5 × 5")});
        auto* grid = new QGridLayout;
        QList<QSpinBox*> cells;
        for (int i = 0; i < 25; ++i) {
            auto* cell = new QSpinBox;
            cell->setObjectName(QStringLiteral("Celula%1%2").arg(i / 5).arg(i % 5));
            cell->setRange(-99, 99);
            cell->setValue(i == 12 ? 1 : 0);
            grid->addWidget(cell, i / 5, i % 5);
            connect(cell, &QSpinBox::valueChanged, this, [this](int) { schedulePreview(); });
            cells << cell;
        }
        a.form()->addRow(QStringLiteral("Matriz"), grid);
        QSpinBox* divisor = a.add(QStringLiteral("Divisor"), 1, 999, 1);
        QSpinBox* bias = a.add(QStringLiteral("Deslocamento"), -255, 255, 0);
        // A 3 x 3 kernel is the middle of the grid.
        const auto outerRing = [=] {
            for (int i = 0; i < 25; ++i) {
                const int r = i / 5, c = i % 5;
                cells[i]->setEnabled(size->currentIndex() == 1 || (r > 0 && r < 4 && c > 0 && c < 4));
            }
        };
        connect(size, &QComboBox::currentIndexChanged, this, outerRing);
        outerRing();
        addPage(QStringLiteral("Filtro do Usuário"), page, [=] {
            adj::UserFilter f;
            f.size = size->currentIndex() == 1 ? 5 : 3;
            int n = 0;
            for (int i = 0; i < 25; ++i)
                if (cells[i]->isEnabled()) f.kernel[size_t(n++)] = cells[i]->value();
            f.divisor = divisor->value();
            f.bias = bias->value();
            return f;
        });
    }
    {
        auto* page = new QWidget;
        Amounts a(page, changed);
        QSpinBox* azimuth = a.add(QStringLiteral("Direção da luz (graus)"), 0, 359, 135);
        QSpinBox* elevation = a.add(QStringLiteral("Elevação da luz (graus)"), 1, 90, 45);
        QSpinBox* depth = a.add(QStringLiteral("Profundidade"), 1, 10, 3);
        addPage(QStringLiteral("Relevo"), page, [=] {
            return adj::BumpMap{azimuth->value(), elevation->value(), double(depth->value())};
        });
    }
    {
        auto* page = new QWidget;
        Amounts a(page, changed);
        QSpinBox* refraction = a.add(QStringLiteral("Refração (%)"), 100, 300, 150, 5);
        QSpinBox* radius = a.add(QStringLiteral("Raio (%)"), 5, 100, 50);
        addPage(QStringLiteral("Lente"), page, [=] {
            return adj::Lens{refraction->value() / 100.0, radius->value()};
        });
    }
    {
        auto* page = new QWidget;
        Amounts a(page, changed);
        QSpinBox* amplitude = a.add(QStringLiteral("Amplitude (pixels)"), 0, 200, 10);
        QSpinBox* wavelength = a.add(QStringLiteral("Comprimento de onda (pixels)"), 2, 2000, 60);
        QSpinBox* phase = a.add(QStringLiteral("Fase (graus)"), 0, 359, 0);
        QComboBox* direction =
            a.choice(QStringLiteral("Direção"), {QStringLiteral("Horizontal"), QStringLiteral("Vertical")});
        addPage(QStringLiteral("Onda"), page, [=] {
            return adj::Wave{double(amplitude->value()), double(wavelength->value()), phase->value(),
                             direction->currentIndex() == 0};
        });
    }
    {
        auto* page = new QWidget;
        Amounts a(page, changed);
        QComboBox* operation =
            a.choice(QStringLiteral("Operação"), {QStringLiteral("Erosão"), QStringLiteral("Dilatação"),
                                                  QStringLiteral("Abertura"), QStringLiteral("Fechamento")});
        QSpinBox* size = a.add(QStringLiteral("Tamanho (pixels)"), 3, 31, 3, 2);
        addPage(QStringLiteral("Morfologia"), page, [=] {
            return adj::Morphology{adj::Morphology::Operation(operation->currentIndex()), size->value()};
        });
    }
    {
        auto* page = new QWidget;
        Amounts a(page, changed);
        QSpinBox* angle = a.add(QStringLiteral("Ângulo (graus, anti-horário)"), -180, 180, 0);
        QCheckBox* horizontal = a.check(QStringLiteral("Espelhar na horizontal"));
        QCheckBox* vertical = a.check(QStringLiteral("Espelhar na vertical"));
        addPage(QStringLiteral("Rotação e Espelhamento"), page, [=] {
            return adj::RotateFlip{angle->value(), horizontal->isChecked(), vertical->isChecked()};
        });
    }
}
