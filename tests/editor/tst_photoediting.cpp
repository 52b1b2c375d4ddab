/*
 * Exercises an ImageEditor's photo commands, namely resizing, copying, pasting and adjusting,
 * together with the arithmetic that keeps width, height and percentage in step. Before a test
 * function or data row runs, init() builds a new editor holding a 120 by 90 gradient photo and one
 * vector object, and cleanup() tears it down. Dialogs the editor opens modally are answered by a
 * handler given to ScriptedInteraction, which has to be registered before the click that opens
 * them. Results are read back from the document, and the effect on the record from the host's
 * counter of editing requests.
 */
#include "editor/EditorHost.h"
#include "editor/ImageEditor.h"
#include "editor/Proportions.h"
#include "editor/ResizeDialog.h"
#include "platform/controls/ScriptedInteraction.h"
#include "platform/imageview/PreviewDialog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

namespace adj = imaging::adjust;
using proportions::Changed;
// Lets an Adjustment travel inside a QVariant, which is how the rows of adjustments_data() carry
// it. The macro has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(adj::Adjustment)

namespace {

// Plays the form around the editor: it counts the requests to put the photo record into editing,
// ignores the other notices and hands a scale text back unchanged.
struct TestHost : EditorHost
{
    int edits = 0;
    void editPhotoRecord() override { ++edits; }
    void writeZoomField(const QString&) override {}
    QString writeScaleField(const QString& text) override { return text; }
    void closeEditorWindow() override {}
};

// Gradients in all three channels, so every pixel differs from its neighbours.
Photo gradientPhoto(int w, int h)
{
    // Integer division keeps red and green between 20 and 219, and blue stays between 100 and 163,
    // so no channel leaves its byte. With w = 120, columns 0, 1 and 2 get red 20, 21 and 23.
    Photo p;
    p.image = QImage(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.image.setPixel(x, y, qRgb(x * 200 / w + 20, y * 200 / h + 20, (x + y) % 64 + 100));
    // Set explicitly because resampling() checks that the 150 dpi survive a change of size.
    p.dpiX = p.dpiY = 150;
    return p;
}

// Marks an optional that holds nothing in the tables below. No row may expect a real -1, since
// value_or(unset) could not tell the two apart; the negative row yields -4 and 0.
const qint64 unset = -1;

} // namespace

class TestPhotoEditing : public QObject
{
    Q_OBJECT
private:
    ImageEditor* m_editor = nullptr;
    // Lives as long as the test object while the editor is replaced between tests, so its counter
    // would carry over if init() did not reset it.
    TestHost m_host;
    ScriptedInteraction* m_ui = nullptr;
    Photo m_photo;

    VectorDocument* doc() const { return m_editor->document(); }
    // Finds a button by its object name. The result is null when the name is wrong, and the
    // callers use it without a check.
    QPushButton* button(const char* name) const
    {
        return m_editor->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    TfResize& dialog() const { return resizeDialog(m_editor); }

private Q_SLOTS:
    void init()
    {
        // Created before the editor and deleted after it, so the scripted answers exist for the
        // editor's whole life.
        m_ui = new ScriptedInteraction;
        m_editor = new ImageEditor;
        m_editor->setHost(&m_host);
        m_editor->resize(900, 600);
        m_editor->show();
        m_photo = gradientPhoto(120, 90);
        doc()->setPhoto(m_photo);
        // An object beside the photo, so the tests can show that resizing and pasting leave the
        // object list untouched.
        VectorObject line;
        line.points = {QPointF(10, 10), QPointF(100, 80), QPointF()};
        doc()->addObject(line);
        // Reset last, so that whatever the set-up asked of the host does not count in the test.
        m_host.edits = 0;
    }
    void cleanup()
    {
        delete m_editor;
        delete m_ui;
    }

    // ---------------------------------------------------------------- proportions

    void proportions_data()
    {
        // The three result columns hold what follow() wants written to the other fields, or unset
        // where a field is to be left alone. The field being typed in is unset in its own row.
        // Expected numbers carry the LL suffix because QTest demands the exact column type, here
        // qint64.
        QTest::addColumn<Changed>("changed");
        QTest::addColumn<int>("value");
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        QTest::addColumn<qint64>("percent");
        const QSize photo(1000, 750);
        QTest::newRow("width 500") << Changed::Width << 500 << photo << unset << 375LL << 50LL;
        QTest::newRow("width 401: 300.75 and 40.1")
            << Changed::Width << 401 << photo << unset << 301LL << 40LL;
        // The width follows from the rounded height, not from the percentage: 750 * 0.33 = 247.5
        // goes to 248, and 248 * 1000 / 750 = 330.67 gives 331, where 33 % of 1000 would have been
        // 330.
        QTest::newRow("percent 33: 247.5 to even, 330.67")
            << Changed::Percent << 33 << photo << 331LL << 248LL << unset;
        // Ties go to the even number, so 375.5 becomes 376; then 376 * 1001 / 751 = 501.17 gives
        // 501.
        QTest::newRow("percent 50 of 1001 x 751: 375.5 to even")
            << Changed::Percent << 50 << QSize(1001, 751) << 501LL << 376LL << unset;
        // Here the even neighbour lies below: 2.5 becomes 2, and 2 * 300 / 250 = 2.4 gives a width
        // of 2 rather than 3.
        QTest::newRow("percent 1 of 250 high: 2.5 to even")
            << Changed::Percent << 1 << QSize(300, 250) << 2LL << 2LL << unset;
        QTest::newRow("height leaves the percentage")
            << Changed::Height << 300 << photo << 400LL << unset << unset;
        QTest::newRow("height 301: 401.33") << Changed::Height << 301 << photo << 401LL << unset << unset;
        QTest::newRow("width not a number reads 0")
            << Changed::Width << proportions::wholeNumber("5oo") << photo << unset << 0LL << 0LL;
        QTest::newRow("negative width: -3.75 and -0.5 to even")
            << Changed::Width << -5 << photo << unset << -4LL << 0LL;
        // The products, such as 2000000000 * 750, exceed an int although the resulting height of
        // 1500000000 would fit in one.
        QTest::newRow("a large width does not overflow")
            << Changed::Width << 2000000000 << photo << unset << 1500000000LL << 200000000LL;
        // A zero side leaves no ratio to work with, so all three results stay empty instead of
        // dividing by zero.
        QTest::newRow("photo without width")
            << Changed::Width << 500 << QSize(0, 750) << unset << unset << unset;
        QTest::newRow("photo without height")
            << Changed::Percent << 50 << QSize(10, 0) << unset << unset << unset;
    }
    void proportions()
    {
        QFETCH(Changed, changed);
        QFETCH(int, value);
        QFETCH(QSize, photo);
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        QFETCH(qint64, percent);
        const proportions::Fields f = proportions::follow(changed, value, photo.width(), photo.height());
        QCOMPARE(f.width.value_or(unset), width);
        QCOMPARE(f.height.value_or(unset), height);
        QCOMPARE(f.percent.value_or(unset), percent);
    }

    void wholeNumbers_data()
    {
        // A text that is not a whole number within int reads as 0, so the caller cannot tell it
        // from a typed 0. 99999999999 lies above the int maximum of 2147483647.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("plain") << "640" << 640;
        QTest::newRow("blanks around") << " 640 " << 640;
        QTest::newRow("decimal") << "640.5" << 0;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("too long for an int") << "99999999999" << 0;
        QTest::newRow("negative") << "-7" << -7;
    }
    void wholeNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(proportions::wholeNumber(text), number);
    }

    // ---------------------------------------------------------------- the dialog

    // Typing into the fields with "Proporcional" checked, key by key as a person does; the guard
    // keeps each write from answering the others.
    void dialogKeepsProportions()
    {
        TfResize& d = dialog();
        // The size comes before show(), because showing the dialog is what fills the fields from
        // it.
        d.setPhotoSize(1000, 750);
        d.CheckBox1->setChecked(true);
        d.show();
        QCOMPARE(d.Edit1->text(), QStringLiteral("1000"));
        QCOMPARE(d.Edit2->text(), QStringLiteral("750"));
        d.Edit1->selectAll();
        // The selected text is replaced by the first key, so the field runs through 4, 40 and 401
        // and the other fields follow at each key. If the written 40 % were answered in turn, the
        // height would end at 300 and the width at 400 instead of 301 and 401.
        QTest::keyClicks(d.Edit1, QStringLiteral("401"));
        QCOMPARE(d.Edit2->text(), QStringLiteral("301"));
        QCOMPARE(d.RxSpinEdit1->value(), 40);
        d.Edit2->selectAll();
        QTest::keyClicks(d.Edit2, QStringLiteral("300"));
        QCOMPARE(d.Edit1->text(), QStringLiteral("400"));
        QCOMPARE(d.RxSpinEdit1->value(), 40); // the percentage stays
        // Set by program rather than typed; the spin box still makes the other two follow, height
        // first and width from it.
        d.RxSpinEdit1->setValue(33);
        QCOMPARE(d.Edit2->text(), QStringLiteral("248"));
        QCOMPARE(d.Edit1->text(), QStringLiteral("331"));
        // Unchecked, the three are independent.
        d.CheckBox1->setChecked(false);
        d.RxSpinEdit1->setValue(50);
        QCOMPARE(d.Edit1->text(), QStringLiteral("331"));
        QCOMPARE(d.Edit2->text(), QStringLiteral("248"));
        d.reject();
    }

    // "Proporcional" keeps its state from one showing to the next; the filter and the percentage
    // start afresh, and the fields show the photo's size again.
    void eachShowingStartsAfresh()
    {
        TfResize& d = dialog();
        d.setPhotoSize(640, 480);
        d.show();
        d.CheckBox1->setChecked(true);
        d.ComboBox1->setCurrentIndex(5);
        // Half of 480 is 240, and 240 * 640 / 480 gives the 320 checked next.
        d.RxSpinEdit1->setValue(50);
        QCOMPARE(d.Edit1->text(), QStringLiteral("320"));
        d.reject();
        d.setPhotoSize(800, 600);
        d.show();
        QVERIFY(d.CheckBox1->isChecked());
        QCOMPARE(d.ComboBox1->currentText(), QStringLiteral("None"));
        QCOMPARE(d.RxSpinEdit1->value(), 100);
        QCOMPARE(d.Edit1->text(), QStringLiteral("800"));
        QCOMPARE(d.Edit2->text(), QStringLiteral("600"));
        QCOMPARE(d.size(), QSize(340, 210));
        d.reject();
        // The check mark outlasts a showing, so it is taken off again for whoever uses the dialog
        // next.
        d.CheckBox1->setChecked(false);
    }

    // "Redimensionar Imagem" on the editor: the record goes into editing first; at OK the photo is
    // resampled to exactly the typed size with the chosen filter, the objects keep their pixel
    // coordinates; anything else leaves the photo alone.
    void resampling_data()
    {
        // The filter number serves twice, as the index in the combo box and as the ResampleFilter
        // value for the expected image, so the order of the list and of the enumeration must
        // agree. Rows that expect 120 by 90 are those where the photo stays as it was.
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<int>("filter");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("message");
        QTest::newRow("Lanczos3 smaller") << "61"
                                          << "50" << 5 << true << QSize(61, 50) << QString();
        QTest::newRow("Mitchell larger") << "300"
                                         << "100" << 6 << true << QSize(300, 100) << QString();
        QTest::newRow("None") << "240"
                              << "45" << 0 << true << QSize(240, 45) << QString();
        QTest::newRow("cancel") << "61"
                                << "50" << 5 << false << QSize(120, 90) << QString();
        // The height ends in the letter O, so it reads as 0. Like a typed zero, it is turned down
        // without a message.
        QTest::newRow("height not a number") << "61"
                                             << "5O" << 1 << true << QSize(120, 90) << QString();
        QTest::newRow("width zero") << "0"
                                    << "50" << 1 << true << QSize(120, 90) << QString();
        // 60000 * 60000 is 3.6 thousand million pixels. Unlike an unreadable size, this one is
        // refused with a message.
        QTest::newRow("beyond what the program takes")
            << "60000"
            << "60000" << 1 << true << QSize(120, 90)
            << QStringLiteral(
                   "A imagem não foi redimensionada: 60000 × 60000 pixels é mais do que o programa aceita.");
    }
    void resampling()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(int, filter);
        QFETCH(bool, ok);
        QFETCH(QSize, size);
        QFETCH(QString, message);
        const ObjectList objects = doc()->objects();
        QString caption;
        // Runs in place of the dialog's modal loop, inside the click further down; what it returns
        // is taken as the dialog's result. The cast relies on that click opening a TfResize.
        // show() has to come before the texts are set, since showing puts the photo's own size
        // back into the fields.
        m_ui->onModal([&](QDialog& shown) {
            auto& d = static_cast<TfResize&>(shown);
            d.show();
            caption = d.windowTitle();
            d.Edit1->setText(width);
            d.Edit2->setText(height);
            d.ComboBox1->setCurrentIndex(filter);
            d.hide();
            return ok ? QDialog::Accepted : QDialog::Rejected;
        });
        m_editor->RedimencionarImagem1Click();
        QCOMPARE(caption, QStringLiteral("Redimencionar Imagem"));
        // One request in every row, cancelled ones included, because the record goes into editing
        // before the dialog opens.
        QCOMPARE(m_host.edits, 1);
        QCOMPARE(doc()->photo().image.size(), size);
        // With the size unchanged the pixels must be the original ones too, which a resampling to
        // the same size might not give.
        if (size != m_photo.image.size())
            QCOMPARE(doc()->photo().image,
                     imaging::resample(m_photo.image, size, imaging::ResampleFilter(filter)));
        else
            QCOMPARE(doc()->photo().image, m_photo.image);
        QCOMPARE(doc()->photo().dpiX, 150.0);
        QCOMPARE(doc()->objects(), objects);
        // Compared as a whole list, so an unexpected extra message fails the row as well.
        QCOMPARE(m_ui->messages(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // ---------------------------------------------------------------- clipboard

    // A polygon's bounding rectangle goes onto the clipboard, white where the polygon does not
    // reach; pasted back it becomes the photo. Neither puts the record into editing.
    void clipboardRoundTrip()
    {
        // The bounding rectangle is 60 by 60 with its corner at (20, 10), so pixel (x, y) of the
        // copy is pixel (x + 20, y + 10) of the photo.
        const QPolygonF triangle{QPointF(20, 10), QPointF(80, 10), QPointF(20, 70)};
        m_editor->view()->setSelection({triangle});
        button("BtnCopiar")->click();
        // The clipboard may hand the image back in another format, and QImage's comparison takes
        // the format into account.
        const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(copied.size(), QSize(60, 60));
        QCOMPARE(copied.pixel(0, 0), m_photo.image.pixel(20, 10));   // a corner inside
        QCOMPARE(copied.pixel(10, 30), m_photo.image.pixel(30, 40)); // inside
        QCOMPARE(copied.pixel(55, 55), qRgb(255, 255, 255));         // beyond the slanted side
        // Next to the slanted side its pixel centres decide.
        QCOMPARE(copied.pixel(58, 0), m_photo.image.pixel(78, 10));
        // In the copy the slanted side is x + y = 60. The centre of (58, 0) adds up to 59 and is
        // inside; that of (59, 1) adds up to 61 and is white.
        QCOMPARE(copied.pixel(59, 1), qRgb(255, 255, 255));
        QCOMPARE(doc()->photo().image, m_photo.image);

        // The pasted photo is just 60 by 60 while the line reaches to (100, 80); the objects are
        // neither cut nor moved to fit.
        const ObjectList objects = doc()->objects();
        button("BtnColar")->click();
        QCOMPARE(doc()->photo().image, copied);
        QCOMPARE(doc()->objects(), objects);
        QCOMPARE(m_host.edits, 0);

        // Without a selection the whole photo goes.
        doc()->setPhoto(m_photo);
        // Pasting has replaced the photo, so it is set again before the selection goes.
        m_editor->view()->removeSelection();
        button("BtnCopiar")->click();
        QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), m_photo.image);
    }

    void pastingTextChangesNothing()
    {
        // The clipboard holds no image, so the paste must keep the photo and must not open a
        // dialog either.
        QGuiApplication::clipboard()->setText(QStringLiteral("não é imagem"));
        button("BtnColar")->click();
        QCOMPARE(doc()->photo().image, m_photo.image);
        QVERIFY(m_ui->shown().isEmpty());
    }

    // ---------------------------------------------------------------- adjustments

    // Both buttons put the record into editing first. OK applies the page shown to the selection
    // (only inside it) or to the whole photo; Cancel changes nothing.
    void adjustments_data()
    {
        // The first three columns are object names looked up in the widgets. The adjustment is
        // what apply() is called with for the expected image; cancelled rows leave it empty
        // because it is not read there.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<QVariant>("adjustment");
        // Wrapped in Adjustment before it goes into the QVariant, since value<adj::Adjustment>()
        // has to find exactly that type.
        const QVariant brighter = QVariant::fromValue(adj::Adjustment(adj::ContrastBrightness{0, 40}));
        QTest::newRow("brightness, whole photo") << "BtnAjusteCor"
                                                 << "ContrasteeBrilho"
                                                 << "Brilho" << 40 << true << false << brighter;
        QTest::newRow("brightness, in a selection") << "BtnAjusteCor"
                                                    << "ContrasteeBrilho"
                                                    << "Brilho" << 40 << true << true << brighter;
        QTest::newRow("brightness, cancelled") << "BtnAjusteCor"
                                               << "ContrasteeBrilho"
                                               << "Brilho" << 40 << false << false << QVariant();
        QTest::newRow("hue, whole photo") << "BtnAjusteCor"
                                          << "HSV"
                                          << "Matizgraus" << 90 << true << false
                                          << QVariant::fromValue(adj::Adjustment(adj::Hsv{90, 0, 0}));
        QTest::newRow("quarter turn, whole photo")
            << "Button15"
            << "RotacaoeEspelhamento"
            << "Angulograusantihorario" << 90 << true << false
            << QVariant::fromValue(adj::Adjustment(adj::RotateFlip{90, false, false}));
        QTest::newRow("quarter turn, in a selection")
            << "Button15"
            << "RotacaoeEspelhamento"
            << "Angulograusantihorario" << 90 << true << true
            << QVariant::fromValue(adj::Adjustment(adj::RotateFlip{90, false, false}));
        QTest::newRow("erosion, cancelled") << "Button15"
                                            << "Morfologia"
                                            << "Tamanhopixels" << 5 << false << true << QVariant();
    }
    void adjustments()
    {
        QFETCH(QString, button);
        QFETCH(QString, page);
        QFETCH(QString, control);
        QFETCH(int, value);
        QFETCH(bool, ok);
        QFETCH(bool, selection);
        QFETCH(QVariant, adjustment);
        // Covers columns 30 to 69 and rows 20 to 49, well inside the 120 by 90 photo.
        const QPolygonF area(QRectF(30, 20, 40, 30));
        if (selection) m_editor->view()->setSelection({area});
        bool previewed = false;
        // Answers the preview dialog during the click below. The control is looked up on the
        // current page alone, so the page has to be chosen first.
        m_ui->onModal([&](QDialog& shown) {
            auto& d = static_cast<PreviewDialog&>(shown);
            d.show();
            d.tabs()->setCurrentWidget(d.tabs()->findChild<QWidget*>(page));
            auto* box = d.tabs()->currentWidget()->findChild<QSpinBox*>(control);
            // QVERIFY returns without a value, which a lambda with an int result cannot do, so a
            // wrong name ends the run here.
            if (!box) qFatal("no control %s", qPrintable(control));
            box->setValue(value);
            // Brings the preview up to date at once, so the comparison that follows sees the new
            // value.
            d.refreshPreview();
            previewed = d.resultPreview() != d.originalPreview();
            if (!ok) {
                d.reject();
                // Cast to int so that both return statements give the lambda the same type as
                // d.result().
                return int(QDialog::Rejected);
            }
            d.accept();
            return d.result();
        });
        // The fetched string named button hides the member function, hence this->.
        QTest::mouseClick(this->button(qPrintable(button)), Qt::LeftButton);
        QCOMPARE(m_host.edits, 1);
        QVERIFY(previewed);
        if (!ok) {
            QCOMPARE(doc()->photo().image, m_photo.image);
            return;
        }
        const adj::Adjustment a = adjustment.value<adj::Adjustment>();
        if (!selection) {
            QCOMPARE(doc()->photo().image, adj::apply(m_photo.image, a));
            return;
        }
        // Inside the selection the pixels are those of the adjusted rectangle; outside, the photo's.
        const QImage inside = adj::apply(m_photo.image.copy(area.boundingRect().toRect()), a, true);
        const QImage& now = doc()->photo().image;
        QCOMPARE(now.size(), m_photo.image.size());
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x) {
                // Pixel centres decide, so they do not fall on the rectangle's edges: column 69
                // has its centre at 69.5 and is inside, column 70 at 70.5 is outside. Subtracting
                // 30 and 20 keeps the index within 0 to 39 and 0 to 29.
                const QRgb expected = area.boundingRect().contains(QPointF(x + 0.5, y + 0.5))
                                          ? inside.pixel(x - 30, y - 20)
                                          : m_photo.image.pixel(x, y);
                // Compared pixel by pixel so that a failure names the first place that differs.
                if (now.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
            }
    }
};

// Supplies main() with a QApplication, which the widgets need. The class is declared in a .cpp, so
// its moc output has to be included after it.
QTEST_MAIN(TestPhotoEditing)
#include "tst_photoediting.moc"
