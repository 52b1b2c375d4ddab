#include "WorkspaceFixture.h"
#include "data/Tables.h"
#include "editor/ImageEditor.h"
#include "exam/LandmarkCatalogue.h"
#include "platform/controls/DBEdit.h"
#include "platform/imageview/DBImage.h"
#include "platform/imageview/ImageView.h"
#include "platform/imageview/PhotoBlob.h"
#include "workspace/JpegQualityDialog.h"
#include "workspace/PanelAvaliacao.h"
#include "workspace/PrintConfiguration.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QWheelEvent>

namespace {

const QString kNoClient =
    QStringLiteral("Clique em CONSULTAR e selecione o cliente antes de criar um novo exame.");

// A photograph file made for the test: a gradient, so a re-encoded or shifted image shows.
QString writePicture(const QTemporaryDir& dir, const QString& name, QSize size, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 128));
    const QString path = dir.filePath(name);
    image.save(path, format, 95);
    return path;
}

VectorObject ruler()
{
    VectorObject o;
    o.kind = ObjectKind::Ruler;
    o.points = {QPointF(10, 10), QPointF(60, 40)};
    return o;
}

} // namespace

class TestWorkspace : public WorkspaceTest
{
    Q_OBJECT

    QTemporaryDir m_files;

    // The store's clients, `exams` exams of ANA SOUZA made beforehand, and the workspace on `pick`.
    TAvaliadorArticular& open(const QString& engine, const QString& pick, int exams = 0)
    {
        newStore(engine);
        const int ana = storeClient(*m_db, QStringLiteral("ANA SOUZA"), QStringLiteral("10/03/1980"), 20);
        for (int i = 0; i < exams; ++i)
            exam::ExamSession(*m_db).createExam(ana);
        storeClient(*m_db, QStringLiteral("MODELO"));
        storeClient(*m_db, QStringLiteral("Modelo"));
        storeClient(*m_db, QStringLiteral("BRUNO SEM DATA"), {}, 33);
        storeClient(*m_db, QStringLiteral("CARLA DATA RUIM"), QStringLiteral("31/02/1990"), 35);
        return reopen(pick);
    }
    TAvaliadorArticular& reopen(const QString& pick) { return showWorkspace(pick); }
    ImageEditor& editor() { return *m_window->editor; }
    QString zoomBox() { return editor().findChild<QComboBox*>(QStringLiteral("ComboBox9"))->currentText(); }
    QString precisionBox() { return editor().findChild<QLineEdit*>(QStringLiteral("Edit4"))->text(); }
    void setPhotoField(int row, const QString& field, const QString& text)
    {
        Query q(*m_db);
        q.setSql({QStringLiteral("Select * From Images where Controle = :c")});
        q.setParam(QStringLiteral("c"), m_window->currentExam());
        q.open();
        q.setRecNo(row);
        q.edit();
        q.fieldByName(field).setAsString(text);
        q.post();
    }
    // Import through the dialogs: the file (empty: cancelled) and the saving dialog's answer.
    void import(const QString& path, int quality = 0)
    {
        if (!path.isEmpty()) m_script->answerFile({path, 0});
        m_script->onModal([quality](QDialog& d) {
            auto& saving = dynamic_cast<JpegQualityDialog&>(d);
            if (quality == 0) return int(QDialog::Rejected);
            saving.qualityBox()->setValue(quality);
            return int(QDialog::Accepted);
        });
        m_window->BtnImportar->click();
    }

private Q_SLOTS:
    void initTestCase()
    {
        installErrorTranslation();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    void cleanup()
    {
        m_window.reset();
        m_script.reset();
        m_db.reset();
        m_store.reset();
    }

    // The watchdog closes the workspace when no client was picked or the template client was.
    void watchdog_data()
    {
        QTest::addColumn<QString>("pick");
        QTest::addColumn<bool>("closes");
        QTest::newRow("picker closed") << QString() << true;
        QTest::newRow("MODELO") << QStringLiteral("MODELO") << true;
        QTest::newRow("Modelo, other case") << QStringLiteral("Modelo") << false;
        QTest::newRow("a client") << QStringLiteral("ANA SOUZA") << false;
    }
    void watchdog()
    {
        QFETCH(QString, pick);
        QFETCH(bool, closes);
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"), pick);
        QCOMPARE(w.DBEdit1->text(), pick);
        QCOMPARE(w.BitBtn10->isEnabled(), !pick.isEmpty());
        QCOMPARE(w.BtnRegistrar->isEnabled(), !pick.isEmpty());
        if (pick.isEmpty()) {
            // Before the watchdog fires, a new exam is refused.
            w.BtnNovoExame->trigger();
            QCOMPARE(m_script->messages(), QStringList{kNoClient});
            QCOMPARE(rowCount(*m_db, QStringLiteral("ControleAvaliacao.db")), 0);
        }
        if (closes) {
            QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 1500);
        } else {
            QTest::qWait(1300);
            QVERIFY(w.isVisible());
        }
    }

    // A client without exams, then its first and second exams: rows, order, thumbnails and age.
    void newExams_data() { TestStore::addEngineColumn(); }
    void newExams()
    {
        QFETCH(QString, engine);
        SKIP_UNAVAILABLE_ENGINE(engine);
        TAvaliadorArticular& w = open(engine, QStringLiteral("ANA SOUZA"));
        QCOMPARE(w.currentExam(), QString());
        QCOMPARE(w.DBGrid3->model()->rowCount(), 0);
        QCOMPARE(w.DBGrid2->model()->rowCount(), 0);
        for (DBImage* t : w.thumbnails)
            QVERIFY(t->image().isNull());

        w.BtnNovoExame->trigger();
        const int first = exam();
        QVERIFY(first > 0);
        w.BtnNovoExame->trigger();
        const int second = exam();
        QVERIFY(second > first);
        QVERIFY(m_script->messages().isEmpty());

        const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(gridColumn(w.DBGrid3), (QStringList{today, today}));
        QCOMPARE(w.Query2->recNo(), 0);
        QCOMPARE(w.Query2->fieldByName(QStringLiteral("Controle")).asInteger(), second);
        QCOMPARE(gridColumn(w.DBGrid2), viewNames());
        for (int row = 0; row < 6; ++row) {
            w.Query1->setRecNo(row);
            QCOMPARE(w.Query1->fieldByName(QStringLiteral("Controle")).asInteger(), second);
            QCOMPARE(w.Query1->fieldByName(QStringLiteral("Nome")).asString(), QStringLiteral("ANA SOUZA"));
            QCOMPARE(w.Query1->fieldByName(QStringLiteral("Data")).asString(), today);
            for (const auto& [field, text] : {std::pair{"NumeroAvaliacao", "v"},
                                              {"Zoom", "100"},
                                              {"Escala", "1"},
                                              {"Precisao", "15"},
                                              {"CodigoAvaliacao", "1"},
                                              {"Avaliacao", "Aprumeta"}})
                QCOMPARE(w.Query1->fieldByName(QString::fromLatin1(field)).asString(),
                         QString::fromLatin1(text));
            QVERIFY(w.Query1->fieldByName(QStringLiteral("Photo")).asBytes().isEmpty());
        }
        QCOMPARE(rowCount(*m_db, QStringLiteral("IMAGES.DB")), 12);
        QCOMPARE(rowCount(*m_db, QStringLiteral("FaceVentral.db")), 2);
        QCOMPARE(w.Query3->recordCount(), 1);
        QCOMPARE(w.Query3->fieldByName(QStringLiteral("Controle")).asInteger(), second);
        for (DBImage* t : w.thumbnails)
            QVERIFY(t->image().isNull());
        // The evaluation type is the first one of the store.
        QCOMPARE(storedRow(*m_db, QStringLiteral("ControleAvaliacao.db"), QStringLiteral("Controle"), second)
                     .value(QStringLiteral("CodAvaliacao")),
                 QStringLiteral("1"));
        // Born 10/03/1980: the age on the exam day by the register's rule.
        const QDate born(1980, 3, 10), now = QDate::currentDate();
        const int age = now.year() - 1980 - (QDate(now.year(), 3, 10) > now ? 1 : 0);
        QCOMPARE(born.isValid(), true);
        QCOMPARE(storedRow(*m_db, QStringLiteral("Clientes.db"), QStringLiteral("Nome"),
                           QStringLiteral("ANA SOUZA"))
                     .value(QStringLiteral("Idade")),
                 QString::number(age));

        // The next visit starts on the newest exam.
        TAvaliadorArticular& again = reopen(QStringLiteral("ANA SOUZA"));
        QCOMPARE(again.currentExam(), QString::number(second));
        QCOMPARE(again.currentView(), viewNames().first());
    }

    // The age refresh: no birth date keeps the age; a date that does not exist goes to the error
    // handler after the exam rows are saved.
    void ageRefresh_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("age");
        QTest::addColumn<int>("messages");
        QTest::newRow("no birth date") << "BRUNO SEM DATA"
                                       << "33" << 0;
        QTest::newRow("31/02/1990") << "CARLA DATA RUIM"
                                    << "35" << 1;
    }
    void ageRefresh()
    {
        QFETCH(QString, client);
        QFETCH(QString, age);
        QFETCH(int, messages);
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"), client);
        w.BtnNovoExame->trigger();
        QCOMPARE(m_script->messages().size(), messages);
        QCOMPARE(rowCount(*m_db, QStringLiteral("IMAGES.DB")), 6);
        QCOMPARE(rowCount(*m_db, QStringLiteral("FaceVentral.db")), 1);
        QCOMPARE(storedRow(*m_db, QStringLiteral("Clientes.db"), QStringLiteral("Nome"), client)
                     .value(QStringLiteral("Idade")),
                 age);
        QVERIFY(!w.TbClientes->isEditing());
    }

    // Choosing an exam or a photograph hands its zoom, scale and precision to the editor.
    void handOver()
    {
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"), QStringLiteral("ANA SOUZA"), 2);
        setPhotoField(2, QStringLiteral("Zoom"), QStringLiteral("50"));
        setPhotoField(2, QStringLiteral("Escala"), QStringLiteral("2,5"));
        setPhotoField(2, QStringLiteral("Precisao"), QStringLiteral("7"));
        setPhotoField(3, QStringLiteral("Zoom"), QStringLiteral("Fit"));
        setPhotoField(3, QStringLiteral("Escala"), QStringLiteral("abc"));
        setPhotoField(3, QStringLiteral("Precisao"), QStringLiteral("9"));
        clickRow(w.DBGrid3, 0); // the same exam, re-read

        clickRow(w.DBGrid2, 2);
        QCOMPARE(w.currentView(), QStringLiteral("Face Ventral"));
        QCOMPARE(zoomBox(), QStringLiteral("50"));
        QCOMPARE(editor().view()->zoom(), 50.0);
        QCOMPARE(editor().document()->measureScale(), 2.5);
        QCOMPARE(precisionBox(), QStringLiteral("7"));
        QVERIFY(m_script->messages().isEmpty());

        // A scale that is no number: the choice and the zoom are taken, the error is shown once, the
        // scale and precision stay.
        clickRow(w.DBGrid2, 3);
        QCOMPARE(w.currentView(), QStringLiteral("Face Posterior"));
        QCOMPARE(zoomBox(), QStringLiteral("Fit"));
        QCOMPARE(m_script->messages().size(), 1);
        QCOMPARE(editor().document()->measureScale(), 2.5);
        QCOMPARE(precisionBox(), QStringLiteral("7"));

        // Choosing the older exam starts on its first photograph's settings; the view name stays.
        clickRow(w.DBGrid3, 1);
        QCOMPARE(w.currentExam(), w.Query2->fieldByName(QStringLiteral("Controle")).asString());
        QCOMPARE(w.currentView(), QStringLiteral("Face Posterior"));
        QCOMPARE(zoomBox(), QStringLiteral("100"));
        QCOMPARE(editor().document()->measureScale(), 1.0);
    }

    // Import, cancel, registrar and the automatic save, on both engines.
    void photographs_data() { TestStore::addEngineColumn(); }
    void photographs()
    {
        QFETCH(QString, engine);
        SKIP_UNAVAILABLE_ENGINE(engine);
        TAvaliadorArticular& w = open(engine, QStringLiteral("ANA SOUZA"), 1);
        const QString picture = writePicture(m_files, QStringLiteral("ventral.png"), QSize(120, 90), "PNG");

        // Import on "Face Ventral": the dialog lists the twelve filters, the photo is stored at the
        // quality chosen, and the view name follows the record.
        clickRow(w.DBGrid2, 2);
        import(picture, 90);
        QCOMPARE(m_script->shown().first().kind, QStringLiteral("open"));
        QCOMPARE(m_script->shown().first().text.split(QLatin1Char('|')),
                 TAvaliadorArticular::importFilters());
        QCOMPARE(w.currentView(), QStringLiteral("Face Ventral"));
        QVERIFY(!w.Query1->isEditing());
        const QByteArray stored = storedPhotos(*m_db, exam()).value(QStringLiteral("Face Ventral"));
        const PhotoBlobRead read = decodePhotoBlob(stored);
        QCOMPARE(read.photo.image.size(), QSize(120, 90));
        QVERIFY(qAbs(read.photo.jpegQuality - 90) <= 1);

        // Import cancelled: the saving dialog still shows; the record keeps its photo.
        m_script->clear();
        import({});
        QStringList kinds;
        for (const auto& s : m_script->shown())
            kinds << s.kind;
        QCOMPARE(kinds, (QStringList{"open", "modal"}));
        QCOMPARE(storedPhotos(*m_db, exam()).value(QStringLiteral("Face Ventral")), stored);

        // A file that is no picture: one message, the photo stays.
        m_script->clear();
        QFile junk(m_files.filePath(QStringLiteral("junk.jpg")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("this is not a picture");
        junk.close();
        import(junk.fileName());
        QCOMPARE(m_script->messages().size(), 1);
        QVERIFY(m_script->messages().first().contains(QStringLiteral("junk.jpg")));
        QCOMPARE(storedPhotos(*m_db, exam()).value(QStringLiteral("Face Ventral")), stored);

        // "Registrar" right after choosing, without a change: the stored bytes stay as they are.
        m_script->clear();
        clickRow(w.DBGrid2, 1);
        clickRow(w.DBGrid2, 2);
        w.BtnRegistrar->click();
        QCOMPARE(storedPhotos(*m_db, exam()).value(QStringLiteral("Face Ventral")), stored);

        // A drawing after "Editar" is stored by moving to another row; the photo's bytes are kept.
        w.BitBtn10->click();
        editor().document()->addObject(ruler());
        clickRow(w.DBGrid2, 4);
        const QByteArray drawn = storedPhotos(*m_db, exam()).value(QStringLiteral("Face Ventral"));
        const ObjectBlockRead block = readObjectBlock(drawn);
        QCOMPARE(block.status, ObjectBlockRead::Status::Ok);
        QCOMPARE(block.block.objects.size(), 1);
        QCOMPARE(drawn.left(block.imageSize), stored.left(readObjectBlock(stored).imageSize));
        QVERIFY(m_script->messages().isEmpty());

        // A photo the encoder refuses (wider than JPEG allows) stops the save with one message: the
        // stored photo is not replaced by an empty one.
        clickRow(w.DBGrid2, 2);
        m_script->clear();
        w.BitBtn10->click();
        editor().document()->setPhoto({QImage(70000, 1, QImage::Format_RGB32), 0, 0});
        w.BtnRegistrar->click();
        QCOMPARE(m_script->messages().size(), 1);
        QCOMPARE(storedPhotos(*m_db, exam()).value(QStringLiteral("Face Ventral")), drawn);
        m_script->clear();

        // A drawing that was not registered: choosing the exam again asks first. "Cancelar" keeps it,
        // "Não" drops it, and closing then has nothing to ask.
        clickRow(w.DBGrid2, 2);
        w.BitBtn10->click();
        editor().document()->addObject(ruler());
        clickRow(w.DBGrid3, 0);
        QCOMPARE(m_script->messages(), QStringList{"Registrar as alterações?"});
        QCOMPARE(editor().document()->count(), 2);
        m_script->answer(Interaction::Answer::No);
        clickRow(w.DBGrid3, 0);
        w.close();
        QCOMPARE(m_script->messages().size(), 2);
        QCOMPARE(storedPhotos(*m_db, exam()).value(QStringLiteral("Face Ventral")), drawn);
        QCOMPARE(editor().document()->count(), 0);
    }

    // A right click on a ruler offers the current view's landmark boxes and stores its length in the
    // chosen one; a box measures nothing, and a client without exams has no boxes.
    void measurementIntoLandmarkBox()
    {
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"), QStringLiteral("ANA SOUZA"));
        VectorObject box = ruler();
        box.kind = ObjectKind::Box;
        editor().document()->addObject(box);
        editor().document()->addObject(ruler());
        QVERIFY(!editor().measurementMenu(1)); // no exam yet

        w.BtnNovoExame->trigger();
        clickRow(w.DBGrid2, 2);
        editor().document()->addObject(box);
        VectorObject inch = ruler();
        inch.points = {QPointF(0, 0), QPointF(96, 0)}; // 96 pixels at the assumed 96 dpi
        inch.rulerUnit = ieuCENTIMETERS;
        editor().document()->addObject(inch);
        QVERIFY(!editor().measurementMenu(0));
        std::unique_ptr<QMenu> menu(editor().measurementMenu(1));
        QVERIFY(menu);
        QStringList labels;
        QAction* glabela = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            labels << a->text();
            if (a->text() == QLatin1String("Glabela")) glabela = a;
        }
        QCOMPARE(labels.size(), 7);
        QVERIFY(labels.contains(QStringLiteral("E.I.A.S — Direito")));
        QVERIFY(glabela);
        glabela->trigger();
        QVERIFY(m_script->messages().isEmpty());
        QCOMPARE(storedRow(*m_db, QStringLiteral("FaceVentral.db"), QStringLiteral("Controle"), exam())
                     .value(QStringLiteral("Glabela")),
                 QLocale().toString(2.54));
    }

    // Points placed in the editor are kept with the photograph and fill the view's boxes at once, each
    // marked "Pontos"; a value typed over one stays and loses its marker; the points come back when the
    // exam is opened again.
    void pointsIntoBoxes_data() { TestStore::addEngineColumn(); }
    void pointsIntoBoxes()
    {
        QFETCH(QString, engine);
        SKIP_UNAVAILABLE_ENGINE(engine);
        TAvaliadorArticular& w = open(engine, QStringLiteral("ANA SOUZA"));
        QVERIFY(!w.pointsProtocol()); // no exam, no values to fill
        w.BtnNovoExame->trigger();
        clickRow(w.DBGrid2, 2);
        QVERIFY(w.pointsProtocol());
        QCOMPARE(w.pointsProtocol()->view, QStringLiteral("Face Ventral"));

        exam::PostureInput input; // 10 px/cm: 1458 px above the floor is 1,458 m
        input.references.pxPerCm = 10;
        input.references.floor = QLineF(0, 2000, 1000, 2000);
        input.references.plumb = QLineF(500, 0, 500, 2000);
        input.points = {{QStringLiteral("AcromioDireito"), QPointF(400, 2000 - 1458)},
                        {QStringLiteral("AcromioEsquerdo"), QPointF(600, 2000 - 1442)}};
        w.pointsChanged(input);
        const auto stored = [&](const char* column) {
            return storedRow(*m_db, QStringLiteral("FaceVentral.db"), QStringLiteral("Controle"), exam())
                .value(QLatin1String(column));
        };
        QCOMPARE(stored("AcromioDireito"), QLocale().toString(1.458));
        QCOMPARE(stored("AcromioEsquerdo"), QLocale().toString(1.442));
        const auto marker = [&](const char* column) {
            return w.PanelAvaliacao1->findChild<QLabel*>(QStringLiteral("Pontos_") + QLatin1String(column));
        };
        QVERIFY(!marker("AcromioDireito")->isHidden());
        QVERIFY(marker("AcromioDireito")->toolTip().contains(QStringLiteral("Acrômio direito")));
        QVERIFY(marker("Glabela")->isHidden());

        w.Query3->edit();
        w.Query3->fieldByName(QStringLiteral("AcromioDireito")).setValue(1.5);
        w.PanelAvaliacao1->refreshFromPoints();
        QVERIFY(marker("AcromioDireito")->isHidden());
        QVERIFY(!marker("AcromioEsquerdo")->isHidden());

        w.Query3->post();
        QCOMPARE(stored("AcromioDireito"), QLocale().toString(1.5));
        TAvaliadorArticular& again = reopen(QStringLiteral("ANA SOUZA"));
        clickRow(again.DBGrid2, 2);
        // The photo list keeps the views' order after its rows were written (PostgreSQL moves them).
        QCOMPARE(again.pointsProtocol()->view, QStringLiteral("Face Ventral"));
        QCOMPARE(again.storedPoints().points, input.points);
        QCOMPARE(again.storedPoints().references.floor, input.references.floor);
    }

    // The menu says what each box receives in its own unit: a ruler of 145,75 cm writes 1,458 m into a
    // height box and 145,75 cm into a distance box. Pixels and angles are refused with a message and
    // write nothing.
    void measurementInTheBoxUnit_data()
    {
        QTest::addColumn<int>("kind"); // ObjectKind
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<double>("written"); // 0: refused
        QTest::addColumn<QString>("refusal");
        const QStringList lengths{"Levar 1,458 m para", "Levar 145,75 cm para"};
        QTest::newRow("cm into a height")
            << int(ObjectKind::Ruler) << int(ieuCENTIMETERS) << "Acrômio — Direito" << lengths << 1.458 << "";
        QTest::newRow("cm into a distance")
            << int(ObjectKind::Ruler) << int(ieuCENTIMETERS) << "Glabela" << lengths << 145.75 << "";
        QTest::newRow("mm into a height") << int(ObjectKind::Ruler) << int(ieuMILLIMETERS)
                                          << "E.I.A.S — Esquerdo" << lengths << 1.458 << "";
        QTest::newRow("pixels") << int(ObjectKind::Ruler) << int(ieuPIXELS) << "Acrômio — Direito"
                                << QStringList{"Levar 5508,66 pixels para"} << 0.0 << "em pixels";
        QTest::newRow("angle") << int(ObjectKind::Angle) << int(ieuCENTIMETERS) << "Glabela"
                               << QStringList{"Levar 90,00° para"} << 0.0 << "Um ângulo";
    }
    void measurementInTheBoxUnit()
    {
        QFETCH(int, kind);
        QFETCH(int, unit);
        QFETCH(QString, box);
        QFETCH(QStringList, sections);
        QFETCH(double, written);
        QFETCH(QString, refusal);
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"), QStringLiteral("ANA SOUZA"), 1);
        clickRow(w.DBGrid2, 2);
        VectorObject o = ruler();
        o.kind = ObjectKind(kind);
        // 145,75 cm at the assumed 96 dpi.
        const double pixels = 145.75 / 2.54 * 96;
        o.points = {QPointF(0, 0), QPointF(pixels, 0)};
        if (o.kind == ObjectKind::Angle) o.points = {QPointF(0, 100), QPointF(0, 0), QPointF(100, 0)};
        o.rulerUnit = measure::unitFromInt(unit);
        editor().document()->addObject(o);
        std::unique_ptr<QMenu> menu(editor().measurementMenu(0));
        QVERIFY(menu);
        QStringList shownSections;
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                shownSections << a->text();
            else if (a->text() == box)
                chosen = a;
        }
        QCOMPARE(shownSections, sections);
        QVERIFY(chosen);
        chosen->trigger();
        QString column;
        for (const exam::Box& b : exam::findView(QStringLiteral("Face Ventral"))->boxes)
            if (b.panelCaption == box) column = b.column;
        const QVariant stored =
            storedRow(*m_db, QStringLiteral("FaceVentral.db"), QStringLiteral("Controle"), exam())
                .value(column);
        if (written == 0) {
            QCOMPARE(m_script->messages().size(), 1);
            QVERIFY2(m_script->messages().first().contains(refusal),
                     qPrintable(m_script->messages().first()));
            QVERIFY(stored.toString().isEmpty());
        } else {
            QVERIFY(m_script->messages().isEmpty());
            QCOMPARE(stored.toString(), QLocale().toString(written));
        }
    }

    // The print opener opens the print configuration from its panel, its picture and its caption, as
    // the menu does; without an exam there is nothing to stamp and nothing to say yet.
    void printOpener_data()
    {
        QTest::addColumn<QString>("control");
        for (const char* c : {"Panel8", "Image1", "Label52", "Imprimir1"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void printOpener()
    {
        QFETCH(QString, control);
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"), QStringLiteral("ANA SOUZA"));
        if (auto* action = w.findChild<QAction*>(control)) {
            action->trigger();
        } else {
            QWidget* target = w.findChild<QWidget*>(control);
            QVERIFY(target);
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(3, 3));
        }
        QVERIFY(w.PanelImprimir->isVisible());
        QVERIFY(m_script->messages().isEmpty());
    }

    // A client without exams has no photograph record: an import is refused and nothing is stored.
    // Enter never closes the workspace: in the zoom box it applies the zoom, in the photograph list it
    // does nothing. The box shows the zoom the wheel gave the view.
    void enterAndZoom()
    {
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"), QStringLiteral("ANA SOUZA"), 1);
        QLineEdit* typing = editor().findChild<QComboBox*>(QStringLiteral("ComboBox9"))->lineEdit();
        typing->selectAll();
        QTest::keyClicks(typing, QStringLiteral("150"));
        QTest::keyClick(typing, Qt::Key_Return);
        QVERIFY(w.isVisible());
        QCOMPARE(editor().view()->zoom(), 150.0);
        clickRow(w.DBGrid2, 1);
        QTest::keyClick(w.DBGrid2, Qt::Key_Enter);
        QVERIFY(w.isVisible());

        // A photograph of the list brings its own zoom; the wheel goes on from there.
        QCOMPARE(zoomBox(), QStringLiteral("100"));
        QWidget* viewport = editor().view()->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        QWheelEvent wheel(at, viewport->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
        QCOMPARE(editor().view()->zoom(), 150.0);
        QCOMPARE(zoomBox(), QStringLiteral("150"));
        QVERIFY(m_script->messages().isEmpty());
    }

    void importWithoutExam()
    {
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"), QStringLiteral("ANA SOUZA"));
        m_script->answerFile({writePicture(m_files, QStringLiteral("x.png"), QSize(20, 20), "PNG"), 0});
        w.BtnImportar->click();
        QCOMPARE(m_script->messages().size(), 1);
        QVERIFY(m_script->messages().first().contains(QStringLiteral("Novo Exame")));
        for (const auto& s : m_script->shown())
            QCOMPARE(s.kind, QStringLiteral("message"));
        QCOMPARE(rowCount(*m_db, QStringLiteral("IMAGES.DB")), 0);
        // Tools that would put the record into editing leave the empty list alone too.
        w.BitBtn10->click();
        w.BtnRegistrar->click();
        QCOMPARE(rowCount(*m_db, QStringLiteral("IMAGES.DB")), 0);
    }
};

QTEST_MAIN(TestWorkspace)
#include "tst_workspace.moc"
