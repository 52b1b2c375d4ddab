#include "core/AppError.h"
#include "core/TextForm.h"
#include "editor/CalibrationDialog.h"
#include "editor/EditorHost.h"
#include "editor/ImageEditor.h"
#include "platform/controls/ScriptedInteraction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

namespace {

struct TestHost : EditorHost
{
    int edits = 0;
    QString zoom;
    QString scale;
    bool failEdit = false;
    bool closed = false;
    void editPhotoRecord() override
    {
        if (failEdit) throw AppError(QStringLiteral("Dataset not in edit or insert mode"));
        ++edits;
    }
    void writeZoomField(const QString& text) override { zoom = text; }
    QString writeScaleField(const QString& text) override { return scale = text; }
    void closeEditorWindow() override { closed = true; }
};

Photo makePhoto(int w, int h, double dpi)
{
    Photo p;
    p.image = QImage(w, h, QImage::Format_RGB32);
    QPainter painter(&p.image);
    painter.fillRect(p.image.rect(), QColor(90, 120, 90));
    painter.end();
    p.dpiX = p.dpiY = dpi;
    return p;
}

const QMap<QString, QString>& toolNames()
{
    static const QMap<QString, QString> names = {
        {"Arrastar", "SpeedButton8"},   {"Objeto", "SpeedButton13"}, {"Retângulo", "SpeedButton7"},
        {"Poligono", "SpeedButton11"},  {"Área", "SpeedButton2"},    {"Perímetro", "SpeedButton3"},
        {"Distancia", "SpeedButton15"}, {"Ângulo", "SpeedButton19"}, {"Linha", "SpeedButton5"},
        {"Caixa", "SpeedButton6"},      {"Regua", "SpeedButton17"}};
    return names;
}

} // namespace

class TestImageEditor : public QObject
{
    Q_OBJECT
private:
    ImageEditor* m_editor = nullptr;
    TestHost* m_host = nullptr;
    ScriptedInteraction* m_ui = nullptr;

    ImageView* view() const { return m_editor->view(); }
    VectorDocument* doc() const { return m_editor->document(); }
    template <typename T> T* child(const char* name) const
    {
        T* w = m_editor->findChild<T*>(QString::fromUtf8(name));
        if (!w) qFatal("no child %s", name);
        return w;
    }
    QToolButton* tool(const QString& caption) const
    {
        return m_editor->findChild<QToolButton*>(toolNames().value(caption));
    }
    void click(const QString& caption) { QTest::mouseClick(tool(caption), Qt::LeftButton); }
    QPoint at(QPointF imagePoint) const { return view()->toView(imagePoint).toPoint(); }
    QWidget* vp() const { return view()->viewport(); }
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(vp(), Qt::LeftButton, mods, at(from));
        QTest::mouseMove(vp(), at((from + to) / 2));
        QTest::mouseMove(vp(), at(to));
        QTest::mouseRelease(vp(), Qt::LeftButton, mods, at(to));
    }
    void clickAt(QPointF p, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(vp(), Qt::LeftButton, mods, at(p));
    }
    int addLine(QPointF a, QPointF b)
    {
        VectorObject o;
        o.points = {a, b, QPointF()};
        return doc()->addObject(o);
    }
    void answerCalibration(const QString& length, int unit)
    {
        m_ui->onModal([length, unit](QDialog& d) {
            auto& dialog = dynamic_cast<CalibrationDialog&>(d);
            dialog.Comprimento->setText(length);
            dialog.Unidade->setCurrentIndex(dialog.Unidade->findData(unit));
            return int(QDialog::Accepted);
        });
    }
    void wheel(QWidget* target, int delta)
    {
        const QPointF pos(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent e(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void init()
    {
        m_ui = new ScriptedInteraction;
        m_host = new TestHost;
        m_editor = new ImageEditor;
        m_editor->setHost(m_host);
        m_editor->resize(1000, 700);
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor));
        doc()->setPhoto(makePhoto(400, 300, 72));
        m_editor->activate();
        m_host->edits = 0;
    }
    void cleanup()
    {
        delete m_editor;
        delete m_host;
        delete m_ui;
    }

    // ------------------------------------------------------------ modes

    void toolClicks_data()
    {
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<int>("mouse");
        QTest::addColumn<int>("vector");
        QTest::addColumn<bool>("selectionKept");
        QTest::addColumn<bool>("edited");
        QTest::newRow("after activation") << ""
                                          << "Objeto" << 0 << int(vmObjectSelect) << true << false;
        QTest::newRow("rectangle") << "Retângulo"
                                   << "Retângulo" << int(miSelect) << 0 << true << false;
        QTest::newRow("rectangle then area")
            << "Retângulo Área"
            << "Retângulo Área" << int(miSelect) << int(vmArea) << true << false;
        QTest::newRow("rectangle, area, line") << "Retângulo Área Linha"
                                               << "Linha" << 0 << int(vmLine) << false << true;
        QTest::newRow("area then perimeter")
            << "Retângulo Área Perímetro"
            << "Retângulo Perímetro" << int(miSelect) << int(vmPerimeter) << true << false;
        QTest::newRow("drag while perimeter")
            << "Perímetro Arrastar"
            << "Perímetro Arrastar" << int(miScroll) << int(vmPerimeter) << false << false;
        QTest::newRow("second click on box") << "Caixa Caixa"
                                             << "Caixa" << 0 << int(vmBox) << false << true;
        QTest::newRow("polygon replaces rectangle")
            << "Retângulo Poligono"
            << "Poligono" << int(miSelectPolygon) << 0 << true << false;
        QTest::newRow("drag ends line") << "Linha Arrastar"
                                        << "Arrastar" << int(miScroll) << 0 << false << true;
        QTest::newRow("object") << "Retângulo Objeto"
                                << "Objeto" << 0 << int(vmObjectSelect) << false << true;
        QTest::newRow("distance") << "Distancia"
                                  << "Distancia" << 0 << int(vmDistance) << false << false;
        QTest::newRow("angle") << "Ângulo"
                               << "Ângulo" << 0 << int(vmAngle) << false << true;
        QTest::newRow("ruler") << "Regua"
                               << "Regua" << 0 << int(vmRuler) << false << true;
    }
    void toolClicks()
    {
        QFETCH(QString, clicks);
        QFETCH(QString, pressed);
        QFETCH(int, mouse);
        QFETCH(int, vector);
        QFETCH(bool, selectionKept);
        QFETCH(bool, edited);
        view()->setSelection({QPolygonF(QRectF(10, 10, 50, 50))});
        for (const QString& c : clicks.split(' ', Qt::SkipEmptyParts))
            click(c);
        const QStringList expected = pressed.split(' ', Qt::SkipEmptyParts);
        for (auto it = toolNames().cbegin(); it != toolNames().cend(); ++it)
            QVERIFY2(tool(it.key())->isChecked() == expected.contains(it.key()), qPrintable(it.key()));
        QCOMPARE(int(view()->mouseInteract().toInt()), mouse);
        QCOMPARE(int(view()->vectorInteract().toInt()), vector);
        QCOMPARE(!view()->selection().isEmpty(), selectionKept);
        QCOMPARE(m_host->edits > 0, edited);
    }

    void activationReturnsToObjectSelection()
    {
        click("Linha");
        m_editor->activate();
        QCOMPARE(int(view()->vectorInteract().toInt()), int(vmObjectSelect));
        QCOMPARE(int(view()->mouseInteract().toInt()), 0);
        // Dragging with no tool chosen acts on objects, not on the image selection.
        addLine({50, 50}, {150, 50});
        drag({100, 50}, {100, 80});
        QCOMPARE(doc()->object(0).points[0], QPointF(50, 80));
        QVERIFY(view()->selection().isEmpty());
    }

    // ------------------------------------------------------------ drawing and measuring

    void drawEachKind()
    {
        click("Linha");
        drag({10, 10}, {110, 10});
        click("Caixa");
        drag({20, 20}, {60, 80});
        click("Regua");
        drag({0, 100}, {72, 100});
        click("Ângulo");
        clickAt({0, 200});
        clickAt({10, 200});
        clickAt({10, 210});
        QCOMPARE(doc()->count(), 4);
        QCOMPARE(doc()->object(0).kind, ObjectKind::Line);
        QCOMPARE(doc()->object(0).points[1], QPointF(110, 10));
        QCOMPARE(doc()->object(0).style.lineColor, QColor(Qt::black)); // as the side panel shows
        QCOMPARE(doc()->object(1).kind, ObjectKind::Box);
        QCOMPARE(doc()->object(1).bounds(), QRectF(20, 20, 40, 60));
        QCOMPARE(doc()->object(2).kind, ObjectKind::Ruler);
        QCOMPARE(doc()->object(2).rulerUnit, ieuCENTIMETERS);
        QCOMPARE(view()->objectLabel(doc()->object(2)), QStringLiteral("2,54 cm"));
        QCOMPARE(doc()->object(3).kind, ObjectKind::Angle);
        QCOMPARE(view()->objectLabel(doc()->object(3)), QStringLiteral("90,00°"));
        // A click without a drag draws nothing.
        click("Linha");
        clickAt({300, 250});
        QCOMPARE(doc()->count(), 4);
    }

    void rulersKeepTheirUnit()
    {
        child<QComboBox>("ComboBox2")->setCurrentIndex(ieuMILLIMETERS);
        click("Regua");
        drag({0, 100}, {72, 100});
        child<QComboBox>("ComboBox2")->setCurrentIndex(ieuCENTIMETERS);
        QCOMPARE(view()->objectLabel(doc()->object(0)), QStringLiteral("25,40 mm"));
        click("Objeto");
        click("Regua");
        drag({0, 150}, {72, 150});
        QCOMPARE(view()->objectLabel(doc()->object(1)), QStringLiteral("2,54 cm"));
        // Digits rewrite every label.
        child<QLineEdit>("Edit3")->setText("4");
        QCOMPARE(view()->objectLabel(doc()->object(0)), QStringLiteral("25,4000 mm"));
        // Scale 2 doubles lengths.
        child<QLineEdit>("Edit1")->setText("2");
        QCOMPARE(view()->objectLabel(doc()->object(1)), QStringLiteral("5,0800 cm"));
    }

    // Calibrating from a known length: a 200-pixel line of the wall grid is 10 cm, so a 100-pixel
    // ruler reads 5 cm and a 100 x 100 selection 25 cm²; the scale is stored with the record and
    // comes back with it; undo and redo take it back and forth.
    void calibration()
    {
        doc()->setSelected(addLine({50, 50}, {250, 50}), true);
        answerCalibration(QStringLiteral("10"), ieuCENTIMETERS);
        m_editor->CalibrarClick();
        QVERIFY2(m_ui->messages().isEmpty(), qPrintable(m_ui->messages().join("; ")));
        QVERIFY(m_host->edits > 0);
        QCOMPARE(child<QComboBox>("ComboBox2")->currentIndex(), int(ieuCENTIMETERS));
        QCOMPARE(m_host->scale, child<QLineEdit>("Edit1")->text());
        click("Objeto");
        click("Regua");
        drag({0, 200}, {100, 200});
        QCOMPARE(view()->objectLabel(doc()->object(1)), QStringLiteral("5,00 cm"));
        click("Objeto");
        click("Retângulo");
        drag({100, 100}, {200, 200});
        click("Área");
        QCOMPARE(view()->hintText(), QStringLiteral("25,00 cm²"));

        // Saved and shown again, as the workspace does with the record.
        ImageEditor again;
        again.showRecord(doc()->blob(), QStringLiteral("100"), m_host->scale, QStringLiteral("15"));
        QCOMPARE(again.view()->objectLabel(again.document()->object(1)), QStringLiteral("5,00 cm"));

        // Undo: first the ruler, then the calibration.
        doc()->undo();
        doc()->undo();
        QCOMPARE(doc()->measureScale(), 1.0);
        QCOMPARE(child<QLineEdit>("Edit1")->text(), QStringLiteral("1"));
        QCOMPARE(m_host->scale, QStringLiteral("1"));
        doc()->redo();
        const double calibrated = 10.0 / (200.0 / 72 * 2.54); // 10 cm over 200 px of a 72 dpi photo
        QCOMPARE(doc()->measureScale(), calibrated);
        QCOMPARE(m_host->scale, numberText(calibrated));
    }

    // What cannot be a calibration is refused with a message, and the scale stays.
    void calibrationRefused_data()
    {
        QTest::addColumn<bool>("select");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("message");
        const QString noLine = QStringLiteral("Para calibrar");
        const QString badLength = QStringLiteral("Digite o comprimento real");
        QTest::newRow("nothing selected") << false << QPointF(250, 50) << "10" << noLine;
        QTest::newRow("zero length") << true << QPointF(50, 50) << "10"
                                     << QStringLiteral("não tem comprimento");
        QTest::newRow("zero") << true << QPointF(250, 50) << "0" << badLength;
        QTest::newRow("negative") << true << QPointF(250, 50) << "-3" << badLength;
        QTest::newRow("not a number") << true << QPointF(250, 50) << "dez" << badLength;
    }
    void calibrationRefused()
    {
        QFETCH(bool, select);
        QFETCH(QPointF, to);
        QFETCH(QString, length);
        QFETCH(QString, message);
        const int line = addLine({50, 50}, to);
        if (select) doc()->setSelected(line, true);
        answerCalibration(length, ieuMILLIMETERS);
        m_editor->CalibrarClick();
        QCOMPARE(m_ui->messages().size(), 1);
        QVERIFY2(m_ui->messages().first().contains(message), qPrintable(m_ui->messages().first()));
        QCOMPARE(doc()->measureScale(), 1.0);
        QCOMPARE(child<QLineEdit>("Edit1")->text(), QStringLiteral("1"));
    }

    void distanceWhileDragging()
    {
        child<QComboBox>("ComboBox2")->setCurrentIndex(ieuPIXELS);
        view()->setZoom(200);
        click("Distancia");
        QStringList hints;
        connect(view(), &ImageView::MeasureHint, this, [&](const QString& t, double) { hints << t; });
        const QPoint from = at({100, 100});
        QTest::mousePress(vp(), Qt::LeftButton, {}, from);
        QTest::mouseMove(vp(), from + QPoint(100, 0));
        QVERIFY(view()->hintVisible());
        QCOMPARE(view()->hintText(), QStringLiteral("50,00 pixels"));
        QCOMPARE(hints.last(), QStringLiteral("50,00 pixels"));
        // Back on the press point: the zero shows the last value.
        QTest::mouseMove(vp(), from);
        QCOMPARE(view()->hintText(), QStringLiteral("50,00 pixels"));
        QTest::mouseRelease(vp(), Qt::LeftButton, {}, from + QPoint(100, 0));
        QVERIFY(!view()->hintVisible());
        QCOMPARE(doc()->count(), 0);
    }

    void areaAndOutlineOfTheSelection()
    {
        child<QComboBox>("ComboBox2")->setCurrentIndex(ieuPIXELS);
        click("Retângulo");
        drag({100, 100}, {110, 120});
        QCOMPARE(view()->selection().size(), 1);
        click("Área");
        QVERIFY(view()->hintVisible());
        QCOMPARE(view()->hintText(), QStringLiteral("200,00 pixels²"));
        click("Perímetro");
        QCOMPARE(view()->hintText(), QStringLiteral("60,00 pixels"));
        QVERIFY(tool("Retângulo")->isChecked());
    }

    void polygonSelection()
    {
        child<QComboBox>("ComboBox2")->setCurrentIndex(ieuPIXELS);
        click("Poligono");
        clickAt({100, 100});
        clickAt({200, 100});
        QCOMPARE(view()->openPolygon().size(), 2);
        clickAt({200, 200});
        QTest::mouseDClick(vp(), Qt::LeftButton, {}, at({100, 200}));
        QCOMPARE(view()->openPolygon().size(), 0);
        QCOMPARE(view()->selection().size(), 1);
        QCOMPARE(view()->selection().first().size(), 4);
        click("Área");
        QCOMPARE(view()->hintText(), QStringLiteral("10000,00 pixels²"));
        // Clicking the first corner closes a polygon too.
        click("Poligono");
        clickAt({10, 10});
        clickAt({50, 10});
        clickAt({50, 40});
        clickAt({10, 10});
        QCOMPARE(view()->selection().first().size(), 3);
        QCOMPARE(view()->hintText(), QStringLiteral("600,00 pixels²"));
    }

    // ------------------------------------------------------------ selecting, moving, resizing

    void shiftSelectionAndMoving()
    {
        addLine({50, 50}, {150, 50});
        addLine({50, 150}, {150, 150});
        clickAt({100, 50});
        QCOMPARE(doc()->selection(), QList<int>{0});
        clickAt({100, 150}, Qt::ShiftModifier);
        QCOMPARE(doc()->selection(), (QList<int>{0, 1}));
        drag({100, 50}, {110, 60});
        QCOMPARE(doc()->object(0).points[0], QPointF(60, 60));
        QCOMPARE(doc()->object(1).points[0], QPointF(60, 160));
        clickAt({110, 160}, Qt::ShiftModifier); // Shift takes one out
        QCOMPARE(doc()->selection(), QList<int>{0});
        clickAt({350, 250}, Qt::ShiftModifier); // empty photo with Shift keeps the selection
        QCOMPARE(doc()->selection(), QList<int>{0});
        clickAt({350, 250});
        QVERIFY(doc()->selection().isEmpty());
    }

    void flagsDecide_data()
    {
        QTest::addColumn<QString>("uncheck");
        QTest::addColumn<QPointF>("afterMove");
        QTest::addColumn<QPointF>("startAfterGrip");
        QTest::addColumn<QPointF>("endAfterGrip");
        QTest::newRow("all flags") << "" << QPointF(60, 60) << QPointF(60, 60) << QPointF(200, 120);
        QTest::newRow("not movable") << "CheckBox2" << QPointF(50, 50) << QPointF(50, 50)
                                     << QPointF(200, 120);
        // Not sizeable: the grip does not resize; the press on the line moves it instead.
        QTest::newRow("not sizeable")
            << "CheckBox3" << QPointF(60, 60) << QPointF(100, 120) << QPointF(200, 120);
        QTest::newRow("neither") << "CheckBox2 CheckBox3" << QPointF(50, 50) << QPointF(50, 50)
                                 << QPointF(150, 50);
    }
    void flagsDecide()
    {
        QFETCH(QString, uncheck);
        QFETCH(QPointF, afterMove);
        QFETCH(QPointF, startAfterGrip);
        QFETCH(QPointF, endAfterGrip);
        addLine({50, 50}, {150, 50});
        clickAt({100, 50});
        for (const QString& name : uncheck.split(' ', Qt::SkipEmptyParts))
            QTest::mouseClick(child<QCheckBox>(qPrintable(name)), Qt::LeftButton);
        drag({100, 50}, {110, 60});
        QCOMPARE(doc()->object(0).points[0], afterMove);
        drag(doc()->object(0).points[1], QPointF(200, 120));
        QCOMPARE(doc()->object(0).points[0], startAfterGrip);
        QCOMPARE(doc()->object(0).points[1], endAfterGrip);
    }

    void notSelectable()
    {
        addLine({50, 50}, {150, 50});
        addLine({50, 100}, {150, 100});
        addLine({50, 150}, {150, 150});
        SelecionarTodosObjetosAction()->trigger();
        QCOMPARE(doc()->selection().size(), 3);
        QTest::mouseClick(child<QCheckBox>("CheckBox4"), Qt::LeftButton);
        QVERIFY(doc()->selection().isEmpty());
        for (const VectorObject& o : doc()->objects())
            QVERIFY(!o.style.selectable);
        clickAt({100, 50});
        QVERIFY(doc()->selection().isEmpty());
    }

    // ------------------------------------------------------------ the apply routine

    void applyWritesEveryProperty()
    {
        addLine({50, 50}, {150, 50});
        addLine({50, 100}, {150, 100});
        addLine({50, 150}, {150, 150}); // not selected: untouched
        clickAt({100, 50});
        clickAt({100, 100}, Qt::ShiftModifier);
        child<QLineEdit>("Edit2")->setText("3");
        child<QComboBox>("ComboBox6")->setCurrentIndex(2); // "Para Fora" under "Final"
        for (int i : {0, 1}) {
            const ObjectStyle& s = doc()->object(i).style;
            QCOMPARE(s.endMark, LineEnd::Outwards);
            QCOMPARE(s.lineColor, QColor(Qt::black));
            QCOMPARE(s.fillColor, QColor(Qt::yellow));
            QCOMPARE(s.lineWidth, 3);
            // Lists with no entry chosen keep the object's value.
            QCOMPARE(s.startMark, LineEnd::None);
            QCOMPARE(s.lineStyle, LineStyle::Solid);
            QCOMPARE(s.fillStyle, FillStyle::Clear);
        }
        QCOMPARE(doc()->object(2).style, ObjectStyle());
        // New objects take what was last applied.
        QCOMPARE(doc()->defaults().endMark, LineEnd::Outwards);
        QCOMPARE(doc()->defaults().lineWidth, 3);
        // Entries map by name: "BDiagonal" is the third entry.
        child<QComboBox>("ComboBox3")->setCurrentIndex(2);
        Q_EMIT child<QComboBox>("ComboBox3")->activated(2);
        QCOMPARE(doc()->object(0).style.fillStyle, FillStyle::BDiagonal);
        child<QComboBox>("ComboBox4")->setCurrentIndex(5); // "|nvisivel"
        QCOMPARE(doc()->object(1).style.lineStyle, LineStyle::None);
        child<QLineEdit>("Edit2")->setText("x");
        QCOMPARE(doc()->object(1).style.lineWidth, 1);
    }

    void newObjectsLookLikeThePanel()
    {
        // Before any panel control is touched: black line, yellow fill, width 1, the lists' styles
        // left as they are (no entry chosen), all flags on.
        ObjectStyle shown;
        shown.lineColor = Qt::black;
        shown.fillColor = Qt::yellow;
        click("Regua");
        drag({0, 100}, {72, 100});
        QCOMPARE(doc()->object(0).style, shown);
        QCOMPARE(child<QPushButton>("Panel4")->property("color").value<QColor>(), shown.lineColor);
        QCOMPARE(child<QPushButton>("Panel6")->property("color").value<QColor>(), shown.fillColor);

        // Each change in the panel reaches the next object; the ruler, not selected, keeps its look.
        m_ui->answerColor(QColor(Qt::red));
        QTest::mouseClick(child<QPushButton>("Panel4"), Qt::LeftButton);
        m_ui->answerColor(QColor(Qt::blue));
        QTest::mouseClick(child<QPushButton>("Panel6"), Qt::LeftButton);
        child<QLineEdit>("Edit2")->setText("4");
        child<QComboBox>("ComboBox4")->setCurrentIndex(1); // dash
        child<QComboBox>("ComboBox3")->setCurrentIndex(4); // "Cross"
        Q_EMIT child<QComboBox>("ComboBox3")->activated(4);
        child<QComboBox>("ComboBox5")->setCurrentIndex(2);                // "Para Fora" under "Ponta"
        QTest::mouseClick(child<QCheckBox>("CheckBox2"), Qt::LeftButton); // not movable
        ObjectStyle changed = shown;
        changed.lineColor = Qt::red;
        changed.fillColor = Qt::blue;
        changed.lineWidth = 4;
        changed.lineStyle = LineStyle::Dash;
        changed.fillStyle = FillStyle::Cross;
        changed.startMark = LineEnd::Outwards;
        changed.movable = false;
        click("Linha");
        drag({10, 10}, {110, 10});
        QCOMPARE(doc()->object(1).style, changed);
        QCOMPARE(doc()->object(0).style, shown);
    }

    void colourDialog_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void colourDialog()
    {
        QFETCH(bool, confirm);
        addLine({50, 50}, {150, 50});
        clickAt({100, 50});
        m_ui->answerColor(confirm ? std::optional<QColor>(QColor(Qt::red)) : std::nullopt);
        QTest::mouseClick(child<QPushButton>("Panel4"), Qt::LeftButton);
        QCOMPARE(m_ui->shown().last().kind, QStringLiteral("color"));
        // Applied either way: the white line takes the swatch's colour.
        QCOMPARE(doc()->object(0).style.lineColor, confirm ? QColor(Qt::red) : QColor(Qt::black));
        QCOMPARE(child<QPushButton>("Panel4")->property("color").value<QColor>(),
                 confirm ? QColor(Qt::red) : QColor(Qt::black));
    }

    // ------------------------------------------------------------ text over the photo

    void labelsReadOnAnyPhoto_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("photo");
        QTest::addColumn<QColor>("line");
        const QList<std::pair<const char*, QColor>> shades = {{"white", Qt::white}, {"black", Qt::black}};
        for (const char* label : {"ruler", "angle", "distance"})
            for (const auto& [photoName, photo] : shades)
                for (const auto& [lineName, line] : shades)
                    QTest::addRow("%s, %s line on %s photo", label, lineName, photoName)
                        << label << photo << line;
    }
    void labelsReadOnAnyPhoto()
    {
        QFETCH(QString, label);
        QFETCH(QColor, photo);
        QFETCH(QColor, line);
        Photo plain = makePhoto(400, 300, 72);
        plain.image.fill(photo);
        doc()->setPhoto(plain);
        m_ui->answerColor(line);
        QTest::mouseClick(child<QPushButton>("Panel4"), Qt::LeftButton);
        const QPoint v = at({200, 150});
        QRect box; // inside the label, clear of lines and arcs
        if (label == "ruler") {
            click("Regua");
            drag({100, 150}, {300, 150});
            box = QRect(v.x() - 20, v.y() - 17, 40, 10); // above the middle of the line
        } else if (label == "angle") {
            click("Ângulo");
            for (QPointF p : {QPointF(300, 150), QPointF(200, 150), QPointF(200, 50)})
                clickAt(p);
            box = QRect(v.x() + 20, v.y() - 34, 14, 14); // beyond the arc, between the arms
        } else {
            click("Distancia");
            QTest::mousePress(vp(), Qt::LeftButton, {}, at({100, 150}));
            QTest::mouseMove(vp(), v);
            QVERIFY(view()->hintVisible());
            box = QRect(v.x() + 20, v.y() + 19, 30, 10); // the hint box sits below right of the pointer
        }
        QImage shot(vp()->size(), QImage::Format_RGB32);
        QPainter painter(&shot);
        view()->paintContent(painter, shot.rect());
        painter.end();
        int dark = 0, light = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const int g = qGray(shot.pixel(x, y));
                dark += g < 80;
                light += g > 175;
            }
        if (!dark || !light) shot.save(QDir::temp().filePath("labelsReadOnAnyPhoto.png"));
        QVERIFY2(dark > 0 && light > 0, qPrintable(QStringLiteral("%1 dark, %2 light").arg(dark).arg(light)));
        if (label == "distance") QTest::mouseRelease(vp(), Qt::LeftButton, {}, v);
    }

    // Below 100 % the photo is shown from block averages: every block of four colours, one per
    // row and column parity, shows their mean in each channel, also beyond the blocks one pass takes.
    void reducedPhotoAverages_data()
    {
        QTest::addColumn<int>("shrink"); // the photo is shown at 1/shrink of its size
        for (int s : {2, 4, 16, 32})
            QTest::addRow("1/%d", s) << s;
    }
    void reducedPhotoAverages()
    {
        QFETCH(int, shrink);
        const QRgb colours[2][2] = {{qRgb(250, 3, 128), qRgb(1, 200, 255)},
                                    {qRgb(40, 90, 0), qRgb(100, 255, 17)}};
        Photo p = makePhoto(64 * shrink, 48 * shrink, 72);
        for (int y = 0; y < p.image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(p.image.scanLine(y));
            for (int x = 0; x < p.image.width(); ++x)
                line[x] = colours[y % 2][x % 2];
        }
        doc()->setPhoto(p);
        view()->setZoom(100.0 / shrink);
        QImage shot(vp()->size(), QImage::Format_RGB32);
        QPainter painter(&shot);
        view()->paintContent(painter, shot.rect());
        painter.end();
        const QRgb shown = shot.pixel(at(QPointF(p.image.width() / 2.0, p.image.height() / 2.0)));
        // Means 97.75, 137 and 100, rounded.
        QCOMPARE(qRed(shown), 98);
        QCOMPARE(qGreen(shown), 137);
        QCOMPARE(qBlue(shown), 100);
    }

    void hideSelectAllDelete()
    {
        addLine({50, 50}, {150, 50});
        addLine({50, 100}, {150, 100});
        QTest::mouseClick(child<QToolButton>("SpeedButtonExcluir"), Qt::LeftButton); // nothing selected
        QCOMPARE(doc()->count(), 2);
        QTest::mouseClick(child<QToolButton>("SpeedButtonOcultar"), Qt::LeftButton);
        QVERIFY(doc()->objectsHidden());
        clickAt({100, 50}); // hidden objects are not hit
        QVERIFY(doc()->selection().isEmpty());
        SelecionarTodosObjetosAction()->trigger();
        QTest::mouseClick(child<QToolButton>("SpeedButtonExcluir"), Qt::LeftButton);
        QCOMPARE(doc()->count(), 0);
        QTest::mouseClick(child<QToolButton>("SpeedButtonOcultar"), Qt::LeftButton);
        QVERIFY(!doc()->objectsHidden());
    }

    // ------------------------------------------------------------ zoom

    void zoomBoxKeystrokes()
    {
        QList<double> zooms;
        connect(view(), &ImageView::zoomChanged, this, [&](double z) { zooms << z; });
        QLineEdit* edit = child<QComboBox>("ComboBox9")->lineEdit();
        edit->clear();
        zooms.clear();
        QTest::keyClicks(edit, "250");
        QCOMPARE(zooms, (QList<double>{2, 25, 250}));
        QCOMPARE(m_host->zoom, QStringLiteral("250"));
        QVERIFY(m_host->edits > 0);
        edit->clear();
        QTest::keyClicks(edit, "fit");
        QCOMPARE(view()->zoom(), 100.0);
        QCOMPARE(m_host->zoom, QStringLiteral("fit"));
        edit->clear();
        QTest::keyClicks(edit, "Fit");
        const QSize v = vp()->size();
        QCOMPARE(view()->zoom(), std::min(v.width() / 400.0, v.height() / 300.0) * 100);
        edit->clear(); // empty text: 100
        QCOMPARE(view()->zoom(), 100.0);
        QTest::keyClicks(edit, "0"); // refused by the view
        QCOMPARE(view()->zoom(), 100.0);
    }

    void zoomWithLettersInScale()
    {
        child<QLineEdit>("Edit1")->setText("abc");
        child<QComboBox>("ComboBox2")->setCurrentIndex(ieuMILLIMETERS); // unit still changes
        QCOMPARE(view()->MUnit(), int(ieuMILLIMETERS));
        m_ui->clear();
        child<QComboBox>("ComboBox9")->setEditText("400");
        QCOMPARE(view()->zoom(), 400.0);
        QCOMPARE(m_host->zoom, QStringLiteral("400"));
        QCOMPARE(m_ui->messages(), QStringList{"'abc' is not a valid floating point value"});
        m_ui->clear();
        auto* side = child<QScrollArea>("ScrollBox1");
        QVERIFY(!side->isVisible());
        QTest::mouseClick(child<QToolButton>("SpeedButtonFerramentas"), Qt::LeftButton);
        QVERIFY(side->isVisible());
        QCOMPARE(m_host->scale, QStringLiteral("abc"));
        QCOMPARE(m_ui->messages(), QStringList{"'abc' is not a valid floating point value"});
    }

    void zoomViewRules()
    {
        // The photo point at the centre of the view stays there.
        view()->setZoom(400);
        view()->horizontalScrollBar()->setValue(300);
        view()->verticalScrollBar()->setValue(200);
        const QPointF centre(vp()->width() / 2.0, vp()->height() / 2.0);
        const QPointF before = view()->toImage(centre);
        view()->setZoom(800);
        QVERIFY(QLineF(view()->toImage(centre), before).length() < 0.2);
        // Beyond the largest zoom the view stops there; 0 or less is refused.
        view()->setZoom(1e9);
        QCOMPARE(view()->zoom(), ImageView::kMaxZoom);
        view()->setZoom(-5);
        QCOMPARE(view()->zoom(), ImageView::kMaxZoom);
        // A photo without width or height is not fitted.
        doc()->setPhoto(Photo());
        view()->setZoom(300);
        view()->fit();
        QCOMPARE(view()->zoom(), 300.0);
    }

    void wheel()
    {
        QCOMPARE(view()->zoom(), 100.0);
        for (double expected : {50.0, 50.0, 50.0}) {
            wheel(vp(), -120);
            QCOMPARE(view()->zoom(), expected);
        }
        view()->setZoom(37.5);
        wheel(vp(), -120);
        QCOMPARE(view()->zoom(), 37.5);
        wheel(vp(), 120);
        QCOMPARE(view()->zoom(), 87.5);
        // The box shows the zoom the wheel gave, in whole percent; the record does not follow it.
        QCOMPARE(child<QComboBox>("ComboBox9")->currentText(), QStringLiteral("88"));
        QVERIFY(m_host->zoom.isEmpty());
        // Elsewhere the wheel is left to the control under the pointer.
        wheel(child<QComboBox>("ComboBox2"), 120);
        QCOMPARE(view()->zoom(), 87.5);
    }

    // ------------------------------------------------------------ undo, storage, lifecycle

    void undoRedo()
    {
        click("Linha");
        drag({10, 10}, {110, 10});
        click("Objeto");
        clickAt({60, 10});
        drag({60, 10}, {60, 30});
        QCOMPARE(doc()->object(0).points[0], QPointF(10, 30));
        child<QComboBox>("ComboBox5")->setCurrentIndex(1);
        QTest::mouseClick(child<QToolButton>("SpeedButtonExcluir"), Qt::LeftButton);
        QCOMPARE(doc()->count(), 0);
        auto key = [&](int k) { QTest::keyClick(vp(), Qt::Key(k), Qt::ControlModifier); };
        key(Qt::Key_Z); // delete undone
        QCOMPARE(doc()->count(), 1);
        QCOMPARE(doc()->object(0).style.startMark, LineEnd::Inwards);
        key(Qt::Key_Z); // property
        QCOMPARE(doc()->object(0).style.startMark, LineEnd::None);
        key(Qt::Key_Z); // the whole drag
        QCOMPARE(doc()->count(), 1);
        QCOMPARE(doc()->object(0).points[0], QPointF(10, 10));
        key(Qt::Key_Z); // the line
        QCOMPARE(doc()->count(), 0);
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Y);
        QCOMPARE(doc()->count(), 1);
        QCOMPARE(doc()->object(0).points[0], QPointF(10, 30));
        QCOMPARE(doc()->object(0).style.startMark, LineEnd::Inwards);
        key(Qt::Key_Y);
        QCOMPARE(doc()->count(), 0);
    }

    void storageRoundTrip()
    {
        click("Linha");
        drag({10, 10}, {110, 10});
        click("Regua");
        drag({0, 100}, {72, 100});
        click("Ângulo");
        for (QPointF p : {QPointF(0, 200), QPointF(10, 200), QPointF(10, 210)})
            clickAt(p);
        child<QLineEdit>("Edit1")->setText("2,5");
        const QByteArray blob = m_editor->blob();
        ImageEditor other;
        other.showRecord(blob, "200", "2,5", "15");
        QCOMPARE(other.document()->objects(), doc()->objects());
        QCOMPARE(other.view()->MeasureScale(), 2.5);
        QCOMPARE(other.document()->photo().image.size(), QSize(400, 300));
        QCOMPARE(other.document()->dpiX(), 72.0);
        QCOMPARE(other.view()->zoom(), 200.0);
        QVERIFY(m_ui->messages().isEmpty());
    }

    void damagedBlobIsReportedOnce()
    {
        addLine({1, 1}, {2, 2});
        QByteArray blob = m_editor->blob();
        blob[blob.size() - 30] = char(blob[blob.size() - 30] ^ 0x33);
        m_editor->showRecord(blob, "100", "1", "15");
        QCOMPARE(m_ui->messages().size(), 1);
        QCOMPARE(doc()->count(), 0);
        QCOMPARE(doc()->photo().image.size(), QSize(400, 300));
    }

    void retornarClosesTheWindow()
    {
        QTest::mouseClick(child<QPushButton>("btRetornar"), Qt::LeftButton);
        QVERIFY(m_host->closed);
    }

    void editFailureGoesToTheGuard()
    {
        m_host->failEdit = true;
        click("Linha");
        QCOMPARE(m_ui->messages(), QStringList{"Dataset not in edit or insert mode"});
        QVERIFY(tool("Linha")->isChecked()); // the earlier steps took effect
    }

private:
    QAction* SelecionarTodosObjetosAction() const { return m_editor->selectAllAction(); }
};

QTEST_MAIN(TestImageEditor)
#include "tst_imageeditor.moc"
