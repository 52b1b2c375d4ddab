// The evaluation panel over the real workspace, with scripted interaction.
#include "WorkspaceFixture.h"
#include "data/InstallationSettings.h"
#include "data/Tables.h"
#include "editor/ImageEditor.h"
#include "editor/ResizeDialog.h"
#include "exam/BoxUnits.h"
#include "exam/LandmarkCatalogue.h"
#include "platform/controls/DBEdit.h"
#include "platform/controls/DBMemo.h"
#include "platform/controls/WidgetsOnFirstShow.h"
#include "platform/imageview/DBImage.h"
#include "platform/imageview/ImageView.h"
#include "platform/imageview/PhotoBlob.h"
#include "rules/Rules.h"
#include "tools/demo/PosturePhotograph.h"
#include "workspace/EvaluationPhotoView.h"
#include "workspace/PanelAvaliacao.h"

#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// A capture made for the test: a gradient, so a shifted or re-encoded picture shows.
QImage picture(QSize size, int blue)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), blue));
    return image;
}

using Typed = QList<QPair<QString, QString>>; // column, text typed into its box

// The widgets inside one, by name and class, in the order they were made.
QStringList widgetNames(const QWidget& parent)
{
    QStringList out;
    for (const QWidget* w : parent.findChildren<QWidget*>())
        out << w->objectName() + QLatin1Char(':') + QLatin1String(w->metaObject()->className());
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Interaction::Answer)

class TestPanel : public WorkspaceTest
{
    Q_OBJECT

    TAvaliadorArticular& open(const QString& engine, int exams = 1)
    {
        newStore(engine);
        const int client = storeClient(*m_db, QStringLiteral("ANA SOUZA"), {}, 41);
        for (int i = 0; i < exams; ++i)
            exam::ExamSession(*m_db).createExam(client);
        return showWorkspace(QStringLiteral("ANA SOUZA"));
    }
    PanelAvaliacao& panel() { return *m_window->PanelAvaliacao1; }
    // "Avaliar" of the workspace on a photograph of the list, with the capture's answer.
    void openFromPhoto(int view, std::optional<QImage> captured = std::nullopt)
    {
        clickRow(m_window->DBGrid2, view);
        QCOMPARE(m_window->currentView(), viewNames()[view]);
        m_script->answerCapture(std::move(captured));
        m_window->btNovaCons->click();
    }
    void type(const QString& column, const QString& text)
    {
        DBEdit* box = panel().box(column);
        QVERIFY2(box, qPrintable(column));
        QVERIFY(!box->isReadOnly());
        box->selectAll();
        typeText(box, text);
    }
    QVariantMap stored()
    {
        return storedRow(*m_db, QStringLiteral("FaceVentral.db"), QStringLiteral("Controle"), exam());
    }
    int counter()
    {
        Table t(*m_db, QStringLiteral("Contador.db"));
        t.open();
        return t.fieldByName(QStringLiteral("ContadorFoto")).asInteger();
    }
    QStringList visibleTabs()
    {
        QStringList out;
        for (int i = 0; i < panel().PageControl1->count(); ++i)
            if (panel().PageControl1->isTabVisible(i)) out << panel().PageControl1->tabText(i);
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        installErrorTranslation();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        setInstallationEvaluatorName(QStringLiteral("DRA. ANA"));
    }
    void cleanup()
    {
        m_window.reset();
        m_script.reset();
        m_db.reset();
        m_store.reset();
    }

    // The panel's controls, as laid out: labels with their odd blanks, bound columns, hints.
    void layout()
    {
        open(QStringLiteral("sqlite"));
        PanelAvaliacao& p = panel();
        QVERIFY(!p.isVisible());
        QCOMPARE(p.BitBtn1->text(), QStringLiteral("Retornar"));
        QCOMPARE(p.BitBtn1->toolTip(), QStringLiteral("Fechar Painel de Avaliação"));
        QCOMPARE(p.DBEditAvaliador->dataField(), QStringLiteral("Avaliador"));
        QVERIFY(p.DBEditNome->isReadOnly());
        QStringList tabs;
        for (int i = 0; i < p.PageControl1->count(); ++i)
            tabs << p.PageControl1->tabText(i);
        QCOMPARE(tabs, (QStringList{"Ventral", "Posterior", "Perfil Direito", "Perfil Esquerdo",
                                    "Flexão A. Ventral", "Flexão A. Perfil"}));
        QStringList columns;
        for (DBImage* t : p.thumbnails) {
            QCOMPARE(t->toolTip(), QStringLiteral("Clique para editar"));
            columns << t->dataField();
        }
        QCOMPARE(columns, (QStringList{"FotoPerfilDireito", "FotoPerfilEsquerdo", "FotoVentral",
                                       "FotoPosterior", "FotoFlexaoVentral", "FotoFlexaoPerfil"}));
        for (QPushButton* b : p.ruleButtons) {
            QCOMPARE(b->text(), QStringLiteral("Avaliar"));
            QVERIFY(b->isEnabled());
        }
        auto labels = [](QWidget* page) {
            QStringList out;
            const QGroupBox* report =
                page->findChildren<QGroupBox*>(QRegularExpression(QStringLiteral("^GroupLaudo_"))).value(0);
            for (QLabel* l : page->findChildren<QLabel*>())
                if (!l->text().isEmpty() && !report->isAncestorOf(l) &&
                    !l->objectName().startsWith(QLatin1String("Unidade_")) &&
                    !l->objectName().startsWith(QLatin1String("Pontos_")))
                    out << l->text();
            return out;
        };
        QCOMPARE(labels(p.pages[2]),
                 (QStringList{"Acrômio", "E.I.A.S", "Cintura Escapular /\nCintura Pélvica", "Glabela",
                              "Direito", "Esquerdo"}));
        QCOMPARE(labels(p.pages[3]), (QStringList{"Angulo Inferior\n da Escapula", "Angulo de \n      Talhe",
                                                  "Direito", "Esquerdo"}));
        QCOMPARE(labels(p.pages[0]), (QStringList{"Posterior / Prumo", "Pavilhão Auditivo", "Acrômio",
                                                  "Lordose lombar", "Crista Ilíaca"}));
        QCOMPARE(labels(p.pages[4]),
                 (QStringList{"Ápice da Curvatura \n      do Torax", "Direito", "Esquerdo"}));
        QCOMPARE(labels(p.pages[5]),
                 (QStringList{" Espinha Íliaca\nPostero Superior", "Ápice da Curvatura\n      do Tórax"}));
        // Nothing takes typing before an opening puts the values record into editing.
        for (DBMemo* m : p.memos)
            QVERIFY(m->isReadOnly());
        QVERIFY(p.box(QStringLiteral("Glabela"))->isReadOnly());
        QTest::mouseClick(m_window->thumbnails[2], Qt::LeftButton);
        QVERIFY(!p.memos[2]->isReadOnly());
        QVERIFY(!p.box(QStringLiteral("Glabela"))->isReadOnly());
        QVERIFY(p.isVisible());
        QCOMPARE(p.geometry(), m_window->rect());
        for (int i = 0; i < 5; ++i) // left to right
            QVERIFY(p.thumbnails[i]->x() < p.thumbnails[i + 1]->x());
        // Every input of every rule has its box on its view's page.
        for (int view = 0; view < 6; ++view)
            for (const QString& column : rules::viewRules()[view].inputs) {
                DBEdit* box = p.box(column);
                QVERIFY2(box && p.pages[view]->isAncestorOf(box), qPrintable(column));
            }
    }

    // The program's workspace makes its widgets when first shown, and what the panel's tabs hold
    // when first needed: nothing before, then the very controls of a window made whole at once,
    // bound to the exam's values.
    void widgetsMadeOnFirstUse()
    {
        open(QStringLiteral("sqlite"));
        // Each page's controls in the order they were made, by name and class.
        const auto contents = [](const PanelAvaliacao& p) {
            QStringList out;
            for (QWidget* page : p.pages)
                out << widgetNames(*page);
            return out;
        };
        const QStringList whole = contents(panel());
        QVERIFY(!whole.isEmpty());
        exam::ExamSession(*m_db).storeMeasurement(exam(), QStringLiteral("Glabela"),
                                                  {0.5, exam::MeasuredUnit::Centimetres, 1});
        m_window->close();
        // The same widgets, whatever came to the front since.
        const auto sorted = [](QStringList names) {
            names.sort();
            return names;
        };
        const QStringList wholeWindow = sorted(widgetNames(*m_window));
        {
            const WidgetsOnFirstShow later;
            m_window = std::make_unique<TAvaliadorArticular>(*m_db);
        }
        QVERIFY(m_window->findChildren<QWidget*>().isEmpty());
        QVERIFY(!m_window->PanelAvaliacao1 && !m_window->editor);
        scriptClientPick(*m_script, QStringLiteral("ANA SOUZA"));
        m_window->show();
        QCoreApplication::processEvents();
        QCOMPARE(m_window->DBEdit1->text(), QStringLiteral("ANA SOUZA"));
        QVERIFY(panel().ruleButtons.isEmpty());
        QCOMPARE(panel().PageControl1->count(), 6);
        QVERIFY(contents(panel()).size() < whole.size());
        QTest::mouseClick(m_window->thumbnails[2], Qt::LeftButton);
        QVERIFY(panel().isVisible());
        QCOMPARE(contents(panel()), whole);
        QCOMPARE(sorted(widgetNames(*m_window)), wholeWindow);
        QCOMPARE(panel().box(QStringLiteral("Glabela"))->text(), QStringLiteral("0,5"));
        QVERIFY(!panel().box(QStringLiteral("Glabela"))->isReadOnly());
        QVERIFY(panel().box(QStringLiteral("Glabela"))->isVisible());
    }

    // Each box says its unit beside it and what to measure in its tool tip; on a 1366 x 768 screen
    // every box and unit of every tab lies inside the tabs.
    void unitsBesideBoxes()
    {
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"));
        w.resize(1366, 768);
        PanelAvaliacao& p = panel();
        QVERIFY(p.minimumSizeHint().width() <= 1366 && p.minimumSizeHint().height() <= 768);
        for (int view = 0; view < 6; ++view) {
            p.openOnView(viewNames()[view]);
            QCoreApplication::processEvents();
            for (const exam::Box& b : exam::views()[view].boxes) {
                DBEdit* box = p.box(b.column);
                auto* unit = p.findChild<QLabel*>(QStringLiteral("Unidade_") + b.column);
                QVERIFY2(box && unit, qPrintable(b.column));
                QCOMPARE(unit->text(), exam::unitSymbol(b.unit));
                QCOMPARE(box->toolTip(), b.hint);
                QCOMPARE(unit->toolTip(), b.hint);
                for (QWidget* shown : {static_cast<QWidget*>(box), static_cast<QWidget*>(unit)}) {
                    QVERIFY2(shown->isVisible(), qPrintable(b.column));
                    const QRect inTabs(shown->mapTo(p.PageControl1, QPoint()), shown->size());
                    QVERIFY2(p.PageControl1->rect().contains(inTabs), qPrintable(b.column));
                }
            }
        }
        QCOMPARE(p.findChild<QLabel*>(QStringLiteral("Unidade_AcromioDireito"))->text(), QStringLiteral("m"));
        QCOMPARE(p.findChild<QLabel*>(QStringLiteral("Unidade_Glabela"))->text(), QStringLiteral("cm"));
        QVERIFY(p.box(QStringLiteral("Glabela"))->toolTip().contains(QStringLiteral("não é a altura")));
    }

    // The "Ângulos" part of each tab: every angle of the view by its name, its value from the points
    // given ("—" while not measured), what looks wrong with the points; read-only, and whole on a
    // 1366 x 768 screen.
    void anglesPart()
    {
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"));
        w.resize(1366, 768);
        PanelAvaliacao& p = panel();
        const QString ventral = QStringLiteral("Face Ventral");
        p.openOnView(ventral);
        QCoreApplication::processEvents();
        const int view = int(viewNames().indexOf(ventral));
        QTableWidget* table = p.angleTables[view];
        const exam::ViewProtocol& protocol = *exam::findProtocol(ventral);
        // No points stored yet: every angle named, none measured.
        QCOMPARE(table->rowCount(), protocol.angles.size());
        for (int row = 0; row < table->rowCount(); ++row) {
            QCOMPARE(table->item(row, 0)->text(), protocol.angles[row].name);
            QCOMPARE(table->item(row, 1)->text(), QStringLiteral("—"));
        }
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);

        demo::Posture posture;
        posture.rightShoulderDrop = 2.5;
        exam::PostureInput marked = demo::renderPosturePhotograph(ventral, posture).truth;
        // The pelvis not marked: the angles that need it stay unmeasured.
        marked.points.remove(QStringLiteral("EIASDireita"));
        p.showAngles({{ventral, marked}});
        const exam::PostureResult expected = exam::analysePosture(protocol, marked);
        int measured = 0;
        for (int row = 0; row < table->rowCount(); ++row) {
            const exam::AngleFormula& a = protocol.angles[row];
            QString text = QStringLiteral("—");
            for (const exam::AngleValue& v : expected.angles)
                if (v.id == a.id) {
                    text = exam::angleText(v.degrees);
                    ++measured;
                }
            QCOMPARE(table->item(row, 1)->text(), text);
            QVERIFY(table->item(row, 1)->toolTip().contains(protocol.landmark(a.a)->name));
        }
        QVERIFY(measured > 0 && measured < table->rowCount());
        QCOMPARE(table->item(1, 1)->text().endsWith(QStringLiteral("°")), true);
        QVERIFY(!p.angleProblems[view]->isVisible());
        // On the laptop's screen every row of every view is in view, or a scroll away when the tab
        // has no room for all (the panel must still fit the screen), and inside the tabs.
        for (int v = 0; v < 6; ++v) {
            p.openOnView(viewNames()[v]);
            QCoreApplication::processEvents();
            QTableWidget* t = p.angleTables[v];
            if (t->rowCount() == 0) continue;
            QVERIFY(t->isVisible());
            const int last = t->rowCount() - 1;
            QVERIFY2(t->rowViewportPosition(last) + t->rowHeight(last) <= t->viewport()->height() ||
                         t->verticalScrollBar()->isVisible(),
                     qPrintable(viewNames()[v]));
            QVERIFY(t->rowViewportPosition(0) >= 0);
            const QRect inTabs(t->mapTo(p.PageControl1, QPoint()), t->size());
            QVERIFY(p.PageControl1->rect().contains(inTabs));
        }
        p.openOnView(ventral);

        // The sides swapped: said below the angles.
        std::swap(marked.points[QStringLiteral("AcromioDireito")],
                  marked.points[QStringLiteral("AcromioEsquerdo")]);
        p.showAngles({{ventral, marked}});
        QVERIFY(p.angleProblems[view]->isVisible());
        QVERIFY(p.angleProblems[view]->text().contains(QStringLiteral("Acrômio direito")));
        // Told the points changed, it reads the stored ones again.
        p.refreshFromPoints();
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("—"));
        QVERIFY(!p.angleProblems[view]->isVisible());
    }

    // A height typed in centimetres is questioned when its box is left or, if it was not, before
    // "Avaliar": "Sim" writes metres, "Não" keeps the value and is not asked again.
    void unitQuestion_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::addColumn<bool>("convert");
        QTest::addColumn<QString>("report");
        QTest::newRow("left, Sim") << true << true << "1,4633 mt do solo";
        QTest::newRow("left, Não") << true << false << "146,33 mt do solo";
        QTest::newRow("Avaliar, Sim") << false << true << "1,4633 mt do solo";
        QTest::newRow("Avaliar, Não") << false << false << "146,33 mt do solo";
    }
    void unitQuestion()
    {
        QFETCH(bool, leave);
        QFETCH(bool, convert);
        QFETCH(QString, report);
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        openFromPhoto(2);
        DBEdit* next = panel().box(QStringLiteral("AcromioEsquerdo"));
        DBEdit* height = panel().box(QStringLiteral("AcromioDireito"));
        type(QStringLiteral("Glabela"), QStringLiteral("0"));
        height->setFocus(Qt::TabFocusReason);
        type(QStringLiteral("AcromioDireito"), QStringLiteral("146,33"));
        m_script->answer(convert ? Interaction::Answer::Yes : Interaction::Answer::No);
        if (leave) {
            next->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            QCOMPARE(m_script->messages(),
                     QStringList{QStringLiteral("146,33 parece estar em centímetros. Usar 1,4633 m?")});
            QCOMPARE(m_script->shown().last().buttons, Interaction::Buttons::YesNo);
            QCOMPARE(height->text(), convert ? QStringLiteral("1,4633") : QStringLiteral("146,33"));
        }
        type(QStringLiteral("AcromioEsquerdo"), QStringLiteral("1,45"));
        panel().ruleButtons[2]->click();
        QCOMPARE(m_script->messages(),
                 QStringList{QStringLiteral("146,33 parece estar em centímetros. Usar 1,4633 m?")});
        const QString text = stored().value(QStringLiteral("ResultadoVentral")).toString();
        QVERIFY2(text.contains(QStringLiteral("O Acrômio direito está distanciado em ") + report),
                 qPrintable(text));
    }

    // Each view's rule writes exactly its output columns, the report text the rules give for the same
    // values, and saves the record; the classification shows under the profile tabs only.
    void rules_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("view");
        QTest::addColumn<Typed>("typed");
        const Typed perfil{{"ApicePosteriorPrumo", "1"},
                           {"PavilhaoAuditivo", "3"},
                           {"AcromioPerfil", "2,5"},
                           {"LordoseLombar", "4"},
                           {"CristaIliacaPerfil", "1,5"}};
        Typed perfilE;
        for (const auto& [column, text] : perfil)
            perfilE << qMakePair(column + "_E", text);
        const QList<Typed> typed{
            perfil,
            perfilE,
            {{"AcromioDireito", "1,45"},
             {"AcromioEsquerdo", "1,40"},
             {"CristaIliacaDireita", "0,95"},
             {"CristaIliacaEsquerda", "0,95"},
             {"Glabela", "0"},
             {"CinturaEscapular", "2"}},
            {{"Escapula", "1,25"}, {"Escapula_E", "1,20"}, {"AnguloTale", "3"}, {"AnguloTale_E", "3"}},
            {{"EspinhaIliacaPosterior", "0,52"}, {"EspinhaIliacaPosterior_E", "0,50"}},
            {{"EspinhaIliaca", "0,95"}, {"ApiceTorax", "1"}}};
        for (const QString engine : {"sqlite", "postgresql"})
            for (int view = 0; view < 6; ++view)
                QTest::addRow("%s %s", qPrintable(engine), qPrintable(viewNames()[view]))
                    << engine << view << typed[view];
    }
    void rules()
    {
        QFETCH(QString, engine);
        QFETCH(int, view);
        QFETCH(Typed, typed);
        SKIP_UNAVAILABLE_ENGINE(engine);
        open(engine);
        const QVariantMap before = stored();
        openFromPhoto(view, picture(QSize(40, 60), 10));
        QVERIFY(panel().isVisible());
        QCOMPARE(visibleTabs(), QStringList{panel().PageControl1->tabText(
                                    panel().PageControl1->indexOf(panel().pages[view]))});
        rules::ValuesRecord values;
        for (const auto& [column, text] : typed) {
            type(column, text);
            values.insert(column, QLocale().toDouble(text));
        }
        panel().ruleButtons[view]->click();
        QVERIFY2(m_script->messages().isEmpty(), qPrintable(m_script->messages().join("; ")));
        QVERIFY(!panel().ruleButtons[view]->isEnabled());
        QVERIFY(panel().isVisible());

        const rules::ViewRule& rule = rules::viewRules()[view];
        const rules::RuleResult expected = rule.rule(values, QLocale());
        const QVariantMap after = stored();
        QSet<QString> changed;
        for (auto it = after.begin(); it != after.end(); ++it)
            if (it.value() != before.value(it.key())) changed << it.key();
        QSet<QString> allowed{QStringLiteral("Avaliador"), QStringLiteral("NumeroAvaliacao"),
                              panel().thumbnails[view]->dataField()};
        for (const auto& [column, text] : typed)
            allowed << column;
        for (const rules::ColumnValue& c : expected.columns) {
            allowed << c.column;
            const QString text = c.value.typeId() == QMetaType::QString
                                     ? c.value.toString()
                                     : QLocale().toString(c.value.toDouble(), 'g', 15);
            QCOMPARE(after.value(c.column).toString(), text);
        }
        QVERIFY2(changed.subtract(allowed).isEmpty(), qPrintable(QStringList(changed.values()).join(", ")));
        QCOMPARE(after.value(expected.reportColumn()).toString(), expected.reportText());
        // What the rule wrote is read on the tab itself, not only in the print preview.
        DBMemo* report = panel().reportTexts[view];
        QVERIFY(panel().pages[view]->isAncestorOf(report));
        QCOMPARE(report->toPlainText(), expected.reportText());
        QVERIFY(report->isReadOnly());
        for (const rules::ColumnValue& c : expected.columns)
            if (c.column != expected.reportColumn()) {
                auto* shown = panel().pages[view]->findChild<DBEdit*>(QStringLiteral("Laudo_") + c.column);
                QVERIFY2(shown && shown->isReadOnly(), qPrintable(c.column));
                QCOMPARE(shown->text(), after.value(c.column).toString());
            }
        QCOMPARE(after.value(QStringLiteral("Avaliador")).toString(), QStringLiteral("DRA. ANA"));

        if (view <= 1) {
            const rules::ProfileClassification& c = *expected.classification;
            QVERIFY(panel().classificationBoxes[view]->isVisibleTo(panel().pages[view]));
            QCOMPARE(panel().classifications[view]->text(),
                     QString(c.head + c.tubercle + c.lordosis + c.hip).trimmed());
            QVERIFY(!after.values().contains(panel().classifications[view]->text()));
        } else {
            QVERIFY(!expected.classification);
        }
        // The panel goes on taking typing after the save.
        QVERIFY(m_window->Query3->isEditing());
    }

    // A failing rule shows its message and writes nothing: not the derived values, not the report, not
    // the record; the button stays enabled.
    void ruleFailure_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<Typed>("typed");
        QTest::addColumn<QString>("derived");
        QTest::newRow("empty strict value") << 0
                                            << Typed{{"PavilhaoAuditivo", "3"},
                                                     {"AcromioPerfil", "2"},
                                                     {"LordoseLombar", "4"},
                                                     {"CristaIliacaPerfil", "1"}}
                                            << "AVL_PavilhaoAuditivo";
        QTest::newRow("no number") << 2 << Typed{{"AcromioDireito", "1,45"}, {"Glabela", "abc"}}
                                   << "DiferencaAcromio";
        QTest::newRow("posterior, one empty")
            << 3 << Typed{{"Escapula", "1"}, {"Escapula_E", "1"}, {"AnguloTale", "2"}}
            << "Diferenca_Escapula";
    }
    void ruleFailure()
    {
        QFETCH(int, view);
        QFETCH(Typed, typed);
        QFETCH(QString, derived);
        open(QStringLiteral("sqlite"));
        const QString report = rules::viewRules()[view].outputs.last();
        {
            // Values of an earlier evaluation.
            Query q(*m_db);
            q.setSql({QStringLiteral("Select * From FaceVentral where Controle = :c")});
            q.setParam(QStringLiteral("c"), QString::number(exam()));
            q.open();
            q.edit();
            q.fieldByName(derived).setValue(9.5);
            q.fieldByName(report).setValue(QStringLiteral("laudo anterior"));
            q.post();
        }
        openFromPhoto(view);
        const QVariantMap before = stored();
        for (const auto& [column, text] : typed)
            type(column, text);
        panel().ruleButtons[view]->click();
        QCOMPARE(m_script->messages().size(), 1);
        QVERIFY(panel().ruleButtons[view]->isEnabled());
        QCOMPARE(stored(), before);
        QVERIFY(m_window->Query3->isEditing());
        QCOMPARE(m_window->Query3->fieldByName(derived).asFloat(), 9.5);
        QCOMPARE(m_window->Query3->fieldByName(report).asString(), QStringLiteral("laudo anterior"));
    }

    // Numbers are kept after a save, a second unsaved opening takes a new one, and exams opened one
    // after the other get consecutive numbers.
    void evaluationNumbers_data() { TestStore::addEngineColumn(); }
    void evaluationNumbers()
    {
        QFETCH(QString, engine);
        SKIP_UNAVAILABLE_ENGINE(engine);
        TAvaliadorArticular& w = open(engine, 3); // exams, newest first in the list
        auto number = [&] { return w.Query3->fieldByName(QStringLiteral("NumeroAvaliacao")).asString(); };

        clickRow(w.DBGrid3, 2);
        openFromPhoto(4);
        QCOMPARE(panel().evaluationNumber(), QStringLiteral("1"));
        QCOMPARE(number(), QStringLiteral("1"));
        QCOMPARE(counter(), 1);
        QVERIFY(stored().value(QStringLiteral("NumeroAvaliacao")).toString().isEmpty()); // not saved here
        type(QStringLiteral("EspinhaIliacaPosterior"), QStringLiteral("1"));
        type(QStringLiteral("EspinhaIliacaPosterior_E"), QStringLiteral("1"));
        panel().ruleButtons[4]->click();
        QCOMPARE(stored().value(QStringLiteral("NumeroAvaliacao")).toString(), QStringLiteral("1"));
        panel().BitBtn1->click();
        openFromPhoto(4);
        QCOMPARE(panel().evaluationNumber(), QStringLiteral("1"));
        QCOMPARE(counter(), 1);

        // Twice without a save: asked first; on "Não" the unsaved number is dropped with the record and
        // never reused.
        panel().BitBtn1->click();
        clickRow(w.DBGrid3, 1);
        openFromPhoto(0);
        QCOMPARE(panel().evaluationNumber(), QStringLiteral("2"));
        panel().BitBtn1->click();
        m_script->answer(Interaction::Answer::No);
        openFromPhoto(0);
        QCOMPARE(m_script->messages(), QStringList{"Registrar as alterações?"});
        m_script->clear();
        QCOMPARE(panel().evaluationNumber(), QStringLiteral("3"));
        QCOMPARE(counter(), 3);

        panel().BitBtn1->click();
        m_script->answer(Interaction::Answer::No);
        clickRow(w.DBGrid3, 0);
        openFromPhoto(2);
        QCOMPARE(panel().evaluationNumber(), QStringLiteral("4"));
        QCOMPARE(m_script->messages(), QStringList{"Registrar as alterações?"});
    }

    // A rule disables its button; "Avaliar" of the workspace shows the tab again with the button still
    // disabled; only the view's thumbnail enables it again. A thumbnail sets no evaluator or number.
    void buttonStates()
    {
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"));
        openFromPhoto(3);
        for (const auto& [column, text] :
             Typed{{"Escapula", "1"}, {"Escapula_E", "1"}, {"AnguloTale", "2"}, {"AnguloTale_E", "2"}})
            type(column, text);
        panel().ruleButtons[3]->click();
        QVERIFY(!panel().ruleButtons[3]->isEnabled());
        panel().BitBtn1->click();
        QVERIFY(!panel().isVisible());

        openFromPhoto(3);
        QCOMPARE(visibleTabs(), QStringList{"Posterior"});
        QVERIFY(panel().ruleButtons[3]->isVisibleTo(&panel()));
        QVERIFY(!panel().ruleButtons[3]->isEnabled());
        QTest::mouseClick(panel().thumbnails[0], Qt::LeftButton);
        QCOMPARE(visibleTabs(), QStringList{"Perfil Direito"});
        QCOMPARE(panel().ImageEnDBView1->dataField(), QStringLiteral("FotoPerfilDireito"));
        QVERIFY(!panel().ruleButtons[3]->isEnabled());
        QTest::mouseClick(panel().thumbnails[3], Qt::LeftButton);
        QVERIFY(panel().ruleButtons[3]->isEnabled());
        QCOMPARE(visibleTabs(), QStringList{"Posterior"});

        // From the workspace's thumbnail, on a record that was saved: editing starts, nothing is set.
        panel().BitBtn1->click();
        w.Query3->post();
        const QVariantMap saved = stored();
        m_script->clear();
        QTest::mouseClick(w.thumbnails[5], Qt::LeftButton);
        QVERIFY(panel().isVisible());
        QCOMPARE(visibleTabs(), QStringList{"Flexão A. Perfil"});
        QVERIFY(w.Query3->isEditing());
        QVERIFY(m_script->shown().isEmpty()); // no capture
        QCOMPARE(m_window->Query3->fieldByName(QStringLiteral("NumeroAvaliacao")).asString(),
                 saved.value(QStringLiteral("NumeroAvaliacao")).toString());
        // The workspace under the panel is out of reach until "Retornar".
        QVERIFY(!w.DBGrid2->isEnabled());
        panel().BitBtn1->click();
        QVERIFY(w.DBGrid2->isEnabled());
    }

    // "Retornar" saves and cancels nothing. Closing the workspace then asks before the values go:
    // Cancelar keeps the window and what was typed, Não drops it, Sim saves it.
    void retornarThenClose_data()
    {
        QTest::addColumn<Interaction::Answer>("answer");
        QTest::newRow("Não") << Interaction::Answer::No;
        QTest::newRow("Sim") << Interaction::Answer::Yes;
    }
    void retornarThenClose()
    {
        QFETCH(Interaction::Answer, answer);
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"));
        openFromPhoto(2, picture(QSize(30, 30), 200));
        type(QStringLiteral("Glabela"), QStringLiteral("1,5"));
        panel().BitBtn1->click();
        QVERIFY(!panel().isVisible());
        QVERIFY(w.Query3->isEditing());
        m_script->clear();
        m_script->answer(Interaction::Answer::Cancel);
        w.close();
        QCOMPARE(m_script->messages(), QStringList{"Registrar as alterações?"});
        QCOMPARE(m_script->shown().first().buttons, Interaction::Buttons::YesNoCancel);
        QVERIFY(w.isVisible());
        QCOMPARE(w.Query3->fieldByName(QStringLiteral("Glabela")).asString(), QStringLiteral("1,5"));

        m_script->answer(answer);
        w.close();
        QVERIFY(!w.isVisible());
        const QVariantMap row = stored();
        if (answer == Interaction::Answer::Yes) {
            QCOMPARE(row.value(QStringLiteral("Glabela")).toString(), QStringLiteral("1,5"));
            QCOMPARE(row.value(QStringLiteral("NumeroAvaliacao")).toString(), QStringLiteral("1"));
            return;
        }
        QVERIFY(row.value(QStringLiteral("Glabela")).toString().isEmpty());
        QVERIFY(row.value(QStringLiteral("FotoVentral")).toString().isEmpty());
        QVERIFY(row.value(QStringLiteral("NumeroAvaliacao")).toString().isEmpty());
        QCOMPARE(counter(), 1); // the number handed out stays taken
    }

    // Which views were evaluated belongs to an exam. In the client's next exam, made with Alt+N, the
    // panel opened from the photograph evaluates and saves; the first exam's report stays its own.
    void secondExamEvaluates_data() { TestStore::addEngineColumn(); }
    void secondExamEvaluates()
    {
        QFETCH(QString, engine);
        SKIP_UNAVAILABLE_ENGINE(engine);
        TAvaliadorArticular& w = open(engine);
        const Typed typed{{"Escapula", "1"}, {"Escapula_E", "1"}, {"AnguloTale", "2"}, {"AnguloTale_E", "3"}};
        const QString report = rules::viewRules()[3].outputs.last();
        auto evaluate = [&] {
            openFromPhoto(3);
            QVERIFY(panel().ruleButtons[3]->isEnabled());
            QVERIFY(panel().reportTexts[3]->toPlainText().isEmpty());
            for (const auto& [column, text] : typed)
                type(column, text);
            panel().ruleButtons[3]->click();
            QVERIFY(!panel().ruleButtons[3]->isEnabled());
            panel().BitBtn1->click();
        };
        evaluate();
        const int first = exam();
        const QString firstReport = stored().value(report).toString();
        QVERIFY(!firstReport.isEmpty());

        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_N, Qt::AltModifier);
        QVERIFY2(m_script->messages().isEmpty(), qPrintable(m_script->messages().join("; ")));
        QVERIFY(exam() > first);
        QVERIFY(stored().value(report).toString().isEmpty());
        evaluate();
        QCOMPARE(stored().value(report).toString(), firstReport);
        QCOMPARE(stored().value(QStringLiteral("AnguloTale_E")).toDouble(), 3.0);

        // Back on the first exam, its tab shows its own report.
        clickRow(w.DBGrid3, 1);
        QCOMPARE(exam(), first);
        QTest::mouseClick(w.thumbnails[3], Qt::LeftButton);
        QCOMPARE(panel().reportTexts[3]->toPlainText(), firstReport);
        QVERIFY2(m_script->messages().isEmpty(), qPrintable(m_script->messages().join("; ")));
    }

    // The evaluation photograph is taken with the editor's grips and selection hidden, so they never
    // reach the printed report; the editor shows them again afterwards.
    void captureHidesEditingMarks()
    {
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"));
        clickRow(w.DBGrid2, 2);
        ImageView* view = w.editor->view();
        QImage gray(200, 150, QImage::Format_RGB32);
        gray.fill(qRgb(128, 128, 128));
        Photo photo;
        photo.image = gray;
        view->document()->setPhoto(std::move(photo));
        VectorObject line;
        line.kind = ObjectKind::Line;
        line.points = {QPointF(40, 40), QPointF(160, 110)};
        view->document()->addObject(line);
        view->setZoom(100);
        const auto grab = [view] { return view->viewport()->grab().toImage(); };
        view->document()->clearSelection();
        const QImage unselected = grab();
        view->document()->setSelected(0, true);
        const QImage selected = grab();
        QVERIFY(selected != unselected);

        QImage captured;
        m_script->captureWith([&] {
            captured = grab();
            return std::optional<QImage>(captured);
        });
        w.btNovaCons->click();
        QVERIFY(captured == unselected);
        QCOMPARE(view->document()->selection(), QList<int>{0});
        QCOMPARE(grab(), selected);
    }

    // A confirmed capture becomes the view's photograph (a bitmap with an empty object block), stored
    // with the next save; a cancelled one changes nothing.
    void captures()
    {
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"));
        const QImage first = picture(QSize(50, 70), 30);
        openFromPhoto(5, first);
        QCOMPARE(m_script->shown().first().kind, QStringLiteral("capture"));
        QCOMPARE(panel().ImageEnDBView1->image(), first);
        QVERIFY(stored().value(QStringLiteral("FotoFlexaoPerfil")).toString().isEmpty()); // until the save
        w.Query3->post();
        const QByteArray blob = w.Query3->fieldByName(QStringLiteral("FotoFlexaoPerfil")).asBytes();
        QVERIFY(blob.startsWith("BM"));
        const ObjectBlockRead block = readObjectBlock(blob);
        QCOMPARE(block.status, ObjectBlockRead::Status::Ok);
        QVERIFY(block.block.objects.isEmpty());
        QCOMPARE(decodePhotoBlob(blob).photo.image, first);
        QCOMPARE(panel().thumbnails[5]->image(), first);

        // Cancelled, even with a picture on the clipboard: the photograph stays as it was.
        QGuiApplication::clipboard()->setImage(picture(QSize(10, 10), 250));
        panel().BitBtn1->click();
        openFromPhoto(5, std::nullopt);
        QCOMPARE(panel().ImageEnDBView1->image(), first);
        w.Query3->post();
        QCOMPARE(w.Query3->fieldByName(QStringLiteral("FotoFlexaoPerfil")).asBytes(), blob);
        QVERIFY(m_script->messages().isEmpty());
    }

    // "Redimensionar Imagem" works on the evaluation photograph while the panel is shown: the picture
    // goes into the exam's record, the editor's photo stays. With the panel hidden it works on the
    // editor's photo, whose record it puts into editing.
    void resamplingFollowsThePanel()
    {
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"));
        const QImage captured = picture(QSize(50, 70), 30);
        openFromPhoto(5, captured);
        Photo photo;
        photo.image = picture(QSize(40, 30), 90);
        w.editor->document()->setPhoto(photo);
        const auto resizeTo = [&](QSize size) {
            m_script->onModal([size](QDialog& d) {
                auto& r = static_cast<TfResize&>(d);
                r.show();
                r.Edit1->setText(QString::number(size.width()));
                r.Edit2->setText(QString::number(size.height()));
                r.ComboBox1->setCurrentIndex(5);
                r.hide();
                return int(QDialog::Accepted);
            });
        };
        resizeTo(QSize(25, 35));
        w.RedimensionarImagem1->trigger();
        const QImage resampled =
            imaging::resample(captured, QSize(25, 35), imaging::ResampleFilter::Lanczos3);
        QCOMPARE(panel().ImageEnDBView1->image(), resampled);
        QCOMPARE(w.editor->document()->photo().image, photo.image);
        w.Query3->post();
        QCOMPARE(
            decodePhotoBlob(w.Query3->fieldByName(QStringLiteral("FotoFlexaoPerfil")).asBytes()).photo.image,
            resampled);

        panel().BitBtn1->click();
        w.BtnRegistrar->click();
        QVERIFY(!w.Query1->isEditing());
        resizeTo(QSize(80, 60));
        w.RedimensionarImagem1->trigger();
        QVERIFY(w.Query1->isEditing());
        QCOMPARE(w.editor->document()->photo().image,
                 imaging::resample(photo.image, QSize(80, 60), imaging::ResampleFilter::Lanczos3));
        QCOMPARE(panel().ImageEnDBView1->image(), resampled);
        QVERIFY(m_script->messages().isEmpty());
    }

    // Without an exam there is no values record to open: one message, nothing created, no capture.
    void withoutExam()
    {
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"), 0);
        w.btNovaCons->click();
        QTest::mouseClick(w.thumbnails[0], Qt::LeftButton);
        QCOMPARE(m_script->messages().size(), 2);
        for (const auto& s : m_script->shown())
            QCOMPARE(s.kind, QStringLiteral("message"));
        QVERIFY(!panel().isVisible());
        QCOMPARE(rowCount(*m_db, QStringLiteral("FaceVentral.db")), 0);
        QCOMPARE(counter(), 0);
    }

    // The right profile's observations: four lines of at most 57 characters; Enter on the fourth line
    // drops what was typed since the memo last stored its text; a pasted fifth line goes. The other
    // memos take any text.
    void memoLimits()
    {
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"));
        openFromPhoto(0);
        DBMemo* memo = panel().DBMemo1;
        QCOMPARE(memo->dataField(), QStringLiteral("Observ_Perfil"));
        memo->setFocus();
        for (int line = 1; line <= 4; ++line) {
            if (line > 1) QTest::keyClick(memo, Qt::Key_Return);
            typeText(memo, QStringLiteral("linha %1").arg(line));
        }
        QCOMPARE(memo->toPlainText(), QStringLiteral("linha 1\nlinha 2\nlinha 3\nlinha 4"));
        w.DataSource3->updateRecord(); // as when the focus leaves the memo
        typeText(memo, QStringLiteral(" mais"));
        QTest::keyClick(memo, Qt::Key_Return);
        QCOMPARE(memo->toPlainText(), QStringLiteral("linha 1\nlinha 2\nlinha 3\nlinha 4"));

        // A long line breaks at its last blank: nothing typed is lost.
        memo->selectAll();
        const QString sentence =
            QStringLiteral("o ombro direito está mais alto que o esquerdo quando visto de perfil");
        typeText(memo, sentence);
        for (const QString& line : memo->toPlainText().split('\n'))
            QVERIFY(line.size() <= 57);
        QCOMPARE(memo->toPlainText().replace('\n', ' '), sentence);

        // A paste of six lines keeps four.
        memo->selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("a\nb\nc\nd\ne\nf"));
        memo->paste();
        QCOMPARE(memo->toPlainText(), QStringLiteral("a\nb\nc\nd"));
        w.DataSource3->updateRecord();
        QCOMPARE(w.Query3->fieldByName(QStringLiteral("Observ_Perfil")).asString(),
                 QStringLiteral("a\nb\nc\nd"));

        DBMemo* free = panel().memos[2];
        QCOMPARE(free->dataField(), QStringLiteral("Observ_Ventral"));
        QVERIFY(!free->limits().isSet());
        free->setFocus();
        for (int line = 1; line <= 6; ++line) {
            typeText(free, QString(70, QLatin1Char('v')));
            QTest::keyClick(free, Qt::Key_Return);
        }
        QCOMPARE(free->toPlainText().count('\n'), 6);
        QCOMPARE(free->toPlainText().split('\n').first().size(), 70);
    }
};

QTEST_MAIN(TestPanel)
#include "tst_panel.moc"
