#pragma once

#include "platform/controls/DataSource.h"

#include <QImage>
#include <QPointer>
#include <QScrollArea>

// The evaluation photograph of one view: the picture of the bound column at its own size, with a
// vertical ruler along its left side (a mark every 5 pixels, a label every 50). A picture pasted in
// is written into the column as an uncompressed bitmap followed by an empty object block, and is
// stored with the record's next save.
class EvaluationPhotoView : public QScrollArea
{
    Q_OBJECT
public:
    explicit EvaluationPhotoView(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    // The column shown and written; empty: none.
    void setDataField(const QString& fieldName);
    const QString& dataField() const { return m_fieldName; }
    // The picture shown (null when none).
    const QImage& image() const;

    // Shows the picture and, when a column is set and the record is being edited, writes it there.
    void paste(const QImage& image);

    // The column's bytes for a picture: uncompressed bitmap, then an empty object block.
    static QByteArray bitmapBlob(const QImage& image);

private:
    void refresh();

    class Canvas;
    Canvas* m_canvas;
    QPointer<DataSource> m_source;
    QString m_fieldName;
    QByteArray m_shownBlob;
};
