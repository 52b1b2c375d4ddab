/*
 * Drives the editor's points mode with simulated mouse and key events and compares the document's
 * point layer, the landmark the guide asks for and the inputs the host was told. init() shows a
 * 400 by 300 photo with a PointsHost attached; after "Pontos" is pressed, clicks place landmarks
 * in protocol order, and drags draw or move the floor and plumb lines. The host receives the
 * complete PostureInput, not just what changed, and undo reports to it too. Later tests bring in
 * detected or doubtful points and measure rendered photographs against their known truth.
 */
#include "editor/DetectionProposal.h"
#include "editor/EditorHost.h"
#include "editor/ImageEditor.h"
#include "editor/PointGuide.h"
#include "exam/PostureGeometry.h"
#include "platform/controls/HelpContext.h"
#include "platform/controls/ScriptedInteraction.h"
#include "tests/analysis/SceneCheck.h"
#include "tools/demo/PosturePhotograph.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

namespace {

// Plays the record form for points mode. A test sets view, stored and detection as the answers the
// editor will get, and reads told and edits to see what the editor reported.
struct PointsHost : EditorHost
{
    QString view = QStringLiteral("Face Ventral");
    exam::PostureInput stored;
    // Keeps the reports in order, so its size tells how often the host was notified and last()
    // gives the state now in force.
    QList<exam::PostureInput> told;
    analysis::DetectionSettings detection;
    int edits = 0;
    void editPhotoRecord() override { ++edits; }
    void writeZoomField(const QString&) override {}
    QString writeScaleField(const QString& text) override { return text; }
    void closeEditorWindow() override {}
    // The view's name picks the protocol; with a name that has none, the editor has no points to
    // offer.
    const exam::ViewProtocol* pointsProtocol() const override { return exam::findProtocol(view); }
    exam::PostureInput storedPoints() const override { return stored; }
    void pointsChanged(const exam::PostureInput& input) override { told << input; }
    analysis::DetectionSettings detectionSettings() const override { return detection; }
};

Photo plainPhoto(int w, int h, double dpi)
{
    Photo p;
    p.image = QImage(w, h, QImage::Format_RGB32);
    // One colour is enough, since these tests depend on coordinates and resolution and not on what
    // the photo shows.
    p.image.fill(QColor(90, 120, 90));
    p.dpiX = p.dpiY = dpi;
    return p;
}

// The ventral view's first points, in the order they are asked for.
const QStringList kVentral = {"Glabela", "TragusDireito", "TragusEsquerdo", "AcromioDireito"};

// Sorted so that two sets compare independently of the order their container yields. Expected
// lists in the tables therefore have to be alphabetical, not in the order of asking:
// AcromioDireito would come before Glabela.
QStringList sortedKeys(const exam::PointSet& points)
{
    QStringList keys = points.keys();
    keys.sort();
    return keys;
}

} // namespace

class TestPointsMode : public QObject
{
    Q_OBJECT
private:
    ImageEditor* m_editor = nullptr;
    PointsHost* m_host = nullptr;
    ScriptedInteraction* m_ui = nullptr;

    ImageView* view() const { return m_editor->view(); }
    VectorDocument* doc() const { return m_editor->document(); }
    QWidget* vp() const { return view()->viewport(); }
    // Stops the run with the name when a widget is missing, so callers may use the result without
    // a null check.
    template <typename T> T* child(const char* name) const
    {
        T* w = m_editor->findChild<T*>(QString::fromUtf8(name));
        if (!w) qFatal("no child %s", name);
        return w;
    }
    QToolButton* pontos() const { return child<QToolButton>("SpeedButtonPontos"); }
    QString prompt() const { return child<QLabel>("LabelPonto")->text(); }
    // Rounds to a whole view pixel. At 50 % one view pixel spans two photo pixels, so a click
    // there can miss the given photo point by up to one pixel in each direction.
    QPoint at(QPointF imagePoint) const { return view()->toView(imagePoint).toPoint(); }
    void clickAt(QPointF p) { QTest::mouseClick(vp(), Qt::LeftButton, {}, at(p)); }
    void drag(QPointF from, QPointF to)
    {
        // Moves by way of the midpoint, so the editor sees the pointer travel and not just jump
        // from press to release.
        QTest::mousePress(vp(), Qt::LeftButton, {}, at(from));
        QTest::mouseMove(vp(), at((from + to) / 2));
        QTest::mouseMove(vp(), at(to));
        QTest::mouseRelease(vp(), Qt::LeftButton, {}, at(to));
    }
    // "Pontos"; the status line it shows takes its room before the next click.
    void startPoints()
    {
        QTest::mouseClick(pontos(), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Keys go to the viewport, the widget that also receives the clicks.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(vp(), k, mods); }
    const PointLayer& layer() const { return doc()->pointLayer(); }

private Q_SLOTS:
    // Set once before the first editor exists, so they are all built under the same locale
    // whatever the machine uses.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void init()
    {
        m_ui = new ScriptedInteraction;
        m_host = new PointsHost;
        m_editor = new ImageEditor;
        m_editor->setHost(m_host);
        m_editor->resize(1000, 700);
        m_editor->show();
        // Mouse events need a window that is on screen and laid out, so the test waits for it
        // here.
        QVERIFY(QTest::qWaitForWindowExposed(m_editor));
        // The photo comes first and showPoints() second, which fetches the host's protocol and
        // stored points. 72 dpi is the figure the scale test computes with.
        doc()->setPhoto(plainPhoto(400, 300, 72));
        m_editor->showPoints();
        m_editor->activate();
        // Activating and showing may have reached the host, so the count starts from here.
        m_host->edits = 0;
    }
    void cleanup()
    {
        // The editor holds a pointer to the host and has to go before it.
        delete m_editor;
        delete m_host;
        delete m_ui;
    }

    // ------------------------------------------------------------ the guide

    void clickPrompt_data()
    {
        // The article follows the gender of the first noun: "Ângulo inferior da escápula direita"
        // takes "no" although its last words are feminine.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("masculine") << "Acrômio direito"
                                   << "Clique no Acrômio direito";
        QTest::newRow("feminine by its ending") << "Glabela"
                                                << "Clique na Glabela";
        QTest::newRow("spine acronym") << "EIAS esquerda"
                                       << "Clique na EIAS esquerda";
        QTest::newRow("-dade") << "Tuberosidade da tíbia direita"
                               << "Clique na Tuberosidade da tíbia direita";
        QTest::newRow("head noun, not the side") << "Ângulo inferior da escápula direita"
                                                 << "Clique no Ângulo inferior da escápula direita";
        QTest::newRow("vertebra") << "C7"
                                  << "Clique no C7";
    }
    void clickPrompt()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // The test slot has the same name and hides the free function, hence the leading colons.
        QCOMPARE(::clickPrompt(name), expected);
    }

    // Keys and clicks of the guided placement: c click (places the point asked for), b Backspace,
    // s Space, e Esc, p the "Pontos" button, u undo, r redo.
    void guidedPlacement_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("placed");
        QTest::addColumn<QString>("asked"); // empty: nothing asked
        QTest::newRow("nothing yet") << "" << QStringList{} << "Glabela";
        QTest::newRow("each click places and advances")
            << "c c" << QStringList{"Glabela", "TragusDireito"} << "TragusEsquerdo";
        QTest::newRow("backspace goes back and clears")
            << "c c b" << QStringList{"Glabela"} << "TragusDireito";
        QTest::newRow("backspace twice") << "c c b b" << QStringList{} << "Glabela";
        QTest::newRow("backspace at the first point") << "b" << QStringList{} << "Glabela";
        // Space moves on without placing, so the first click lands on the second landmark.
        QTest::newRow("skip") << "s c" << QStringList{"TragusDireito"} << "TragusEsquerdo";
        // The first Backspace returns to TragusDireito and clears it, the second goes on to
        // Glabela, which was skipped and has nothing to clear.
        QTest::newRow("back over a skipped point") << "s c b b" << QStringList{} << "Glabela";
        QTest::newRow("esc stops: a click places nothing") << "c e c" << QStringList{"Glabela"} << "";
        QTest::newRow("backspace while stopped") << "c e b" << QStringList{"Glabela"} << "";
        // Resuming searches from the start of the protocol, so the skipped Glabela is asked for
        // although a later point is already there.
        QTest::newRow("Pontos resumes at the first point not placed")
            << "s c e p" << QStringList{"TragusDireito"} << "Glabela";
        // Once Glabela is placed, TragusDireito already has its point, so the guide goes straight
        // on to TragusEsquerdo.
        QTest::newRow("a skipped point is passed over afterwards")
            << "s c e p c" << QStringList{"Glabela", "TragusDireito"} << "TragusEsquerdo";
        QTest::newRow("undo asks for the point again")
            << "c c u" << QStringList{"Glabela"} << "TragusDireito";
        QTest::newRow("redo moves on")
            << "c c u r" << QStringList{"Glabela", "TragusDireito"} << "TragusEsquerdo";
        // Clearing by Backspace is an undo step of its own; undoing it restores the point and
        // moves the guide forward again.
        QTest::newRow("undo of a backspace")
            << "c c b u" << QStringList{"Glabela", "TragusDireito"} << "TragusEsquerdo";
    }
    void guidedPlacement()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, placed);
        QFETCH(QString, asked);
        startPoints();
        QVERIFY(child<QWidget>("PanelPontos")->isVisible());
        int clicks = 0;
        // Skipping empty parts lets the row with an empty script run no step at all.
        for (const QString& step : script.split(' ', Qt::SkipEmptyParts)) {
            const QChar c = step.at(0);
            // Successive clicks land at x = 40, 70 and 100, far enough apart that one does not
            // take hold of a point placed before.
            if (c == 'c')
                clickAt(QPointF(40 + 30 * clicks++, 60));
            else if (c == 'b')
                key(Qt::Key_Backspace);
            else if (c == 's')
                key(Qt::Key_Space);
            else if (c == 'e')
                key(Qt::Key_Escape);
            else if (c == 'p')
                startPoints();
            else if (c == 'u')
                key(Qt::Key_Z, Qt::ControlModifier);
            else if (c == 'r')
                key(Qt::Key_Y, Qt::ControlModifier);
        }
        QCOMPARE(sortedKeys(layer().points), placed);
        QCOMPARE(m_editor->pointGuide().current(), asked);
        if (asked.isEmpty()) {
            QVERIFY(prompt().startsWith("Marcação parada"));
        } else {
            // The expected prompt is built from the landmark's display name, while the guide and
            // the tables use its key.
            const exam::Landmark* l = exam::findProtocol("Face Ventral")->landmark(asked);
            QCOMPARE(prompt(), ::clickPrompt(l->name));
            QCOMPARE(child<QLabel>("LabelPonto")->toolTip(), l->hint);
        }
        // Each change reached the host, and none put the photo record into editing.
        if (!m_host->told.isEmpty()) QCOMPARE(sortedKeys(m_host->told.last().points), placed);
        // Placing, skipping, stepping back and undoing points go through pointsChanged() alone and
        // leave the photo record out of editing.
        QCOMPARE(m_host->edits, 0);
    }

    void statusLineAndButtons()
    {
        startPoints();
        QCOMPARE(prompt(), QStringLiteral("Clique na Glabela"));
        QCOMPARE(child<QLabel>("LabelDicaPonto")->text(),
                 QStringLiteral("ponto entre as sobrancelhas, acima do nariz"));
        QCOMPARE(child<QLabel>("LabelReferencias")->text(),
                 QStringLiteral("Falta: chão (arraste na horizontal), prumo (arraste na vertical)"));
        // At the first landmark there is nothing to go back to, so the button is off until one has
        // been passed.
        QVERIFY(!child<QToolButton>("BtnVoltarPonto")->isEnabled());
        QTest::mouseClick(child<QToolButton>("BtnPularPonto"), Qt::LeftButton);
        QCOMPARE(prompt(), QStringLiteral("Clique no Trágus direito"));
        QTest::mouseClick(child<QToolButton>("BtnVoltarPonto"), Qt::LeftButton);
        QCOMPARE(prompt(), QStringLiteral("Clique na Glabela"));
        // F1 on the photo explains the mode while it is in force.
        QCOMPARE(effectiveHelpContext(view()), 670);
        // Choosing another tool ends the mode: the status panel goes, and the view's own help
        // context returns to 0.
        QTest::mouseClick(child<QToolButton>("SpeedButton13"), Qt::LeftButton); // Objeto
        QVERIFY(!child<QWidget>("PanelPontos")->isVisible());
        QCOMPARE(helpContext(view()), 0);
    }

    void offeredOnlyWithAProtocol()
    {
        QVERIFY(pontos()->isEnabled());
        startPoints();
        QVERIFY(view()->vectorInteract() & vmPoints);
        // The view changes while points mode is on, so showPoints() has to leave the mode as well
        // as disable the button, falling back to object selection.
        m_host->view = QStringLiteral("Sem vista");
        m_editor->showPoints();
        QVERIFY(!pontos()->isEnabled());
        QCOMPARE(int(view()->vectorInteract().toInt()), int(vmObjectSelect));
        QVERIFY(child<QToolButton>("SpeedButton13")->isChecked());
        // Calls the handler directly, past the disabled button, to show that the handler itself
        // refuses without a protocol.
        m_editor->PontosClick();
        QCOMPARE(int(view()->vectorInteract().toInt()), int(vmObjectSelect));
        // A host that knows nothing of points offers none.
        struct Plain : EditorHost
        {
            void editPhotoRecord() override {}
            void writeZoomField(const QString&) override {}
            QString writeScaleField(const QString& t) override { return t; }
            void closeEditorWindow() override {}
        } plain;
        // The local host dies at the end of this function, so m_host is put back before that;
        // otherwise cleanup() would delete an editor with a dangling host.
        m_editor->setHost(&plain);
        m_editor->showPoints();
        QVERIFY(!pontos()->isEnabled());
        QVERIFY(layer().isEmpty());
        m_editor->setHost(m_host);
    }

    // ------------------------------------------------------------ dragging

    void dragPlacedPoint()
    {
        startPoints();
        clickAt({100, 100});
        clickAt({104, 100}); // near the first: still a click, the next point
        QCOMPARE(layer().points.value("TragusDireito"), QPointF(104, 100));
        // Remembered so that the drag can be counted by itself, apart from the two clicks.
        const qsizetype told = m_host->told.size();
        // Taken where it was grabbed, 2 pixels off its centre: it does not jump to the pointer.
        drag({101, 101}, {131, 91});
        // The pointer went from (101, 101) to (131, 91), a shift of (30, -10), and (100, 100)
        // shifted by that is (130, 90). The neighbour at (104, 100) was farther from the press and
        // stays.
        QCOMPARE(layer().points.value("Glabela"), QPointF(130, 90));
        QCOMPARE(layer().points.value("TragusDireito"), QPointF(104, 100));
        QCOMPARE(m_host->told.size(), told + 1); // the whole drag, once
        QCOMPARE(m_host->told.last().points.value("Glabela"), QPointF(130, 90));
        // Moving a placed point does not advance the guide, which still asks for the third
        // landmark.
        QCOMPARE(m_editor->pointGuide().current(), QStringLiteral("TragusEsquerdo"));
        // Dragged past the photo's edge, it stays on the photo.
        drag({130, 90}, {-50, 90});
        // The x of -50 is held at the left edge, 0, while y is kept.
        QCOMPARE(layer().points.value("Glabela"), QPointF(0, 90));
        // Each drag is one undo step, so two undos lead from (0, 90) over (130, 90) back to the
        // clicked (100, 100).
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(layer().points.value("Glabela"), QPointF(130, 90));
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(layer().points.value("Glabela"), QPointF(100, 100));
        key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(layer().points.value("Glabela"), QPointF(130, 90));
        QCOMPARE(m_editor->pointGuide().current(), QStringLiteral("TragusEsquerdo"));
        QCOMPARE(m_host->edits, 0);
    }

    // A drag draws the reference it runs along; a press that hardly moves is a click.
    void referenceByDrag_data()
    {
        // The longer component of the movement decides: 360 across and 4 down is a floor. At
        // exactly 45 degrees both are equal and the floor wins. Three pixels are too few for a
        // drag, so that row places a point.
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<bool>("floor");
        QTest::addColumn<bool>("plumb");
        QTest::addColumn<bool>("pointPlaced");
        QTest::newRow("horizontal: floor") << QPointF(20, 280) << QPointF(380, 284) << true << false << false;
        QTest::newRow("vertical: plumb") << QPointF(200, 10) << QPointF(197, 290) << false << true << false;
        QTest::newRow("upwards: plumb too")
            << QPointF(200, 290) << QPointF(203, 10) << false << true << false;
        QTest::newRow("at 45 degrees: floor")
            << QPointF(100, 100) << QPointF(150, 150) << true << false << false;
        QTest::newRow("three pixels: a click")
            << QPointF(100, 100) << QPointF(103, 100) << false << false << true;
    }
    void referenceByDrag()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(bool, floor);
        QFETCH(bool, plumb);
        QFETCH(bool, pointPlaced);
        startPoints();
        drag(from, to);
        QCOMPARE(bool(layer().floor), floor);
        QCOMPARE(bool(layer().plumb), plumb);
        QCOMPARE(layer().points.contains("Glabela"), pointPlaced);
        // The line runs from press to release and is not turned round, so a plumb line drawn
        // upwards keeps its lower end first. The comparisons above leave the test on a mismatch,
        // so the optional holds a value when it is read here.
        if (floor) QCOMPARE(*layer().floor, QLineF(from, to));
        if (plumb) QCOMPARE(*layer().plumb, QLineF(from, to));
        // A finished drag is reported once, however many moves it had.
        if (floor || plumb) {
            QCOMPARE(m_host->told.size(), 1);
            QCOMPARE(floor ? m_host->told.last().references.floor : m_host->told.last().references.plumb,
                     std::optional<QLineF>(QLineF(from, to)));
        }
    }

    void referencesMovedAndUndone()
    {
        startPoints();
        drag({20, 280}, {380, 280}); // floor
        drag({200, 10}, {200, 270}); // plumb
        // The two lines as first drawn, kept for the comparison after undoing.
        const QLineF floor(20, 280, 380, 280), plumb(200, 10, 200, 270);
        // An end: the floor tilts.
        drag({380, 280}, {380, 270});
        // The press was on the right end, so that end moves alone and the left one stays at (20,
        // 280).
        QCOMPARE(*layer().floor, QLineF(20, 280, 380, 270));
        // The line itself: it moves whole.
        drag({100, 278}, {100, 288});
        // At x = 100 the tilted floor lies at 280 - 10 * 80 / 360 = 277.8, so a press at 278 takes
        // the line away from its ends, and both ends move down by 10.
        QCOMPARE(*layer().floor, QLineF(20, 290, 380, 280));
        // An end pulled past the diagonal would make the floor vertical: it stops where it still fits.
        drag({20, 290}, {360, 10});
        // With its left end at (360, 10) the floor would span 20 across and 270 down. The dragged
        // end stops earlier, and the other end must not be pushed along.
        QVERIFY(fitsReference(Reference::Floor, *layer().floor));
        QCOMPARE(layer().floor->p2(), QPointF(380, 280));
        // The plumb line's lower end.
        drag({200, 270}, {210, 250});
        QCOMPARE(*layer().plumb, QLineF(200, 10, 210, 250));
        QCOMPARE(m_editor->pointGuide().current(), QStringLiteral("Glabela"));
        QVERIFY(layer().points.isEmpty());
        // Two lines drawn and four changes: tilt, shift, the stopped end and the plumb's lower
        // end. Each drag is one report and one undo step.
        const int steps = 6;
        QCOMPARE(m_host->told.size(), steps);
        // Four undos take back the changes and leave both lines as drawn; the next removes the
        // plumb line and the last the floor, in reverse order of drawing.
        for (int i = 0; i < steps - 2; ++i)
            key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(*layer().floor, floor);
        QCOMPARE(*layer().plumb, plumb);
        key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!layer().plumb);
        key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(layer().isEmpty());
        QVERIFY(m_host->told.last().references.floor == std::nullopt);
        for (int i = 0; i < steps; ++i)
            key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(*layer().plumb, QLineF(200, 10, 210, 250));
        // Where the stopped end came to rest is not fixed as a number here, so the redone layer is
        // compared with what the host was told.
        QCOMPARE(layer().floor->p1(), m_host->told.last().references.floor->p1());
        QCOMPARE(m_host->edits, 0);
    }

    // ------------------------------------------------------------ the host

    void scaleReachesTheHost()
    {
        startPoints();
        clickAt({50, 50});
        QCOMPARE(m_host->told.size(), 1);
        QCOMPARE(m_host->told.last().references.pxPerCm, 72 / 2.54); // the photo's resolution
        // The factor divides the photo's resolution: 72 / 2.54 is about 28.3 pixels per
        // centimetre, and with 0.5 it becomes about 56.7. Changing the scale reports the points
        // again, since their measures depend on it.
        doc()->calibrate(0.5);                                       // "Calibrar"
        QCOMPARE(m_host->told.size(), 2);
        QCOMPARE(m_host->told.last().references.pxPerCm, 2 * 72 / 2.54);
        // Calibrating is undoable, and the undo is reported like the change itself.
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_host->told.size(), 3);
        QCOMPARE(m_host->told.last().references.pxPerCm, 72 / 2.54);
        // Typed into "Escala": told; written by the program when a record is shown: not.
        auto* scale = child<QLineEdit>("Edit1");
        scale->selectAll();
        // A single character, so there is a single report; the factor 4 leaves about 7.1 pixels
        // per centimetre.
        QTest::keyClicks(scale, "4");
        QCOMPARE(m_host->told.size(), 4);
        QCOMPARE(m_host->told.last().references.pxPerCm, 72 / 2.54 / 4);
        m_editor->setScaleText("1");
        QCOMPARE(m_host->told.size(), 4);
    }

    void storedPointsShownNeverInTheBlob()
    {
        // Filled in before showBlob(), which is when the editor fetches the host's points.
        m_host->stored.points = {{"Glabela", QPointF(200, 40)}, {"AcromioDireito", QPointF(150, 90)}};
        m_host->stored.references.floor = QLineF(10, 290, 390, 290);
        const QByteArray blob = m_editor->blob();
        m_editor->showBlob(blob);
        QCOMPARE(layer().points, m_host->stored.points);
        QCOMPARE(layer().floor, m_host->stored.references.floor);
        QVERIFY(!layer().plumb);
        QVERIFY(m_host->told.isEmpty()); // showing is no change
        // The stored points are the starting state, so an undo must not be able to take them away.
        QVERIFY(!doc()->canUndo());
        // The blob is the same with the points or without them.
        const QByteArray withPoints = m_editor->blob();
        // Empties the layer to show that the serialized document does not depend on it; the points
        // belong to the host's record.
        doc()->setPointLayer({});
        QCOMPARE(m_editor->blob(), withPoints);
        // "Pontos" continues with the first point not stored.
        m_editor->showBlob(blob);
        startPoints();
        // Glabela is stored, so the guide begins at the second landmark although a later one,
        // AcromioDireito, is stored too.
        QCOMPARE(m_editor->pointGuide().current(), QStringLiteral("TragusDireito"));
        QCOMPARE(m_host->edits, 0);
    }

    // The point lands where it was clicked on the photo, at every zoom and scroll.
    void photoPixelsAtAnyZoom_data()
    {
        QTest::addColumn<double>("zoom");
        // Given in viewport pixels, the reverse of the other tests, so the expected photo position
        // comes from the view's own conversion.
        QTest::addColumn<QPoint>("viewPoint");
        QTest::newRow("50 %") << 50.0 << QPoint(420, 300);
        QTest::newRow("100 %") << 100.0 << QPoint(333, 222);
        QTest::newRow("250 %, scrolled") << 250.0 << QPoint(301, 199);
        QTest::newRow("1000 %") << 1000.0 << QPoint(250, 250);
    }
    void photoPixelsAtAnyZoom()
    {
        QFETCH(double, zoom);
        QFETCH(QPoint, viewPoint);
        view()->setZoom(zoom);
        // Scrolls a third of the way where the photo is enlarged enough, so that an ignored scroll
        // offset would show as a wrong position.
        if (zoom > 200) view()->horizontalScrollBar()->setValue(view()->horizontalScrollBar()->maximum() / 3);
        startPoints();
        // Worked out after startPoints(), since the status line takes room from the view and can
        // shift the photo under a fixed view point.
        const QPointF expected = view()->toImage(viewPoint);
        QVERIFY(QRectF(0, 0, 400, 300).contains(expected));
        QTest::mouseClick(vp(), Qt::LeftButton, {}, viewPoint);
        // The position is kept with its fraction: at 1000 % a view pixel is a tenth of a photo
        // pixel, and rounding to whole pixels would fail here.
        QCOMPARE(layer().points.value("Glabela"), expected);
        QCOMPARE(m_host->told.last().points.value("Glabela"), expected);
    }

    void clickBesideThePhotoPlacesNothing()
    {
        view()->setZoom(50); // the photo in the middle, white around it
        startPoints();
        // 20 photo pixels left of the edge, or 10 on screen at 50 %. A drag past the edge is held
        // at the photo, but a click out there is ignored and the guide does not advance.
        QTest::mouseClick(vp(), Qt::LeftButton, {}, at({-20, 100}));
        QVERIFY(layer().points.isEmpty());
        QCOMPARE(m_editor->pointGuide().current(), QStringLiteral("Glabela"));
    }

    // ------------------------------------------------------------ a whole view

    // The ventral view of a posture photograph placed as a clinician would, at "Fit": one click on
    // "Pontos", two drags for the references, one click per point. What the host receives measures
    // the boxes of the photograph's truth.
    // ------------------------------------------------------------ detection

    // What a detection leaves of the points and references already there.
    void detectionOverPlacedPoints_data()
    {
        // The rule behind the rows: a confident find replaces whatever is there, a doubtful one
        // just fills a gap or replaces another doubtful one, and no find changes nothing. 0.9 and
        // 0.3 stand on either side of the limit between confident and doubtful.
        QTest::addColumn<bool>("placedBefore");
        QTest::addColumn<bool>("doubtfulBefore");
        QTest::addColumn<double>("confidence"); // < 0: not found
        QTest::addColumn<bool>("takesDetected");
        QTest::addColumn<bool>("doubtfulAfter");
        QTest::newRow("confident, nothing there") << false << false << 0.9 << true << false;
        QTest::newRow("doubtful, nothing there") << false << false << 0.3 << true << true;
        QTest::newRow("confident over the user's point") << true << false << 0.9 << true << false;
        QTest::newRow("doubtful never over the user's point") << true << false << 0.3 << false << false;
        QTest::newRow("doubtful over a doubtful one") << true << true << 0.3 << true << true;
        QTest::newRow("confident confirms a doubtful one") << true << true << 0.9 << true << false;
        QTest::newRow("not found keeps the user's point") << true << false << -1.0 << false << false;
        QTest::newRow("not found keeps a doubtful one") << true << true << -1.0 << false << true;
    }
    void detectionOverPlacedPoints()
    {
        QFETCH(bool, placedBefore);
        QFETCH(bool, doubtfulBefore);
        QFETCH(double, confidence);
        QFETCH(bool, takesDetected);
        QFETCH(bool, doubtfulAfter);
        const QString id = QStringLiteral("Glabela");
        const QPointF mine(100, 100), detected(110, 95);
        // Hides the member function of the same name; withDetection() is called on plain values,
        // without the editor's document.
        PointLayer layer;
        layer.plumb = QLineF(200, 10, 201, 290);
        if (placedBefore) layer.points.insert(id, mine);
        if (doubtfulBefore) layer.doubtful.insert(id);
        analysis::PhotoAnalysis found;
        found.floor = QLineF(0, 280, 400, 281); // no plumb line found: the drawn one stays
        // A point that was not found goes into the missing list and has no entry among the found
        // ones.
        if (confidence >= 0)
            found.points << analysis::FoundPoint{id, detected, confidence, 0};
        else
            found.missing << id;
        const PointLayer after = withDetection(layer, found);
        // The two positions differ, so the result shows which one was kept.
        QCOMPARE(after.points.value(id), takesDetected ? detected : mine);
        QCOMPARE(after.doubtful.contains(id), doubtfulAfter);
        QCOMPARE(after.floor, found.floor);
        // A reference the detection did not find keeps the user's line, while the floor it did
        // find is taken over.
        QCOMPARE(after.plumb, layer.plumb);
    }

    // "Detectar" on a rendered photograph: every point, both references and the grid's scale in one
    // click and one undo step; the host stores them, and the scale reaches the record.
    void detectOnRenderedPhotograph()
    {
        const demo::Scene scene = scene::camera(20);
        const demo::PosturePhotograph shot =
            demo::renderPosturePhotograph("Face Ventral", demo::Posture{.rightShoulderDrop = 1.5}, scene);
        Photo photo;
        // The picture goes through JPEG, so the detection has to cope with compression as it would
        // with a camera's file.
        photo.image = QImage::fromData(scene::jpegOf(shot.image));
        photo.dpiX = photo.dpiY = 72; // a camera's: says nothing of the body's plane
        doc()->setPhoto(photo);
        m_editor->showPoints();
        // The grid's spacing has to be known before the button is pressed, as the scale is
        // measured from it. The reports made while showing the photo are cleared after that.
        m_host->detection.gridCm = scene.gridCm;
        m_host->told.clear();
        m_host->edits = 0;

        QTest::mouseClick(child<QToolButton>("BtnDetectarPontos"), Qt::LeftButton);
        // The window active again after the progress keeps placing points.
        m_editor->activate();
        QVERIFY(view()->vectorInteract() & vmPoints);
        QVERIFY(child<QWidget>("PanelPontos")->isVisible());
        const exam::ViewProtocol& protocol = *exam::findProtocol("Face Ventral");
        QCOMPARE(sortedKeys(layer().points), sortedKeys(shot.truth.points));
        // The detection's note is printed on failure, as it tells more than the bare condition.
        QVERIFY2(layer().doubtful.isEmpty(), qPrintable(m_editor->detectionNote()));
        qInfo("%s", qPrintable(m_editor->detectionNote()));
        // A detected point may lie less than one photo pixel from the true one, 0.05 cm at 20
        // pixels per centimetre.
        for (auto it = shot.truth.points.cbegin(); it != shot.truth.points.cend(); ++it)
            QVERIFY2(QLineF(layer().points.value(it.key()), *it).length() < 1.0, qPrintable(it.key()));
        QVERIFY(layer().floor && layer().plumb);
        QCOMPARE(prompt(), QStringLiteral("Todos os pontos da vista estão marcados."));
        QVERIFY(m_editor->detectionNote().startsWith(
            QStringLiteral("Detecção: %1 marcadores atribuídos").arg(protocol.landmarks.size())));
        // The scale measured on the grid is in force and stored with the points.
        QVERIFY(m_host->edits > 0);
        // Unlike placing points by hand, a detection also changes the scale, so the record did go
        // into editing; the last report holds the points together with that scale.
        const exam::PostureInput stored = m_host->told.last();
        // The photo's 72 dpi would give 28.3 pixels per centimetre, so a value near 20 can only
        // have come from the grid. 0.2 allows an error of one percent.
        QVERIFY2(qAbs(stored.references.pxPerCm - 20) < 0.2,
                 qPrintable(QString::number(stored.references.pxPerCm)));
        QCOMPARE(stored.points, layer().points);
        const exam::PostureResult measured = exam::analysePosture(protocol, stored);
        const exam::PostureResult truth = exam::analysePosture(protocol, shot.truth);
        QCOMPARE(measured.values.size(), truth.values.size());
        for (qsizetype i = 0; i < truth.values.size(); ++i) {
            // Values and boxes share their index. Heights are in metres, where 0.003 allows 3 mm;
            // the other boxes may differ by 0.2 in their own unit.
            const bool metres = protocol.boxes[i].geometry == exam::BoxGeometry::Height;
            QVERIFY2(qAbs(measured.values[i].value - truth.values[i].value) <= (metres ? 0.003 : 0.2),
                     qPrintable(truth.values[i].column));
        }

        // The status line, the proposal and the note, to look at.
        QCoreApplication::processEvents();
        // Saves a picture of the editor when the environment variable names a path; an ordinary
        // run skips this.
        if (const QByteArray path = qgetenv("APRUMETA_DETECT_GRAB"); !path.isEmpty())
            QVERIFY(m_editor->grab().save(QString::fromLocal8Bit(path)));

        // One undo takes back the whole proposal and the scale.
        doc()->undo();
        QVERIFY(layer().isEmpty());
        // The factor returns to 1 in the same undo that empties the layer, so points and scale
        // form a single step.
        QCOMPARE(doc()->measureScale(), 1.0);
        QVERIFY(m_host->told.last().points.isEmpty());
        doc()->redo();
        QCOMPARE(layer().points.size(), shot.truth.points.size());
        QVERIFY(qAbs(m_host->told.last().references.pxPerCm - 20) < 0.2);
    }

    // Doubtful proposals are asked for again: Enter accepts one where it is, a click puts it elsewhere;
    // until then the host keeps them as doubtful.
    void doubtfulPointsAskedAgain()
    {
        PointLayer proposal;
        proposal.points = {{"Glabela", QPointF(200, 40)},
                           {"TragusDireito", QPointF(180, 50)},
                           {"TragusEsquerdo", QPointF(220, 50)}};
        proposal.doubtful = {"Glabela", "TragusEsquerdo"};
        // No scale is given with this proposal, so nothing but the points changes.
        doc()->proposePoints(proposal, std::nullopt);
        QCOMPARE(m_host->told.last().doubtful, proposal.doubtful);
        startPoints();
        // A doubtful point counts as still open, so the guide starts there although it has a
        // position.
        QCOMPARE(m_editor->pointGuide().current(), QStringLiteral("Glabela"));
        QVERIFY(prompt().contains(QStringLiteral("Enter")));
        QVERIFY(child<QToolButton>("BtnAceitarPonto")->isEnabled());
        // Enter removes the doubt and leaves the position alone.
        key(Qt::Key_Return);
        QVERIFY(!layer().doubtful.contains("Glabela"));
        QCOMPARE(layer().points.value("Glabela"), QPointF(200, 40));
        // The confirmed right tragus is not asked for; the doubtful left one is, and a click moves it.
        QCOMPARE(m_editor->pointGuide().current(), QStringLiteral("TragusEsquerdo"));
        clickAt({230, 55});
        QVERIFY(layer().doubtful.isEmpty());
        // The click is rounded to a view pixel, so the point is compared within 1.5 photo pixels
        // rather than exactly.
        QVERIFY(QLineF(layer().points.value("TragusEsquerdo"), QPointF(230, 55)).length() < 1.5);
        QVERIFY(m_host->told.last().doubtful.isEmpty());
        // With no doubt left, the guide goes on to the first landmark that has no point, where
        // there is nothing to accept.
        QCOMPARE(m_editor->pointGuide().current(), QStringLiteral("AcromioDireito"));
        QVERIFY(!child<QToolButton>("BtnAceitarPonto")->isEnabled());
        // Undo brings the doubt back.
        doc()->undo();
        // Accepting and clicking were two steps, so two undos bring both doubts back.
        doc()->undo();
        QCOMPARE(layer().doubtful, proposal.doubtful);
    }

    void wholeVentralView()
    {
        const demo::PosturePhotograph shot = demo::renderPosturePhotograph(
            "Face Ventral", demo::Posture{.rightShoulderDrop = 1.5, .headShift = 2});
        Photo photo;
        photo.image = shot.image;
        // The scale in force is the photograph's own: its resolution gives its pixels per centimetre.
        photo.dpiX = photo.dpiY = shot.truth.references.pxPerCm * 2.54;
        // The editor divides the resolution by 2.54, which returns the pixels per centimetre just
        // multiplied in.
        doc()->setPhoto(photo);
        m_editor->showPoints();
        // Set before the clicks, so that the whole photo is in view and no landmark lies outside
        // the window.
        m_editor->setZoomText("Fit");
        int clicks = 0, drags = 0;
        startPoints();
        ++clicks;
        drag(shot.truth.references.floor->p1(), shot.truth.references.floor->p2());
        drag(shot.truth.references.plumb->p1(), shot.truth.references.plumb->p2());
        drags += 2;
        const exam::ViewProtocol& protocol = *exam::findProtocol("Face Ventral");
        // Clicks wherever the guide asks, at the true position of that landmark, until it asks for
        // nothing more.
        while (!m_editor->pointGuide().current().isEmpty()) {
            clickAt(shot.truth.points.value(m_editor->pointGuide().current()));
            ++clicks;
            // The extra one is the click on "Pontos". The bound also ends the loop if a click
            // should fail to advance the guide.
            QVERIFY(clicks <= protocol.landmarks.size() + 1);
        }
        QCOMPARE(prompt(), QStringLiteral("Todos os pontos da vista estão marcados."));
        QCOMPARE(clicks, int(protocol.landmarks.size()) + 1);
        QCOMPARE(drags, 2);
        qInfo("Ventral view: %d points, %d clicks and %d drags", int(protocol.landmarks.size()), clicks,
              drags);

        const exam::PostureInput placed = m_host->told.last();
        QCOMPARE(sortedKeys(placed.points), sortedKeys(shot.truth.points));
        // A click lands on a whole screen pixel: within one screen pixel of the marker's centre.
        const double pixel = 100.0 / view()->zoom();
        for (auto it = shot.truth.points.cbegin(); it != shot.truth.points.cend(); ++it)
            QVERIFY2(QLineF(placed.points.value(it.key()), *it).length() <= pixel, qPrintable(it.key()));
        QVERIFY(qAbs(placed.references.pxPerCm - shot.truth.references.pxPerCm) < 1e-9);
        const exam::PostureResult measured = exam::analysePosture(protocol, placed);
        const exam::PostureResult truth = exam::analysePosture(protocol, shot.truth);
        QCOMPARE(measured.values.size(), protocol.boxes.size());
        // Two clicks a screen pixel off each, plus the box's rounding (mm for heights, tenths of cm).
        const double tolerance = 2 * pixel / shot.truth.references.pxPerCm; // cm
        for (qsizetype i = 0; i < truth.values.size(); ++i) {
            const bool metres = protocol.boxes[i].geometry == exam::BoxGeometry::Height;
            // Heights are in metres, so the tolerance is divided by 100. With 0.2 cm a height may
            // be off by 0.002 + 0.001 = 0.003 m and another box by 0.2 + 0.1 = 0.3.
            QVERIFY2(qAbs(measured.values[i].value - truth.values[i].value) <=
                         (metres ? tolerance / 100 + 0.001 : tolerance + 0.1),
                     qPrintable(truth.values[i].column));
        }
        // Lets pending layout and painting finish before the optional picture is taken.
        QCoreApplication::processEvents();
        if (const QByteArray path = qgetenv("APRUMETA_POINTS_GRAB"); !path.isEmpty())
            QVERIFY(m_editor->grab().save(QString::fromLocal8Bit(path)));
    }
};

QTEST_MAIN(TestPointsMode)
#include "tst_pointsmode.moc"
