/*
 * Checks three smaller windows: the client query that searches on demand, the client picker that
 * narrows its list while the user types, and the table of contact types edited in a grid. Each
 * case calls store() for a new database and script, adds clients with seed() or empties the types
 * with clearTypes() as needed, and then makes its window as a local object. Keys and clicks go to
 * the widgets, and the results are read from the grid, from the tables, from the picked signal and
 * from the global CodigoEscolhido. Since that global outlives a window, cases set it to 0 where a
 * pick has to be told apart from an older one.
 */
#include "RegisterFixture.h"
#include "platform/controls/DBEdit.h"
#include "platform/controls/DBGrid.h"
#include "platform/controls/MaskEdit.h"
#include "platform/controls/WidgetsOnFirstShow.h"
#include "registers/CadPacientes.h"
#include "registers/CadTipos.h"
#include "registers/ConsClientes.h"
#include "registers/ConsPacientes.h"
#include "registers/Pick.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <optional>

namespace {

// The first key goes to the grid, which opens a cell editor and gives it the focus. The rest must
// go to that editor: for "FAX" the grid gets "F" and the editor gets "AX". Sending everything to
// the grid would depend on how it forwards keys.
void typeInGrid(QAbstractItemView* grid, const QString& text)
{
    QTest::keyClicks(grid, text.left(1));
    QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
}

} // namespace

// The windows are locals of the cases and not members, unlike the store, connection and script.
// They are destroyed when a case returns, before cleanup() releases the database they refer to.
class TestQueries : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestStore> m_store;
    // Opened from m_store and released before it.
    std::unique_ptr<Database> m_db;
    std::unique_ptr<ScriptedInteraction> m_script;

    // Must be the first call in a case, as seed(), clearTypes() and every window need the
    // connection it opens. The returned reference is valid until cleanup().
    Database& store()
    {
        m_store = std::make_unique<TestStore>(QStringLiteral("sqlite"));
        m_db = m_store->open();
        m_script = std::make_unique<ScriptedInteraction>();
        return *m_db;
    }
    // The store's first contact types gone, for cases that start from an empty list.
    void clearTypes()
    {
        Query q(*m_db);
        // The name is in double quotes because of its dot, which SQL would otherwise read as a
        // separator between two names. This has to run before a window opens the table, so that
        // the window starts from an empty list.
        q.setSql({"DELETE FROM \"Tipos.db\""});
        q.execSql();
    }
    void seed()
    {
        // Nine clients, stored out of alphabetical order so that sorted lists prove something.
        // "silvana" is in small letters to test case, ASSIS contains "SI" only inside the word,
        // and two names carry a quote and a percent sign.
        for (const char* n : {"SIMONE", "SIDNEI", "ASSIS", "SILVA", "BEATRIZ", "silvana", "O'HARA", "50% OFF",
                              "MARIA JOSÉ DA SILVA"})
            storeClient(*m_db, QString::fromUtf8(n));
    }

private Q_SLOTS:
    void initTestCase() { installErrorTranslation(); }
    void cleanup()
    {
        // The reverse of the order in store(). It also runs when a case has stopped at a failed
        // check.
        m_script.reset();
        m_db.reset();
        m_store.reset();
    }

    void consClientesSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        // Each typed word must begin some word of the name. "si" finds MARIA JOSÉ DA SILVA through
        // its last word but not ASSIS. The order ignores case, so "silvana" stands between SILVA
        // and SIMONE.
        QTest::newRow("start of any word, any case")
            << "si" << QStringList({"MARIA JOSÉ DA SILVA", "SIDNEI", "SILVA", "silvana", "SIMONE"});
        QTest::newRow("not contained") << "SSIS" << QStringList();
        QTest::newRow("words without accents") << "maria jose" << QStringList({"MARIA JOSÉ DA SILVA"});
        // The words are matched one by one, so their order is free: "silva" fits the last word and
        // "jo" the second.
        QTest::newRow("words in any order") << "silva jo" << QStringList({"MARIA JOSÉ DA SILVA"});
        QTest::newRow("a later word") << "silva" << QStringList({"MARIA JOSÉ DA SILVA", "SILVA", "silvana"});
        QTest::newRow("accent typed") << "josé" << QStringList({"MARIA JOSÉ DA SILVA"});
        QTest::newRow("every word must match") << "maria x" << QStringList();
        QTest::newRow("quote") << "O'H" << QStringList({"O'HARA"});
        QTest::newRow("after a quote") << "hara" << QStringList({"O'HARA"});
        // The typed signs reach the search pattern. The "%" stands for any run of characters, so
        // "%OFF" matches the end of "50% OFF", and the "_" in the next row stands for the single
        // letter S.
        QTest::newRow("percent acts as a wildcard") << "%OFF" << QStringList({"50% OFF"});
        QTest::newRow("underscore acts as a wildcard") << "_IDNEI" << QStringList({"SIDNEI"});
    }
    void consClientesSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        store();
        seed();
        TFrmConsClientes q(*m_db);
        q.show();
        QCOMPARE(q.windowTitle(), QString("Consulta de Clientes"));
        // This window opens with an empty list and waits for a search, whereas the picker tested
        // further down lists everybody at once.
        QCOMPARE(q.DBGrid1->model()->rowCount(), 0);
        QVERIFY(QTest::qWaitForWindowActive(&q));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(q.EdNome));
        typeText(q.EdNome, typed);
        QCOMPARE(q.EdNome->text(), typed.toUpper());
        QTest::keyClick(q.EdNome, Qt::Key_Return);
        QCOMPARE(gridColumn(q.DBGrid1), names);
        QCOMPARE(m_script->messages(),
                 names.isEmpty() ? QStringList("Cliente não encontrado!") : QStringList());
        // The first Enter only searches. The window stays open both after a hit, for the pick, and
        // after the message that nothing was found.
        QVERIFY(q.isVisible());
        if (!names.isEmpty()) {
            // Set to 0 so that a positive code afterwards can only come from the double-click.
            CodigoEscolhido = 0;
            QVERIFY(doubleClickRow(q.DBGrid1, names.first()));
            QVERIFY(CodigoEscolhido > 0);
            QCOMPARE(q.result(), int(QDialog::Accepted));
        }
    }

    // Enter searches; on a list that shows what was typed, the arrows move the highlighted client and
    // Enter picks it. Changing the text makes Enter search again.
    void consClientesEnterPicks()
    {
        store();
        seed();
        TFrmConsClientes q(*m_db);
        q.show();
        QVERIFY(QTest::qWaitForWindowActive(&q));
        QTest::keyClicks(q.EdNome, "si");
        QTest::keyClick(q.EdNome, Qt::Key_Return);
        QCOMPARE(q.DBGrid1->model()->rowCount(), 5);
        // The text is now "SID" while the list still shows the result for "SI", so Enter must
        // search again and not pick the highlighted client.
        QTest::keyClicks(q.EdNome, "d");
        QTest::keyClick(q.EdNome, Qt::Key_Return);
        QCOMPARE(gridColumn(q.DBGrid1), QStringList("SIDNEI"));
        QVERIFY(q.isVisible());
        QTest::keyClick(q.EdNome, Qt::Key_Backspace);
        QTest::keyClick(q.EdNome, Qt::Key_Return);
        QCOMPARE(q.DBGrid1->model()->rowCount(), 5);
        // The list for "si" begins with MARIA JOSÉ DA SILVA, SIDNEI and SILVA. The highlight
        // starts on the first, so two steps down reach SILVA, while the focus stays in the box for
        // further typing.
        QTest::keyClick(q.EdNome, Qt::Key_Down);
        QTest::keyClick(q.EdNome, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(q.EdNome));
        CodigoEscolhido = 0;
        QTest::keyClick(q.EdNome, Qt::Key_Return);
        QCOMPARE(CodigoEscolhido, storedRow(*m_db, "Clientes.db", "Nome", "SILVA")["Codigo"].toInt());
        QVERIFY(!q.isVisible());
        QCOMPARE(m_script->messages(), QStringList());
    }

    void consClientesMaxLength()
    {
        store();
        TFrmConsClientes q(*m_db);
        // Of 45 typed characters the box keeps 40, in capitals, the same length that the name
        // field of a client accepts.
        QTest::keyClicks(q.EdNome, QString(45, QLatin1Char('x')));
        QCOMPARE(q.EdNome->text(), QString(40, QLatin1Char('X')));
    }

    // Also as the program's start-up makes the picker: its box and list come with the first showing.
    void pickerNarrowsAsTyped_data()
    {
        QTest::addColumn<bool>("widgetsOnFirstShow");
        QTest::newRow("made whole") << false;
        QTest::newRow("widgets on first show") << true;
    }
    void pickerNarrowsAsTyped()
    {
        QFETCH(bool, widgetsOnFirstShow);
        store();
        seed();
        // The guard works by existing, so an optional lets it start on a condition and end at a
        // chosen point. It is reset right after the picker is constructed and before it is shown.
        std::optional<WidgetsOnFirstShow> later;
        if (widgetsOnFirstShow) later.emplace();
        TFrmConsPacientes p(*m_db);
        later.reset();
        // In the late mode the pointer to the box is null until the first showing. Code that uses
        // the picker's box or list therefore has to wait for show().
        QCOMPARE(!p.EdNome, widgetsOnFirstShow);
        QVERIFY(p.BtConsultar->isHidden() && p.BtSair->isHidden());
        p.show();
        QVERIFY(QTest::qWaitForWindowActive(&p));
        QCOMPARE(p.DBGrid1->model()->rowCount(), 9);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.EdNome));
        QTest::keyClicks(p.EdNome, "b");
        QCOMPARE(gridColumn(p.DBGrid1), QStringList("BEATRIZ"));
        // No client has a word beginning with "BX", so the list becomes empty without a message,
        // unlike the other query window, which reports it. Two backspaces empty the box and bring
        // back all nine.
        QTest::keyClicks(p.EdNome, "x");
        QCOMPARE(p.DBGrid1->model()->rowCount(), 0);
        QTest::keyClick(p.EdNome, Qt::Key_Backspace);
        QTest::keyClick(p.EdNome, Qt::Key_Backspace);
        QCOMPARE(p.DBGrid1->model()->rowCount(), 9);
        typeText(p.EdNome, "jose");
        QCOMPARE(gridColumn(p.DBGrid1), QStringList("MARIA JOSÉ DA SILVA"));
        QCOMPARE(m_script->messages(), QStringList());
    }

    // Enter in the search box picks the highlighted client, which the arrows move; Enter in the list
    // picks too. The caller is told.
    void pickerEnterPicks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("downs");
        QTest::addColumn<bool>("fromList");
        QTest::addColumn<QString>("picked");
        // With nothing typed the whole list is shown and its first row is highlighted. "50% OFF"
        // comes first because digits sort before letters.
        QTest::newRow("first of all") << "" << 0 << false << "50% OFF";
        QTest::newRow("narrowed") << "si" << 0 << false << "MARIA JOSÉ DA SILVA";
        QTest::newRow("arrow down") << "si" << 2 << false << "SILVA";
        QTest::newRow("from the list") << "be" << 0 << true << "BEATRIZ";
    }
    void pickerEnterPicks()
    {
        QFETCH(QString, typed);
        QFETCH(int, downs);
        QFETCH(bool, fromList);
        QFETCH(QString, picked);
        store();
        seed();
        TFrmConsPacientes p(*m_db);
        // The spy is attached before the window is shown, so a pick made too early would be
        // counted too and break the check for exactly one.
        QSignalSpy picks(&p, &TFrmConsulta::picked);
        p.show();
        QVERIFY(QTest::qWaitForWindowActive(&p));
        QTest::keyClicks(p.EdNome, typed);
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(p.EdNome, Qt::Key_Down);
        if (fromList) p.DBGrid1->setFocus();
        // The key goes to whatever has the focus: the search box as a rule, or the list when the
        // row asks for that. Both must give the same pick.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(picks.size(), 1);
        const int code = storedRow(*m_db, "Clientes.db", "Nome", picked)["Codigo"].toInt();
        // The code arrives in two ways, as the argument of the signal and in the global. They have
        // to agree, because a caller may rely on either.
        QCOMPARE(picks.first().first().toInt(), code);
        QCOMPARE(CodigoEscolhido, code);
        QVERIFY(!p.isVisible());
    }

    // Enter on an empty list picks nothing and keeps the window.
    void pickerEnterOnEmptyList()
    {
        store();
        seed();
        TFrmConsPacientes p(*m_db);
        QSignalSpy picks(&p, &TFrmConsulta::picked);
        p.show();
        QTest::keyClicks(p.EdNome, "zz");
        QTest::keyClick(p.EdNome, Qt::Key_Return);
        QCOMPARE(picks.size(), 0);
        QVERIFY(p.isVisible());
    }

    // A pick on an empty list still tells the caller (code 0); the close box picks nothing.
    void pickerEmptyAndClosed()
    {
        store();
        {
            TFrmConsPacientes p(*m_db);
            QSignalSpy picks(&p, &TFrmConsulta::picked);
            p.show();
            // The store has no clients here, so the list is empty. A double-click still emits the
            // signal, with code 0, while Enter on an empty list emits nothing. Whoever listens has
            // to take 0 as no client chosen.
            QTest::mouseDClick(p.DBGrid1->viewport(), Qt::LeftButton, {}, QPoint(30, 10));
            QCOMPARE(picks.size(), 1);
            QCOMPARE(picks.first().first().toInt(), 0);
        }
        {
            CodigoEscolhido = 0;
            TFrmConsPacientes p(*m_db);
            QSignalSpy picks(&p, &TFrmConsulta::picked);
            p.show();
            p.close();
            QCOMPARE(picks.size(), 0);
            QCOMPARE(CodigoEscolhido, 0);
        }
    }

    // "Cadastrar Novo" shows the register; the new client is listed once the text changes.
    void pickerRegistersNew()
    {
        store();
        seed();
        // Declared before the picker, whose callback refers to it. Locals are destroyed in reverse
        // order, so the register outlives the picker that can open it.
        TFrmCadPacientes reg(*m_db);
        TFrmConsPacientes p(*m_db, nullptr, [&] { ui().execModal(reg); });
        p.show();
        m_script->onModal([](QDialog& d) {
            auto& r = dynamic_cast<TFrmCadPacientes&>(d);
            r.show();
            r.BtIncluir->click();
            r.EdNome->setFocus();
            QTest::keyClicks(r.EdNome, "zeca");
            r.BtConfirmar->click();
            // BtSair can close the register at this point because BtConfirmar has ended the
            // operation. With one still pending it would be refused and the window would stay
            // open.
            r.BtSair->click();
            return r.result();
        });
        p.BtCadastrar->click();
        QCOMPARE(m_script->messages(), QStringList());
        // The list still holds the nine old clients after the register closes. It is read again on
        // the next change of the text, when "Z" finds the new one.
        QCOMPARE(p.DBGrid1->model()->rowCount(), 9);
        QTest::keyClicks(p.EdNome, "Z");
        QCOMPARE(gridColumn(p.DBGrid1), QStringList("ZECA"));
    }

    // The pick protocol as a caller uses it: a fresh window per pick.
    void pickWithFreshWindows()
    {
        store();
        seed();
        m_script->onModal([](QDialog& d) {
            auto& q = dynamic_cast<TFrmConsClientes&>(d);
            q.show();
            q.EdNome->setText("BEA");
            q.BtConsultar->click();
            doubleClickRow(q.DBGrid1, "BEATRIZ");
            return q.result();
        });
        // pickWith() makes the window, runs it and returns the chosen code, so the caller handles
        // neither the window nor the global.
        const int code = pickWith<TFrmConsClientes>(*m_db);
        QCOMPARE(code, storedRow(*m_db, "Clientes.db", "Nome", "BEATRIZ")["Codigo"].toInt());
        m_script->onModal([](QDialog& d) {
            auto& q = dynamic_cast<TFrmConsClientes&>(d);
            // A new window: empty search box and grid.
            const bool fresh = q.EdNome->text().isEmpty() && q.DBGrid1->model()->rowCount() == 0;
            q.show();
            q.BtSair->click();
            return fresh ? 1 : 0;
        });
        // Leaving with BtSair must give 0 and not the code of BEATRIZ, which the previous pick had
        // just returned.
        QCOMPARE(pickWith<TFrmConsClientes>(*m_db), 0);
        QCOMPARE(m_script->shown().size(), 2);
    }

    // ---- contact types ---------------------------------------------------------------------------

    void typesLook()
    {
        store();
        TFrmCadTipos t(*m_db);
        t.show();
        QCOMPARE(t.windowTitle(), QString("Cadastro de Tipos de Contatos"));
        // The number holds red in its lowest byte, then green, then blue: 9100767 splits into 223,
        // 221 and 138. Reading it in the usual web order would swap red and blue.
        const QColor khaki = QColor::fromRgb(9100767 & 0xff, (9100767 >> 8) & 0xff, (9100767 >> 16) & 0xff);
        QCOMPARE(TFrmCadTipos::codeColor(), khaki);
        QCOMPARE(t.DBNavigator1->firstButton()->toolTip(), QString("Primeiro Registro"));
        QCOMPARE(t.DBNavigator1->priorButton()->toolTip(), QString("Registro Anterior"));
        QCOMPARE(t.DBNavigator1->nextButton()->toolTip(), QString("Próximo Registro"));
        QCOMPARE(t.DBNavigator1->lastButton()->toolTip(), QString("Último Registro"));
        QCOMPARE(t.BtSair->toolTip(), QString("Fecha a Tela"));
        // A new store offers the usual types.
        QCOMPARE(gridColumn(t.DBGrid1, 1), QStringList({"Telefone", "Celular", "E-mail", "WhatsApp"}));
        t.TbTipos->append();
        // Row 4 is the one just appended after the four existing types. Its code cell has the
        // special colour and can't be edited, while the name cell beside it can.
        QCOMPARE(t.DBGrid1->model()->index(4, 0).data(Qt::BackgroundRole).value<QColor>(), khaki);
        QVERIFY(!(t.DBGrid1->model()->flags(t.DBGrid1->model()->index(4, 0)) & Qt::ItemIsEditable));
        QVERIFY(t.DBGrid1->model()->flags(t.DBGrid1->model()->index(4, 1)) & Qt::ItemIsEditable);
        t.BtSair->click();
        // The appended row had no name, so closing the window dropped it and the four types
        // remain.
        QCOMPARE(rowCount(*m_db, "Tipos.db"), 4);
    }

    // Typing names with Enter: the first Enter on the name column of an empty table opens a row;
    // on the last row it saves and stops at the end; two more open a new row. The same in a window
    // made as the program's start-up makes it, whose grid comes with the first showing.
    void typesEnterKey_data()
    {
        QTest::addColumn<bool>("widgetsOnFirstShow");
        QTest::newRow("made whole") << false;
        QTest::newRow("widgets on first show") << true;
    }
    void typesEnterKey()
    {
        QFETCH(bool, widgetsOnFirstShow);
        store();
        clearTypes();
        std::optional<WidgetsOnFirstShow> later;
        if (widgetsOnFirstShow) later.emplace();
        TFrmCadTipos t(*m_db);
        later.reset();
        QCOMPARE(!t.DBGrid1, widgetsOnFirstShow);
        t.show();
        QVERIFY(QTest::qWaitForWindowActive(&t));
        // Fetched after show(), since in the late mode the pointer is null before. The grid is
        // kept when the window is closed and shown again, so the same pointer serves the whole
        // case.
        DBGrid* g = t.DBGrid1;
        g->setFocus();
        g->setSelectedIndex(1);
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(t.TbTipos->state(), DataSet::State::Insert);
        QCOMPARE(g->selectedIndex(), 0);
        // A new row starts on the code column, which isn't typed in, so one Enter leads to the
        // name.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(g->selectedIndex(), 1);
        typeInGrid(g, "TELEFONE");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // saves, cursor at the end mark
        QCOMPARE(t.TbTipos->state(), DataSet::State::Insert); // a new row opens at once after an appended one
        QCOMPARE(rowCount(*m_db, "Tipos.db"), 1);
        // Drops the row that opened by itself and leaves the cursor on the stored one, the
        // starting point for the next steps.
        t.TbTipos->cancel();
        QCOMPARE(t.TbTipos->recordCount(), 1);

        // On the last stored row: Enter three times.
        g->setSelectedIndex(1);
        // Typing on the stored row replaces TELEFONE instead of adding to it. Enter then saves and
        // stays on the row, going back to the code column. It takes a second Enter to reach the
        // name and a third to open a new row.
        typeInGrid(g, "CELULAR");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(t.TbTipos->state(), DataSet::State::Browse);
        QCOMPARE(t.TbTipos->fieldByName("Tipo").asString(), QString("CELULAR"));
        QCOMPARE(t.TbTipos->recNo(), 0);
        QCOMPARE(g->selectedIndex(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(g->selectedIndex(), 1);
        QCOMPARE(t.TbTipos->state(), DataSet::State::Browse);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(t.TbTipos->state(), DataSet::State::Insert);
        QCOMPARE(g->selectedIndex(), 0);
        // The count includes the new row that is still being typed. Only one is in the table, as
        // the check after BtSair shows.
        QCOMPARE(t.TbTipos->recordCount(), 2);
        // "&Sair" with the new row empty adds nothing; with a name typed it saves it.
        t.BtSair->click();
        QCOMPARE(rowCount(*m_db, "Tipos.db"), 1);
        t.show();
        QVERIFY(QTest::qWaitForWindowActive(&t));
        t.TbTipos->append();
        g->setFocus();
        g->setSelectedIndex(1);
        typeInGrid(g, "E-MAIL");
        t.BtSair->click();
        QVERIFY(!t.isVisible());
        Table stored(*m_db, "Tipos.db");
        stored.open();
        QCOMPARE(stored.recordCount(), 2);
        // Rows are counted from 0, so this is the second one, saved by closing the window without
        // a final Enter.
        QCOMPARE(stored.valueAt(1, "Tipo").toString(), QString("E-MAIL"));
        QCOMPARE(m_script->messages(), QStringList());
    }

    // In the middle of the table Enter on the name column moves to the next row.
    void typesEnterMovesDown()
    {
        store();
        clearTypes();
        {
            // The block closes this table before the window opens its own on the same rows.
            Table tipos(*m_db, "Tipos.db");
            tipos.open();
            for (const char* n : {"A", "B", "C"}) {
                tipos.append();
                tipos.fieldByName("Tipo").setValue(QString::fromLatin1(n));
                tipos.post();
            }
        }
        TFrmCadTipos t(*m_db);
        t.show();
        QVERIFY(QTest::qWaitForWindowActive(&t));
        t.DBGrid1->setFocus();
        t.DBGrid1->setSelectedIndex(1);
        QTest::keyClick(t.DBGrid1, Qt::Key_Return);
        // From the name of "A" the cursor goes to row 1, "B", and back to the code column. Nothing
        // was typed, so no row is changed or added. The grid's highlight and the table's position
        // are checked separately because they have to move together.
        QCOMPARE(t.TbTipos->recNo(), 1);
        QCOMPARE(t.DBGrid1->currentIndex().row(), 1);
        QCOMPARE(t.DBGrid1->selectedIndex(), 0);
        t.DBNavigator1->lastButton()->click();
        QCOMPARE(t.DBGrid1->currentIndex().row(), 2);
        t.DBNavigator1->firstButton()->click();
        QCOMPARE(t.DBGrid1->currentIndex().row(), 0);
    }

    // Typing on the grid writes a name, also on an empty list or on the code column; "&Incluir"
    // opens a new row to type in.
    void typesTypingAndIncluir()
    {
        store();
        clearTypes();
        TFrmCadTipos t(*m_db);
        t.show();
        QVERIFY(QTest::qWaitForWindowActive(&t));
        t.DBGrid1->setFocus();
        typeInGrid(t.DBGrid1, "FAX");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(rowCount(*m_db, "Tipos.db"), 1);
        QCOMPARE(storedRow(*m_db, "Tipos.db", "Tipo", "FAX")["Tipo"].toString(), QString("FAX"));
        // Enter after the first name saved it and opened another row, which is dropped here to
        // return to the stored one.
        t.TbTipos->cancel();
        t.DBGrid1->setFocus();

        // The code column is selected on purpose. Typing there must write to the name, so "FAX"
        // becomes "FAX 2" in the same row and the code is left alone.
        t.DBGrid1->setSelectedIndex(0);
        typeInGrid(t.DBGrid1, "FAX 2");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(gridColumn(t.DBGrid1, 1).first(), QString("FAX 2"));

        QVERIFY(t.BtIncluir->isVisible());
        QCOMPARE(t.BtIncluir->text(), QString("&Incluir"));
        t.BtIncluir->click();
        QCOMPARE(t.TbTipos->state(), DataSet::State::Insert);
        // The button must leave a cell editor open and focused, so the user can type at once. The
        // next keys go to that editor directly, not through the grid.
        QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), "Skype");
        t.BtSair->click();
        QCOMPARE(m_script->messages(), QStringList());
        Table stored(*m_db, "Tipos.db");
        stored.open();
        QCOMPARE(stored.recordCount(), 2);
        QCOMPARE(stored.valueAt(0, "Tipo").toString(), QString("FAX 2"));
        QCOMPARE(stored.valueAt(1, "Tipo").toString(), QString("Skype"));
    }

    void typesDelete()
    {
        store();
        clearTypes();
        {
            Table tipos(*m_db, "Tipos.db");
            tipos.open();
            for (const char* n : {"TELEFONE", "FAX"}) {
                tipos.append();
                tipos.fieldByName("Tipo").setValue(QString::fromLatin1(n));
                tipos.post();
            }
        }
        TFrmCadTipos t(*m_db);
        t.show();
        // Moves to FAX, the second row, so that the deletion is seen to act on the current row and
        // not simply on the first.
        t.DBNavigator1->lastButton()->click();
        // Queued before the click, because the question is asked and answered inside it. No must
        // leave both rows, and the same click answered with Yes removes one.
        m_script->answer(Interaction::Answer::No);
        t.BtExcluir->click();
        QCOMPARE(rowCount(*m_db, "Tipos.db"), 2);
        QCOMPARE(m_script->shown().last().caption, QString("Tipos de Contato"));
        QCOMPARE(m_script->shown().last().text, QString("Deseja Realmente Excluir esse Tipo de Contato?"));
        m_script->answer(Interaction::Answer::Yes);
        t.BtExcluir->click();
        QCOMPARE(rowCount(*m_db, "Tipos.db"), 1);
        // The surviving row is TELEFONE, so the one removed was FAX, on which the cursor stood.
        QCOMPARE(storedRow(*m_db, "Tipos.db", "Tipo", "TELEFONE")["Tipo"].toString(), QString("TELEFONE"));
    }
};

QTEST_MAIN(TestQueries)
#include "tst_queries.moc"
