#include "ReportFixtures.h"
#include "exportar/metafile/Metafile.h"

#include <QtEndian>
#include <QtTest>

namespace {

quint32 u32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 u16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
qint32 i32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<qint32>(b.constData() + at);
}

ReportPage samplePage()
{
    ReportPage page = fixtures::sampleReport(1).pages.first();
    page.items.push_back(TextRun{QPointF(20, 280), QStringLiteral("Avaliação €"), FontSpec(), Qt::black});
    return page;
}

} // namespace

// The record structure of the metafiles, as a reader walks it; what they draw is checked by
// independent readers in tst_exportpack and tst_emfreader.
class TestMetafile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enhancedStructure();
    void placeableStructure();
};

void TestMetafile::enhancedStructure()
{
    const ReportPage page = samplePage();
    const QByteArray emf = metafile::enhanced(page);
    QCOMPARE(u32(emf, 0), 1u); // EMR_HEADER
    QCOMPARE(u32(emf, 40), 0x464D4520u);
    QCOMPARE(u32(emf, 48), quint32(emf.size()));
    QCOMPARE(i32(emf, 24), 0);
    QCOMPARE(i32(emf, 32), 20999); // frame: 210 mm in hundredths, inclusive
    QCOMPARE(i32(emf, 36), 29699);
    QCOMPARE(i32(emf, 72), 794); // reference device: the page at 96 dpi
    QCOMPARE(i32(emf, 76), 1123);
    QCOMPARE(i32(emf, 80), 210);
    QCOMPARE(i32(emf, 84), 297);
    quint32 records = 0;
    qsizetype at = 0;
    quint32 last = 0;
    int texts = 0, images = 0;
    while (at < emf.size()) {
        const quint32 type = u32(emf, at), size = u32(emf, at + 4);
        QVERIFY2(size >= 8 && size % 4 == 0 && at + size <= emf.size(), qPrintable(QString::number(at)));
        if (type == 84) {
            ++texts;
            const quint32 chars = u32(emf, at + 44), offString = u32(emf, at + 48), offDx = u32(emf, at + 72);
            QVERIFY(offString + 2 * chars <= size);
            QVERIFY(offDx + 4 * chars <= size);
            if (chars == 11) { // "Avaliação €": UTF-16 keeps every character
                const QString text = QString::fromUtf16(
                    reinterpret_cast<const char16_t*>(emf.constData() + at + offString), chars);
                QCOMPARE(text, QStringLiteral("Avaliação €"));
            }
        }
        if (type == 81) {
            ++images;
            QCOMPARE(u32(emf, at + 48), 80u);              // bitmap info right after the fixed part
            QCOMPARE(u32(emf, at + 56), 120u);             // bits after the 40-byte header
            QVERIFY(120 + u32(emf, at + 60) <= size);      // bits inside the record
            QCOMPARE(u16(emf, at + 80 + 14), quint16(24)); // 24 bits per pixel
        }
        last = type;
        at += size;
        ++records;
    }
    QCOMPARE(at, emf.size());
    QCOMPARE(u32(emf, 52), records);
    QCOMPARE(last, 14u); // EMR_EOF
    QVERIFY(texts > 10);
    QCOMPARE(images, 2);
}

void TestMetafile::placeableStructure()
{
    const QByteArray wmf = metafile::placeable(samplePage());
    QCOMPARE(u32(wmf, 0), 0x9AC6CDD7u);
    QCOMPARE(u16(wmf, 14), quint16(2540)); // units per inch: hundredths of a millimetre
    QCOMPARE(qint16(u16(wmf, 10)), qint16(21000));
    QCOMPARE(qint16(u16(wmf, 12)), qint16(29700));
    quint16 checksum = 0;
    for (int i = 0; i < 10; ++i)
        checksum ^= u16(wmf, 2 * i);
    QCOMPARE(u16(wmf, 20), checksum);
    const qsizetype header = 22;
    QCOMPARE(u16(wmf, header + 2), quint16(9));
    QCOMPARE(u16(wmf, header + 4), quint16(0x0300));
    QCOMPARE(qsizetype(u32(wmf, header + 6)) * 2, wmf.size() - header);
    const quint32 maxRecord = u32(wmf, header + 12);
    qsizetype at = header + 18;
    quint16 last = 0xFFFF;
    quint32 largest = 0;
    bool sawEuro = false;
    while (at < wmf.size()) {
        const quint32 words = u32(wmf, at);
        const quint16 function = u16(wmf, at + 4);
        QVERIFY(words >= 3 && at + 2 * qsizetype(words) <= wmf.size());
        if (function == 0x0A32 && u16(wmf, at + 10) == 11)
            sawEuro = wmf.mid(at + 14, 11) == QByteArray("Avalia\xE7\xE3o \x80"); // Windows-1252
        largest = std::max(largest, words);
        last = function;
        at += 2 * qsizetype(words);
    }
    QCOMPARE(at, wmf.size());
    QCOMPARE(last, quint16(0));
    QCOMPARE(maxRecord, largest);
    QVERIFY(sawEuro);
}

QTEST_MAIN(TestMetafile)
#include "tst_metafile.moc"
