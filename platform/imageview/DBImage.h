#pragma once

#include "platform/controls/DataSource.h"

#include <QFrame>
#include <QImage>
#include <QPointer>

// A picture bound to a blob field of the current record: a photo blob, or any picture Qt reads. It
// is scaled to fit and centred, and shows nothing while its source is not active. A left click
// emits clicked().
class DBImage : public QFrame
{
    Q_OBJECT
public:
    explicit DBImage(QWidget* parent = nullptr);

    void setDataSource(DataSource* source, const QString& fieldName);
    const QString& dataField() const { return m_fieldName; }
    // The picture shown, at its own size (null when there is none).
    const QImage& image() const { return m_image; }
    // Shown in grey while there is no picture.
    void setPlaceholderText(const QString& text);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    QPointer<DataSource> m_source;
    QString m_fieldName;
    QByteArray m_shownBlob;
    QImage m_image;
    QString m_placeholder;
};
