#include "core/AppError.h"
#include "platform/controls/DBEdit.h"
#include "platform/controls/DBGrid.h"
#include "platform/controls/DataSource.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/MaskEdit.h"
#include "platform/controls/ScriptedInteraction.h"
#include "platform/dataset/Table.h"
#include "tests/data/StoreFixture.h"

#include <QLineEdit>
#include <QtTest>

namespace {

// Types text key by key; unlike QTest::keyClicks it takes any character.
inline void typeText(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace

class TestDataAware : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void maskNotation_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("qt");
        // "0" required and "9" optional: the reverse of Qt's letters; literals are escaped.
        QTest::newRow("date") << "90/90/0000;1;_"
                              << "09\\/09\\/9999;_";
        QTest::newRow("postal code") << "99999-999;1;_"
                                     << "00000\\-000;_";
        QTest::newRow("letters") << "LlAaCc;0;*"
                                 << "AaNnXx;*";
        QTest::newRow("escaped and case") << ">\\L00"
                                          << ">\\L99;_";
    }
    void maskNotation()
    {
        QFETCH(QString, mask);
        QFETCH(QString, qt);
        QCOMPARE(EditMask::parse(mask).qtInputMask(), qt);
    }

    void dateBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("blank");
        QTest::addColumn<bool>("complete");
        QTest::newRow("nothing") << ""
                                 << "  /  /    " << true << false;
        QTest::newRow("full date") << "11031990"
                                   << "11/03/1990" << false << true;
        QTest::newRow("year incomplete") << "1103199"
                                         << "11/03/199 " << false << false;
        QTest::newRow("day only") << "11"
                                  << "11/  /    " << false << false;
    }
    void dateBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(bool, blank);
        QFETCH(bool, complete);
        DateMaskEdit box;
        box.setCursorPosition(0);
        QTest::keyClicks(&box, typed);
        QCOMPARE(box.text(), text);
        QCOMPARE(box.isBlank(), blank);
        QCOMPARE(box.isComplete(), complete);
        bool raised = false;
        try {
            box.validateEdit();
        } catch (const AppError& e) {
            raised = e.message().startsWith(QLatin1String("Input value"));
        }
        QCOMPARE(raised, !blank && !complete);
    }

    // Leaving an incomplete date box reports the input error and keeps the focus; a complete one
    // announces that it was left.
    void dateBoxExit()
    {
        ScriptedInteraction script;
        QWidget window;
        auto* box = new DateMaskEdit(&window);
        auto* other = new QLineEdit(&window);
        other->move(0, 40);
        int exits = 0;
        connect(box, &MaskEdit::exited, &window, [&] { ++exits; });
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        box->setCursorPosition(0);
        QTest::keyClicks(box, "1203");
        other->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(script.messages().size(), 1);
        QVERIFY(script.messages().first().startsWith(QLatin1String("Input value")));
        QVERIFY(box->hasFocus());
        QCOMPARE(exits, 0);
        box->setCursorPosition(6);
        QTest::keyClicks(box, "2000");
        other->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(exits, 1);
        QCOMPARE(box->text(), QString("12/03/2000"));
    }

    // Bound controls show nothing while their source is disabled, accept typing only while the
    // record is being inserted or changed, convert to upper case and keep to the field's length.
    void boundEdit()
    {
        TestStore store(QStringLiteral("sqlite"));
        auto db = store.open();
        Table clients(*db, QStringLiteral("Clientes.db"));
        clients.open();
        clients.append();
        clients.fieldByName("Codigo").setValue(1);
        clients.fieldByName("Nome").setValue("MARIA");
        clients.post();

        DataSource source(&clients);
        source.setEnabled(false);
        DBEdit name;
        name.setUpperCase(true);
        name.setDataSource(&source, QStringLiteral("Nome"));
        QCOMPARE(name.text(), QString());
        source.setEnabled(true);
        QCOMPARE(name.text(), QString("MARIA"));
        QVERIFY(name.isReadOnly());
        QCOMPARE(name.maxLength(), 40);

        clients.edit();
        QVERIFY(!name.isReadOnly());
        name.selectAll();
        typeText(&name, QString("joão d'ávila %").repeated(4));
        QCOMPARE(name.text().size(), 40);
        QVERIFY(name.text().startsWith(QString("JOÃO D'ÁVILA %")));
        source.updateRecord();
        QCOMPARE(clients.fieldByName("Nome").asString(), name.text());
        clients.cancel();
        QCOMPARE(name.text(), QString("MARIA"));

        // A masked field stores its literals, and nothing when nothing was typed.
        DBEdit cep;
        cep.setEditMask(QStringLiteral("99999-999;1;_"));
        cep.setDataSource(&source, QStringLiteral("CEP"));
        clients.edit();
        cep.setCursorPosition(0);
        QTest::keyClicks(&cep, "01310100");
        source.updateRecord();
        QCOMPARE(clients.fieldByName("CEP").asString(), QString("01310-100"));
        cep.setText(QString());
        cep.setCursorPosition(0);
        QTest::keyClicks(&cep, "0");
        // Every position of this mask is optional.
        QCOMPARE(cep.text(), QString("0    -   "));
        source.updateRecord();
        QCOMPARE(clients.fieldByName("CEP").asString(), QString("0    -"));
        clients.cancel();
    }

    // The grid shows the rows of an enabled source, edits in place, offers lookup entries and
    // follows the data set's current row.
    void grid()
    {
        TestStore store(QStringLiteral("sqlite"));
        auto db = store.open();
        // The store's first contact types: "Telefone", "Celular", "E-mail", "WhatsApp".
        Table contacts(*db, QStringLiteral("Contatos.db"));
        contacts.addLookupField("Tipo", "CodTipo", "Tipos.db", "Codigo", "Tipo", 30);
        contacts.open();
        DataSource source(&contacts);
        DBGrid grid;
        grid.setDataSource(&source);
        grid.setColumns({{"Tipo", "Tipo", 190, false, {}}, {"Contato", "Contato", 300, false, {}}});
        QCOMPARE(grid.model()->rowCount(), 0);

        contacts.append();
        QCOMPARE(grid.model()->rowCount(), 1);
        QVERIFY(grid.model()->setData(grid.model()->index(0, 0), "E-mail"));
        QVERIFY(grid.model()->setData(grid.model()->index(0, 1), "a@b.c"));
        QCOMPARE(contacts.fieldByName("CodTipo").asInteger(), 3);
        contacts.post();
        contacts.append();
        QVERIFY(grid.model()->setData(grid.model()->index(1, 1), "3333-4444"));
        QCOMPARE(grid.currentIndex().row(), 1);
        // Moving to another row saves the one being typed.
        grid.setCurrentIndex(grid.model()->index(0, 1));
        QCOMPARE(contacts.state(), DataSet::State::Browse);
        QCOMPARE(contacts.recordCount(), 2);
        // An unknown lookup text is refused through the error handler, and nothing changes.
        ScriptedInteraction script;
        QVERIFY(!grid.model()->setData(grid.model()->index(0, 0), "FAX"));
        QCOMPARE(script.messages().size(), 1);
        QCOMPARE(grid.model()->data(grid.model()->index(0, 0)).toString(), QString("E-mail"));

        source.setEnabled(false);
        QCOMPARE(grid.model()->rowCount(), 0);
        source.setEnabled(true);
        QCOMPARE(grid.model()->rowCount(), 2);
    }
};

QTEST_MAIN(TestDataAware)
#include "tst_dataaware.moc"
