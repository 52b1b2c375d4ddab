#pragma once

#include "platform/imaging/Adjustments.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPolygonF>
#include <functional>

class QLabel;
class QTabWidget;
class QTimer;

// The photo with an adjustment applied inside the selection's polygons or, without a selection, to
// the whole photo. Null when the adjustment changes nothing, the selection lies off the photo, or
// the adjustment fails (`problem` then says why).
QImage adjustPhoto(const QImage& photo, const QList<QPolygonF>& selection,
                   const imaging::adjust::Adjustment& adjustment, QString* problem = nullptr);

// The preview dialog of the photo adjustments: one page per adjustment, the region worked on (the
// selection's rectangle, or the whole photo) as it is and as the page would make it, both scaled to
// fit. OK works the page shown on the full photo, in the background; Cancel changes nothing.
class PreviewDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Pages
    {
        Color,
        Effects
    };

    PreviewDialog(Pages pages, const QImage& photo, const QList<QPolygonF>& selection,
                  QWidget* parent = nullptr);
    ~PreviewDialog() override;

    QTabWidget* tabs() const { return m_tabs; }
    // The adjustment that the page shown sets.
    imaging::adjust::Adjustment adjustment() const;
    // The previews as they are shown now (the result follows the controls after a moment).
    const QImage& originalPreview() const { return m_proxy; }
    const QImage& resultPreview() const { return m_preview; }
    // Brings the result preview up to date at once.
    void refreshPreview();

    // After OK: the adjusted photo, or null when there is nothing to change.
    const QImage& adjustedPhoto() const { return m_result; }
    void clearAdjustedPhoto() { m_result = QImage(); }

    void accept() override;

private:
    using Reader = std::function<imaging::adjust::Adjustment()>;
    void addPage(const QString& title, QWidget* page, Reader reader);
    void buildColorPages();
    void buildEffectPages();
    void schedulePreview();
    void showImage(QLabel* label, const QImage& image);

    QImage m_photo;
    QList<QPolygonF> m_selection;
    QRect m_region;
    QImage m_proxy;
    QList<QPolygonF> m_proxySelection;
    double m_factor = 1.0;
    QImage m_preview;
    QImage m_result;

    QTabWidget* m_tabs;
    QLabel* m_original;
    QLabel* m_adjusted;
    QTimer* m_timer;
    QList<Reader> m_readers;
};
