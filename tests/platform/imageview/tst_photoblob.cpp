#include "platform/imageview/PhotoBlob.h"
#include "platform/imageview/VectorDocument.h"

#include <QBuffer>
#include <QPainter>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>
#include <zlib.h>

namespace {

Photo testPhoto(int w = 64, int h = 48, double dpi = 72)
{
    Photo p;
    p.image = QImage(w, h, QImage::Format_RGB32);
    QPainter painter(&p.image);
    painter.fillRect(p.image.rect(), QColor(40, 90, 160));
    painter.fillRect(QRect(w / 4, h / 4, w / 2, h / 2), QColor(230, 200, 30));
    painter.end();
    p.dpiX = p.dpiY = dpi;
    return p;
}

ObjectBlock sampleBlock()
{
    ObjectBlock b;
    b.measureScale = 2.5;
    VectorObject line;
    line.points = {QPointF(1.5, 2.25), QPointF(30, 40), QPointF()};
    line.style.lineColor = QColor(10, 20, 30);
    line.style.lineStyle = LineStyle::DashDot;
    line.style.lineWidth = 7;
    line.style.startMark = LineEnd::Inwards;
    line.style.endMark = LineEnd::Outwards;
    line.style.movable = false;
    b.objects << line;
    VectorObject box;
    box.kind = ObjectKind::Box;
    box.points = {QPointF(-5, -6), QPointF(1e6, 3), QPointF()};
    box.style.fillColor = QColor(255, 255, 0, 128);
    box.style.fillStyle = FillStyle::DiagCross;
    box.style.lineStyle = LineStyle::InsideFrame;
    box.style.visible = false;
    b.objects << box;
    VectorObject ruler;
    ruler.kind = ObjectKind::Ruler;
    ruler.rulerUnit = ieuMILLIMETERS;
    ruler.points = {QPointF(0, 0), QPointF(72, 0), QPointF()};
    ruler.style.selectable = false;
    ruler.style.sizeable = false;
    b.objects << ruler;
    VectorObject angle;
    angle.kind = ObjectKind::Angle;
    angle.points = {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)};
    angle.style.lineStyle = LineStyle::None;
    b.objects << angle;
    return b;
}

// A JPEG whose header reads well but whose decoding fails at the end: a second frame header
// before its EOI.
QByteArray failsAfterTheHeader()
{
    QByteArray jpeg = encodeJpeg(testPhoto());
    const qsizetype sof = jpeg.indexOf("\xff\xc0");
    const int length = (uchar(jpeg[sof + 2]) << 8) | uchar(jpeg[sof + 3]);
    jpeg.insert(jpeg.size() - 2, jpeg.mid(sof, 2 + length));
    return jpeg;
}

} // namespace

class TestPhotoBlob : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void blockRoundTrip()
    {
        const ObjectBlock b = sampleBlock();
        const QByteArray jpegLike("\xff\xd8 image bytes \xff\xd9", 17);
        const ObjectBlockRead r = readObjectBlock(jpegLike + encodeObjectBlock(b));
        QCOMPARE(r.status, ObjectBlockRead::Status::Ok);
        QCOMPARE(r.imageSize, jpegLike.size());
        QCOMPARE(r.block.measureScale, 2.5);
        QCOMPARE(r.block.objects.size(), b.objects.size());
        for (qsizetype i = 0; i < b.objects.size(); ++i) {
            QCOMPARE(r.block.objects[i].kind, b.objects[i].kind);
            QCOMPARE(r.block.objects[i].points, b.objects[i].points);
            QCOMPARE(r.block.objects[i].rulerUnit, b.objects[i].rulerUnit);
            QCOMPARE(r.block.objects[i].style.lineColor.rgba(), b.objects[i].style.lineColor.rgba());
            QCOMPARE(r.block.objects[i].style.fillColor.rgba(), b.objects[i].style.fillColor.rgba());
            QVERIFY(r.block.objects[i].style == b.objects[i].style);
        }
        QVERIFY(r.block == b);
    }

    void emptyBlock()
    {
        const ObjectBlockRead r = readObjectBlock(QByteArray("abc") + encodeObjectBlock({}));
        QCOMPARE(r.status, ObjectBlockRead::Status::Ok);
        QVERIFY(r.block.objects.isEmpty());
        QCOMPARE(r.block.measureScale, 1.0);
    }

    void noBlock()
    {
        const ObjectBlockRead r = readObjectBlock(QByteArray("just a picture"));
        QCOMPARE(r.status, ObjectBlockRead::Status::None);
        QCOMPARE(r.imageSize, 14);
    }

    void damagedBlocks_data()
    {
        QTest::addColumn<int>("offsetFromEnd"); // byte changed, counted from the end
        QTest::addColumn<int>("status");
        const QByteArray block = encodeObjectBlock(sampleBlock());
        QTest::newRow("payload byte") << int(block.size() - 30) << int(ObjectBlockRead::Status::Damaged);
        QTest::newRow("size field") << 20 << int(ObjectBlockRead::Status::Damaged);
        QTest::newRow("checksum field") << 16 << int(ObjectBlockRead::Status::Damaged);
        QTest::newRow("version field") << 12 << int(ObjectBlockRead::Status::UnknownVersion);
        QTest::newRow("magic") << 1 << int(ObjectBlockRead::Status::None);
    }
    void damagedBlocks()
    {
        QFETCH(int, offsetFromEnd);
        QFETCH(int, status);
        QByteArray blob = QByteArray(100, 'x') + encodeObjectBlock(sampleBlock());
        blob[blob.size() - offsetFromEnd] = char(blob[blob.size() - offsetFromEnd] ^ 0x5a);
        QCOMPARE(int(readObjectBlock(blob).status), status);
    }

    void outOfRangeValuesAreRefused_data()
    {
        QTest::addColumn<int>("offset"); // into the payload
        QTest::addColumn<quint8>("value");
        QTest::newRow("kind") << 12 << quint8(9);
        QTest::newRow("flags") << 13 << quint8(0x10);
        QTest::newRow("line style") << 14 << quint8(7);
        QTest::newRow("fill style") << 15 << quint8(8);
        QTest::newRow("start mark") << 16 << quint8(3);
        QTest::newRow("ruler unit") << 18 << quint8(8);
        QTest::newRow("line width 0") << 28 << quint8(0);
        QTest::newRow("object count") << 8 << quint8(200);
        QTest::newRow("point is NaN") << 39 << quint8(0xff);
    }
    void outOfRangeValuesAreRefused()
    {
        // Payloads with a correct checksum whose values cannot be: refused, never taken half-way.
        QFETCH(int, offset);
        QFETCH(quint8, value);
        ObjectBlock b;
        b.objects << VectorObject();
        const QByteArray block = encodeObjectBlock(b);
        QByteArray payload = block.left(block.size() - kObjectBlockTrailerSize);
        payload[offset] = char(value);
        if (offset == 39) payload[38] = char(0xf8); // exponent all ones: NaN
        QByteArray trailer = block.mid(payload.size());
        qToLittleEndian<quint32>(
            quint32(crc32(0, reinterpret_cast<const Bytef*>(payload.constData()), uInt(payload.size()))),
            trailer.data() + 4);
        const ObjectBlockRead r = readObjectBlock(QByteArray("img") + payload + trailer);
        QCOMPARE(r.status, ObjectBlockRead::Status::Damaged);
        QVERIFY(!r.problem.isEmpty());
    }

    void truncatedBlobs()
    {
        const QByteArray blob = encodePhotoBlob(testPhoto(), sampleBlock());
        for (qsizetype cut = 1; cut < 200; cut += 7) {
            const ObjectBlockRead r = readObjectBlock(blob.left(blob.size() - cut));
            QVERIFY(r.status != ObjectBlockRead::Status::Ok);
            QVERIFY(r.imageSize <= blob.size());
        }
    }

    void photoBlobRoundTrip()
    {
        const Photo photo = testPhoto(640, 480, 150);
        const QByteArray blob = encodePhotoBlob(photo, sampleBlock());
        QVERIFY(blob.startsWith("\xff\xd8"));
        const PhotoBlobRead r = decodePhotoBlob(blob);
        QVERIFY(r.problem.isEmpty());
        QVERIFY(r.hasObjects);
        QVERIFY(r.block == sampleBlock());
        QCOMPARE(r.photo.image.size(), photo.image.size());
        QCOMPARE(r.photo.dpiX, 150.0);
        QCOMPARE(r.photo.dpiY, 150.0);
        // Quality 100: colours of flat areas come back almost exactly.
        const QColor c = r.photo.image.pixelColor(320, 240);
        QVERIFY(std::abs(c.red() - 230) <= 2 && std::abs(c.green() - 200) <= 2 &&
                std::abs(c.blue() - 30) <= 3);
        // Saving what was read gives the same objects again.
        const PhotoBlobRead again = decodePhotoBlob(encodePhotoBlob(r.photo, r.block));
        QVERIFY(again.block == r.block);
    }

    void storedQualityIsKept_data()
    {
        QTest::addColumn<int>("quality");
        for (int q : {100, 95, 80, 75, 50, 30, 10})
            QTest::addRow("%d", q) << q;
    }
    void storedQualityIsKept()
    {
        // Saving a photo read back must neither grow nor degrade it: the quality is read from the JPEG.
        QFETCH(int, quality);
        Photo p = testPhoto(96, 64);
        QCOMPARE(p.jpegQuality, 100);
        p.jpegQuality = quality;
        const PhotoBlobRead first = decodePhotoBlob(encodePhotoBlob(p, {}));
        QVERIFY(std::abs(first.photo.jpegQuality - quality) <= 1);
        const PhotoBlobRead second = decodePhotoBlob(encodePhotoBlob(first.photo, {}));
        QCOMPARE(second.photo.jpegQuality, first.photo.jpegQuality);
    }

    void photoWithoutResolution()
    {
        Photo p = testPhoto();
        p.dpiX = p.dpiY = 0;
        const PhotoBlobRead r = decodePhotoBlob(encodePhotoBlob(p, {}));
        QCOMPARE(r.photo.dpiX, 0.0);
        VectorDocument doc;
        doc.load(r);
        QCOMPARE(doc.dpiX(), measure::kAssumedDpi);
    }

    void damagedBlockStillShowsThePhoto_data()
    {
        QTest::addColumn<QByteArray>("blob");
        QTest::addColumn<bool>("problem");
        const QByteArray jpeg = encodeJpeg(testPhoto());
        const QByteArray block = encodeObjectBlock(sampleBlock());
        QByteArray flipped = jpeg + block;
        flipped[jpeg.size() + 20] = char(flipped[jpeg.size() + 20] ^ 0xff);
        QByteArray newer = jpeg + block;
        qToLittleEndian<quint16>(7, newer.data() + newer.size() - 12);
        QTest::newRow("plain JPEG") << jpeg << false;
        QTest::newRow("flipped payload byte") << flipped << true;
        QTest::newRow("newer version") << newer << true;
        QTest::newRow("end of block lost")
            << QByteArray(jpeg + block).left(jpeg.size() + block.size() - 10) << true;
        QTest::newRow("trailer claims more than there is") << [&] {
            QByteArray b = jpeg + block;
            qToLittleEndian<quint32>(0x7fffffff, b.data() + b.size() - 20);
            return b;
        }() << true;
    }
    void damagedBlockStillShowsThePhoto()
    {
        QFETCH(QByteArray, blob);
        QFETCH(bool, problem);
        const PhotoBlobRead r = decodePhotoBlob(blob);
        QCOMPARE(r.photo.image.size(), QSize(64, 48));
        QCOMPARE(!r.problem.isEmpty(), problem);
        QVERIFY(!r.hasObjects);
    }

    // Adding an object to a photo whose block is damaged keeps the image bytes and writes a new block
    // after them: the save must never trust the damaged trailer's idea of where the image ends.
    void resavingADamagedBlockKeepsTheWholeJpeg_data()
    {
        QTest::addColumn<QByteArray>("blob");
        const QByteArray jpeg = encodeJpeg(testPhoto());
        const QByteArray block = encodeObjectBlock(sampleBlock());
        const auto withSize = [&](qint64 payloadSize) {
            QByteArray b = jpeg + block;
            qToLittleEndian<quint32>(quint32(payloadSize), b.data() + b.size() - 20);
            return b;
        };
        const qint64 payload = block.size() - kObjectBlockTrailerSize;
        QTest::newRow("size reaches into the JPEG") << withSize(payload + 200);
        QTest::newRow("size reaches to the start") << withSize(jpeg.size() + payload);
        QTest::newRow("size short of the payload") << withSize(payload - 40);
        QTest::newRow("size beyond the data") << withSize(0x7fffffff);
        QByteArray crc = jpeg + block;
        crc[crc.size() - 16] = char(crc[crc.size() - 16] ^ 0x5a);
        QTest::newRow("checksum field") << crc;
        QByteArray flipped = jpeg + block;
        flipped[jpeg.size() + 20] = char(flipped[jpeg.size() + 20] ^ 0xff);
        QTest::newRow("payload byte") << flipped;
        QTest::newRow("end of block lost") << QByteArray(jpeg + block).left(jpeg.size() + block.size() - 10);
        QTest::newRow("no block") << jpeg;
    }
    void resavingADamagedBlockKeepsTheWholeJpeg()
    {
        QFETCH(QByteArray, blob);
        const QByteArray jpeg = encodeJpeg(testPhoto());
        const qsizetype kept = photoImageBytes(blob);
        QVERIFY(kept >= jpeg.size());
        ObjectBlock changed;
        changed.objects << sampleBlock().objects.first();
        const QByteArray saved = blob.first(kept) + encodeObjectBlock(changed);
        QVERIFY(saved.startsWith(jpeg));
        const PhotoBlobRead r = decodePhotoBlob(saved);
        QCOMPARE(r.photo.image.size(), QSize(64, 48));
        QVERIFY(r.hasObjects);
        QCOMPARE(r.block, changed);
    }

    void garbageIsNotAPhoto()
    {
        const PhotoBlobRead r = decodePhotoBlob(QByteArray(500, '\x42'));
        QVERIFY(r.photo.image.isNull());
        QVERIFY(!r.problem.isEmpty());
        QVERIFY(decodePhotoBlob(QByteArray()).problem.isEmpty());
    }

    // Reading deferred tells the same as reading at once: problems, objects, resolution, quality and
    // size, and the pixels decoded later are the same.
    void deferredReadTellsTheSame_data()
    {
        QTest::addColumn<QByteArray>("blob");
        const QByteArray jpeg = encodeJpeg(testPhoto(), 90);
        const QByteArray block = encodeObjectBlock(sampleBlock());
        QByteArray flipped = jpeg + block;
        flipped[jpeg.size() + 20] = char(flipped[jpeg.size() + 20] ^ 0xff);
        QByteArray png;
        QBuffer buffer(&png);
        testPhoto().image.save(&buffer, "PNG");
        QTest::newRow("with objects") << jpeg + block;
        QTest::newRow("plain JPEG") << jpeg;
        QTest::newRow("damaged block") << flipped;
        QTest::newRow("end of block lost") << QByteArray(jpeg + block).left(jpeg.size() + block.size() - 10);
        QTest::newRow("JPEG cut short") << jpeg.chopped(40);
        QTest::newRow("fails after the header") << failsAfterTheHeader() + block;
        QTest::newRow("PNG") << png + block;
        QTest::newRow("garbage") << QByteArray(500, '\x42');
    }
    void deferredReadTellsTheSame()
    {
        QFETCH(QByteArray, blob);
        const PhotoBlobRead now = decodePhotoBlob(blob);
        const PhotoBlobRead later = decodePhotoBlob(blob, PhotoPixels::Deferred);
        QCOMPARE(later.hasObjects, now.hasObjects);
        QVERIFY(later.block == now.block);
        // Data that fails only once decoding has begun is found when the pixels are.
        if (QTest::currentDataTag() != QByteArrayLiteral("fails after the header")) {
            QCOMPARE(later.problem, now.problem);
            QCOMPARE(later.photo.dpiX, now.photo.dpiX);
            QCOMPARE(later.photo.jpegQuality, now.photo.jpegQuality);
        }
        VectorDocument doc;
        doc.load(later);
        QCOMPARE(doc.photoDecoded(), later.deferred.isNull());
        if (!doc.photoDecoded()) QCOMPARE(doc.photoSize(), later.deferred.size);
        QCOMPARE(doc.photo().image, now.photo.image);
        QCOMPARE(doc.photoSize(), now.photo.image.size());
        QVERIFY(doc.photoDecoded());
    }

    // A deferred photo is shown from the smallest reduction the decoder makes that is at least the
    // size shown (reduced sizes round up); larger than half, the full photo is decoded.
    void showingDecodesOnlyWhatIsShown_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("an eighth") << QSize(640, 480) << QSize(80, 60) << QSize(80, 60);
        QTest::newRow("just over an eighth") << QSize(640, 480) << QSize(81, 60) << QSize(160, 120);
        QTest::newRow("a fifth") << QSize(640, 480) << QSize(128, 96) << QSize(160, 120);
        QTest::newRow("half") << QSize(640, 480) << QSize(320, 240) << QSize(320, 240);
        QTest::newRow("over half") << QSize(640, 480) << QSize(320, 241) << QSize(640, 480);
        QTest::newRow("odd size, rounded up") << QSize(641, 479) << QSize(81, 60) << QSize(81, 60);
    }
    void showingDecodesOnlyWhatIsShown()
    {
        QFETCH(QSize, photo);
        QFETCH(QSize, shown);
        QFETCH(QSize, expected);
        const Photo p = testPhoto(photo.width(), photo.height(), 150);
        const QByteArray blob = encodePhotoBlob(p, sampleBlock());
        VectorDocument doc;
        doc.load(decodePhotoBlob(blob, PhotoPixels::Deferred));
        const QImage image = doc.photoToShow(shown);
        QCOMPARE(image.size(), expected);
        QCOMPARE(doc.photoDecoded(), expected == photo);
        QCOMPARE(doc.photoSize(), photo);
        // Whatever was shown, saving stores the full photo as reading it at once would.
        VectorDocument now;
        now.load(decodePhotoBlob(blob));
        QCOMPARE(doc.blob(), now.blob());
    }

    // Pixels that fail after a good header leave no photo, as when it cannot be read at all, and
    // the view is told.
    void pixelsLostAfterTheHeader()
    {
        VectorDocument doc;
        doc.load(decodePhotoBlob(failsAfterTheHeader(), PhotoPixels::Deferred));
        QCOMPARE(doc.photoSize(), QSize(64, 48));
        QSignalSpy changed(&doc, &VectorDocument::photoChanged);
        QVERIFY(doc.photoToShow(QSize(16, 12)).isNull());
        QVERIFY(doc.photo().image.isNull());
        QVERIFY(doc.photoSize().isEmpty());
        QVERIFY(changed.wait(1000));
        QVERIFY(doc.blob().isEmpty());
    }

    void undoRedo()
    {
        VectorDocument doc;
        VectorObject o;
        o.points = {QPointF(0, 0), QPointF(10, 0), QPointF()};
        doc.addObject(o);
        doc.beginChange();
        for (int i = 0; i < 5; ++i)
            doc.moveObjects({0}, QPointF(1, 2));
        doc.endChange();
        QCOMPARE(doc.object(0).points[0], QPointF(5, 10));
        doc.setSelected(0, true);
        doc.undo(); // the whole drag is one step
        QCOMPARE(doc.object(0).points[0], QPointF(0, 0));
        QVERIFY(doc.isSelected(0)); // kept: the object is still the same one
        doc.undo();
        QCOMPARE(doc.count(), 0);
        QVERIFY(!doc.canUndo());
        doc.redo();
        doc.redo();
        QCOMPARE(doc.object(0).points[0], QPointF(5, 10));
        doc.undo();
        doc.setPoint(0, 1, QPointF(50, 50)); // a new change forgets the redo
        QVERIFY(!doc.canRedo());
    }
};

QTEST_GUILESS_MAIN(TestPhotoBlob)
#include "tst_photoblob.moc"
