// Writes small valid report files as the seed corpus of the report-file fuzz target.
#include "platform/report/ReportFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) return 2;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    QImage tiny(4, 3, QImage::Format_RGB32);
    tiny.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tiny.save(&buffer, "PNG");

    Report empty;
    Report one;
    one.title = QStringLiteral("Avaliação");
    ReportPage page;
    FontSpec bold;
    bold.bold = true;
    page.items.push_back(TextRun{QPointF(10, 10), QStringLiteral("Nome : MARIA"), bold, Qt::black});
    page.items.push_back(LineItem{QPointF(10, 20), QPointF(200, 20), PenSpec{}});
    page.items.push_back(RectItem{QRectF(10, 30, 50, 40), PenSpec{QColor(), 0.5}, QColor(230, 230, 230)});
    page.items.push_back(ImageItem{QRectF(10, 80, 40, 30), png});
    one.pages.append(page);
    Report two = one;
    two.pages.append(ReportPage());
    int n = 0;
    for (const Report& r : {empty, one, two}) {
        QFile f(dir.filePath(QStringLiteral("seed%1.qrp").arg(++n)));
        if (!f.open(QIODevice::WriteOnly) || f.write(reportfile::serialize(r)) < 0) return 1;
    }
    return 0;
}
