/*
 * Drives the client register window through its own buttons, boxes and grid, then checks what it
 * shows, what it asks and what ends up in the database. A case calls openWindow(), which builds a
 * fresh store, a connection, a script for modal dialogs and the window, with the reference date
 * set to 10/03/2024. Handlers and answers are queued in the script before the click that needs
 * them, because that click does not return until the dialog is over. Stored rows are read back
 * from the tables rather than from the window, so a value that is merely displayed does not pass
 * for a saved one. After each case cleanup() ends a pending operation and takes everything down in
 * the reverse order.
 */
#include "RegisterFixture.h"
#include "platform/controls/DBEdit.h"
#include "platform/controls/DBGrid.h"
#include "platform/controls/DataSource.h"
#include "platform/controls/MaskEdit.h"
#include "platform/controls/WidgetsOnFirstShow.h"
#include "registers/CadPacientes.h"
#include "registers/ConsClientes.h"
#include "registers/Pick.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>

namespace {

// These texts are compared whole with the messages the window gives, so they have to match its
// wording letter for letter. An age of 0 has a message of its own, apart from the one for ages
// outside the range.
const QString kAgeZero =
    QStringLiteral("A Data \"Aniversário\" Informarda Não é Válida! Proceda a Correção.");
const QString kAgeRange = QStringLiteral("A idade Informarda Não é Válida! Deve ser entre 6 e 100 anos.");
// Two different refusals of a birth date: this one is for eight digits that form no real day, such
// as 31/02/2000, and the next one is for a box left half filled.
const QString kInvalidDate = QStringLiteral("Data inválida, proceda a correção.");
const QString kInvalidInput = QStringLiteral("Campo preenchido com valor não válido. Proceda a correção.");
const QString kCloseRefused =
    QStringLiteral("Finalize a Operação Clicando em \"Confirmar\" ou \"Cancelar\"!");

// The client query for Alterar and Excluir: searches `search` and double-clicks `name`; with no
// name the window is closed with its own button. `meanwhile` runs between the search and the pick.
void scriptPick(ScriptedInteraction& script, const QString& search, const QString& name,
                std::function<void()> meanwhile = {})
{
    // The handler runs later, inside the click that opens the query window, when this function has
    // already returned. That is why it captures by copy. A lambda passed as `meanwhile` may still
    // hold references, provided the click happens while those variables exist.
    script.onModal([=](QDialog& d) {
        // The cast to a reference throws if some other dialog opens, so a script can't silently
        // operate the wrong window.
        auto& q = dynamic_cast<TFrmConsClientes&>(d);
        q.show();
        q.EdNome->setText(search);
        q.BtConsultar->click();
        if (meanwhile) meanwhile();
        // An empty name skips the double-click, and a name that isn't in the list makes it fail.
        // Both end at BtSair, so the modal window is closed whatever the search found and the case
        // can't hang on it.
        const bool found = !name.isEmpty() && doubleClickRow(q.DBGrid1, name);
        if (!found) q.BtSair->click();
        return q.result();
    });
}

// Types into a box and moves the focus on, as the user does with Tab.
void typeAndLeave(QLineEdit* box, const QString& text, QWidget* next)
{
    // The focus has to leave the box for real, since the register does its upper-level work, such
    // as computing the age or checking it, when the user moves on. Setting the text alone would
    // not show that.
    box->setFocus(Qt::TabFocusReason);
    box->selectAll();
    // A box with an input mask keeps its separators, so typing starts at position 0 and fills the
    // blanks: "11031990" becomes "11/03/1990". Moving the cursor also drops the selection made
    // above. A plain box is just emptied.
    if (box->inputMask().isEmpty())
        box->clear();
    else
        box->setCursorPosition(0);
    typeText(box, text);
    next->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
}

// A modal query window took the activation; the window manager gives it back to the register.
void reactivate(QWidget& w)
{
    // Focus changes count only in an active window, so cases call this after each query window and
    // before they type or look at the focus. A failure is a warning here, and the checks that
    // follow decide whether the case fails.
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w)) qWarning("register not active again");
}

// EdCEP is left out because idleLook() asks that box itself whether it is blank. EdData is left
// out too, as it keeps its date between operations.
QStringList fieldTexts(TFrmCadPacientes& w)
{
    return {w.EdCodigo->text(),   w.EdNome->text(),      w.CbSexo->currentText(), w.CbAptidao->currentText(),
            w.EdEndereco->text(), w.EdBairro->text(),    w.EdCidade->text(),      w.EdUF->text(),
            w.EdIdade->text(),    w.EdNascimento->text()};
}

// Tells whether the window is at rest: empty fields, no contact rows, the three starting buttons
// and BtSair enabled, BtConfirmar and BtCancelar disabled. Cases use it both before an operation
// and after it, to see that nothing of the last client stays behind.
bool idleLook(TFrmCadPacientes& w)
{
    const QStringList texts = fieldTexts(w);
    bool empty = true;
    for (int i = 0; i < texts.size(); ++i) {
        // An empty birth box still returns its two slashes among blanks, ten characters in all,
        // which trimming doesn't make empty. Hence the second comparison.
        const QString t = texts[i];
        empty = empty && (t.trimmed().isEmpty() || t == QLatin1String("  /  /    "));
    }
    return empty && w.EdCEP->isBlank() && w.DBGrid1->model()->rowCount() == 0 && w.BtIncluir->isEnabled() &&
           w.BtAlterar->isEnabled() && w.BtExcluir->isEnabled() && !w.BtConfirmar->isEnabled() &&
           !w.BtCancelar->isEnabled() && w.BtSair->isEnabled();
}

} // namespace

// Each slot named like another one plus "_data" feeds it rows, and Qt Test runs the slot once for
// each row. The members below belong to one such run: openWindow() fills them and cleanup()
// empties them, so no client, code or queued answer passes from one run to the next.
class TestCadPacientes : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestStore> m_store;
    // Opened from m_store, so it is released before it. The window gets a reference to it and has
    // to be gone earlier still.
    std::unique_ptr<Database> m_db;
    // Takes the place of the user in modal dialogs: it runs queued handlers, gives queued answers
    // and records the messages shown. The record grows through a case until clear() is called, so
    // a comparison with messages() covers everything since then.
    std::unique_ptr<ScriptedInteraction> m_script;
    std::unique_ptr<TFrmCadPacientes> m_window;
    // Number of children Panel1 had between construction and show(). Zero means that the fields
    // were left for the first showing.
    int m_fieldsBeforeShow = 0;

    // With `fieldsOnFirstShow`, the window is made as the program's start-up makes it.
    TFrmCadPacientes& openWindow(const QString& engine = QStringLiteral("sqlite"),
                                 const QStringList& types = {}, bool fieldsOnFirstShow = false)
    {
        // The order matters: the connection needs the store, and extra contact types are posted
        // before the window is constructed, so they are in the table when it first reads it.
        m_store = std::make_unique<TestStore>(engine);
        m_db = m_store->open();
        Table tipos(*m_db, "Tipos.db");
        tipos.open();
        for (const QString& t : types) {
            tipos.append();
            tipos.fieldByName("Tipo").setValue(t);
            tipos.post();
        }
        m_script = std::make_unique<ScriptedInteraction>();
        if (fieldsOnFirstShow) {
            // The object works by its lifetime: it exists while the constructor runs and is gone
            // at the end of this block, before show() is called. Windows made afterwards are
            // therefore not affected.
            const WidgetsOnFirstShow later;
            m_window = std::make_unique<TFrmCadPacientes>(*m_db);
        } else {
            m_window = std::make_unique<TFrmCadPacientes>(*m_db);
        }
        m_fieldsBeforeShow = int(m_window->Panel1->children().size());
        m_window->show();
        // A fixed reference date makes the expected ages independent of the day the tests run.
        // Someone born on 10/03/1990 is 34 here, and someone born a day later is 33.
        m_window->EdData->setText(QStringLiteral("10/03/2024"));
        if (!QTest::qWaitForWindowActive(m_window.get())) qWarning("window not active");
        return *m_window;
    }

private Q_SLOTS:
    void initTestCase() { installErrorTranslation(); }
    void cleanup()
    {
        // A window with a pending operation refuses to close, and its unsaved work has to be
        // undone while the database is still open. This also runs after a failed case, which may
        // have stopped halfway through an operation.
        if (m_window && m_window->isPending()) m_window->BtCancelar->click();
        m_window.reset();
        m_script.reset();
        m_db.reset();
        m_store.reset();
    }

    void captionsAndTabOrder_data()
    {
        QTest::addColumn<bool>("fieldsOnFirstShow");
        QTest::newRow("made whole") << false;
        QTest::newRow("fields on first show") << true;
    }
    void captionsAndTabOrder()
    {
        QFETCH(bool, fieldsOnFirstShow);
        auto& w = openWindow(QStringLiteral("sqlite"), {}, fieldsOnFirstShow);
        // Compared both ways: the late mode must leave the panel empty before show(), and the
        // ordinary mode must not. Without this check both rows could run the same path unnoticed.
        QCOMPARE(m_fieldsBeforeShow == 0, fieldsOnFirstShow);
        QCOMPARE(w.windowTitle(), QString("Cadastro de Clientes"));
        const QStringList captions{w.BtIncluir->text(),   w.BtAlterar->text(),  w.BtExcluir->text(),
                                   w.BtConfirmar->text(), w.BtCancelar->text(), w.BtSair->text()};
        QCOMPARE(captions,
                 QStringList({"A&dicionar", "&Alterar", "&Excluir", "&Confirmar", "Ca&ncelar", "&Sair"}));
        // Every button answers its own Alt letter: a shared one only moves the focus between them.
        QSet<QChar> letters;
        for (QPushButton* b : w.findChildren<QPushButton*>()) {
            // The letter after the ampersand is the shortcut. For "A&dicionar" the ampersand is at
            // index 1, so the letter is at index 2 and is kept as "D", which leaves "A" free for
            // "&Alterar". Buttons without an ampersand are skipped.
            const qsizetype amp = b->text().indexOf(QLatin1Char('&'));
            if (amp < 0) continue;
            const QChar letter = b->text().at(amp + 1).toUpper();
            QVERIFY2(!letters.contains(letter), qPrintable(b->text()));
            letters.insert(letter);
        }
        QCOMPARE(w.BtIncluir->toolTip(), QString("Inicia a Operação de Inclusão um registro."));
        QCOMPARE(w.BtExcluir->toolTip(), QString("Inicia a Operação de Exclusão de um Registro"));
        QCOMPARE(w.EdData->text(), QString("10/03/2024"));
        QVERIFY(!w.EdCodigo->isEnabled());
        // Enter moves on as Tab does, through the fields in their order.
        w.BtIncluir->click();
        w.EdNome->setFocus(Qt::TabFocusReason);
        // BtConfirmar only marks the end of the list: the loop breaks on reaching it, so the last
        // move checked is the one from the grid to BtNovoContato.
        QList<QWidget*> expected{w.EdNascimento, w.CbSexo,        w.CbAptidao,  w.EdEndereco,
                                 w.EdBairro,     w.EdCidade,      w.EdUF,       w.EdCEP,
                                 w.DBGrid1,      w.BtNovoContato, w.BtConfirmar};
        for (QWidget* next : expected) {
            if (next == w.BtConfirmar) break;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCoreApplication::processEvents();
            // A control may hand the focus to a child of its own, as a grid does with a cell
            // editor, so a focused descendant counts as having reached the control.
            QCOMPARE(QApplication::focusWidget() == next || next->isAncestorOf(QApplication::focusWidget()),
                     true);
        }
        w.BtCancelar->click();
    }

    // Restaura flips the buttons and the data sources; twice gives the look back. In Idle the table is
    // open and positioned, yet the fields show nothing.
    void restauraAndIdle()
    {
        auto& w = openWindow();
        storeClient(*m_db, "HELENA", "02/02/1970", 54);
        // The client was stored outside the window's own table, so the table is read again to see
        // it. Record numbers start at 0, so this is the first row.
        w.TbClientes->refresh();
        QVERIFY(w.TbClientes->isActive() && w.TbClientes->recNo() == 0);
        QVERIFY(idleLook(w));
        // Called directly, without a chosen operation, to see the switch by itself. The fields
        // then show the row on which the table already stood.
        w.Restaura();
        QVERIFY(!w.BtIncluir->isEnabled() && w.BtConfirmar->isEnabled() && w.BtSair->isEnabled());
        QCOMPARE(w.EdNome->text(), QString("HELENA"));
        w.Restaura();
        QVERIFY(idleLook(w));
    }

    // Add, change and delete a client on both engines; its contacts go with it, after a question
    // that says so.
    void roundTrip_data() { TestStore::addEngineColumn(); }
    void roundTrip()
    {
        QFETCH(QString, engine);
        SKIP_UNAVAILABLE_ENGINE(engine);
        auto& w = openWindow(engine, {"TELEFONE"});
        Database& db = *m_db;
        QVERIFY(idleLook(w));

        w.BtIncluir->click();
        QCOMPARE(w.EdCodigo->text(), QString("1"));
        QVERIFY(w.isPending());
        // Typed in lower case and expected in capitals, accents included. The apostrophe also goes
        // through the search and the deletion question later in this case.
        typeAndLeave(w.EdNome, "maria d'ávila", w.EdNascimento);
        QCOMPARE(w.EdNome->text(), QString("MARIA D'ÁVILA"));
        // From 1990 to 2024 is 34 years, less one because on 10/03 the birthday of 11/03 is still
        // a day away.
        typeAndLeave(w.EdNascimento, "11031990", w.CbSexo);
        QCOMPARE(w.EdIdade->text(), QString("33"));
        w.CbSexo->setCurrentIndex(1);
        // Qt emits activated() for a choice made by the user and not for setCurrentIndex(), so the
        // signal is sent by hand to let the window react as it would to a real choice.
        Q_EMIT w.CbSexo->activated(1);
        typeAndLeave(w.EdCidade, "são paulo", w.EdUF);
        typeAndLeave(w.EdCEP, "01310100", w.DBGrid1);
        // A contact typed for the new client.
        w.PopupMenu1->actions()[0]->trigger();
        // The contact is still being typed when BtConfirmar is clicked: nothing posts it here. The
        // count of one row in Contatos.db below shows that confirming saves it along with the
        // client.
        QVERIFY(w.DBGrid1->model()->setData(w.DBGrid1->model()->index(0, 0), "TELEFONE"));
        QVERIFY(w.DBGrid1->model()->setData(w.DBGrid1->model()->index(0, 1), "(11) 5555-1234"));
        w.BtConfirmar->click();
        QCOMPARE(m_script->messages(), QStringList());
        QVERIFY(idleLook(w));

        QVariantMap row = storedRow(db, "Clientes.db", "Codigo", 1);
        QCOMPARE(row["Nome"].toString(), QString("MARIA D'ÁVILA"));
        // The birth date is stored as text in the column called Empresa, with the slashes and a
        // four-digit year. Reading or renaming that column by its name alone would lose the date.
        QCOMPARE(row["Empresa"].toString(), QString("11/03/1990"));
        QCOMPARE(row["Idade"].toString(), QString("33"));
        // Nothing in the window was filled in for this column, so the 0 comes from the creation of
        // the new client.
        QCOMPARE(row["Pontos"].toString(), QString("0"));
        QCOMPARE(row["Sexo"].toString(), QString("Feminino"));
        QCOMPARE(row["Cidade"].toString(), QString("SÃO PAULO"));
        QCOMPARE(row["CEP"].toString(), QString("01310-100"));
        QCOMPARE(rowCount(db, "Contatos.db"), 1);

        // Change: the age is recomputed against "Data:" and stored on Confirmar.
        w.EdData->setText("10/03/2030");
        scriptPick(*m_script, "MAR", "MARIA D'ÁVILA");
        w.BtAlterar->click();
        reactivate(w);
        QVERIFY(w.isPending());
        QCOMPARE(w.EdNascimento->text(), QString("11/03/1990"));
        QCOMPARE(w.EdIdade->text(), QString("39"));
        QCOMPARE(w.DBGrid1->model()->index(0, 1).data().toString(), QString("(11) 5555-1234"));
        typeAndLeave(w.EdBairro, "bela vista", w.EdCidade);
        w.BtConfirmar->click();
        row = storedRow(db, "Clientes.db", "Codigo", 1);
        QCOMPARE(row["Idade"].toString(), QString("39"));
        QCOMPARE(row["Bairro"].toString(), QString("BELA VISTA"));
        QCOMPARE(row["Nome"].toString(), QString("MARIA D'ÁVILA"));

        // Delete: Confirmar asks what will go; No keeps everything and the operation pending.
        scriptPick(*m_script, "MARIA", "MARIA D'ÁVILA");
        w.BtExcluir->click();
        reactivate(w);
        QVERIFY(w.isPending());
        QCOMPARE(w.EdNome->text(), QString("MARIA D'ÁVILA"));
        // The client is shown for deletion but can't be edited, so what the user confirms is what
        // is stored.
        QCOMPARE(w.EdNome->isReadOnly(), true);
        m_script->answer(Interaction::Answer::No);
        w.BtConfirmar->click();
        QCOMPARE(m_script->messages(), QStringList("Excluir MARIA D'ÁVILA e 1 contato?"));
        QCOMPARE(m_script->shown().last().buttons, Interaction::Buttons::YesNo);
        QVERIFY(w.isPending());
        QCOMPARE(rowCount(db, "Clientes.db"), 1);
        // Empties the record so that the comparison after the deletion sees one question, not the
        // refused one as well.
        m_script->clear();
        m_script->answer(Interaction::Answer::Yes);
        w.BtConfirmar->click();
        QCOMPARE(rowCount(db, "Clientes.db"), 0);
        QCOMPARE(rowCount(db, "Contatos.db"), 0);
        QVERIFY(idleLook(w));
        QCOMPARE(m_script->messages(), QStringList("Excluir MARIA D'ÁVILA e 1 contato?"));

        // The next client gets the next code.
        w.BtIncluir->click();
        // The table is empty by now, yet the code is 2. Codes are not derived from the rows that
        // exist, so a deleted client's code is not handed to someone else.
        QCOMPARE(w.EdCodigo->text(), QString("2"));
        w.BtCancelar->click();
    }

    void closeGuard()
    {
        auto& w = openWindow();
        w.BtIncluir->click();
        // Three ways out are tried, the button, the window's close and Escape, and each must be
        // refused with its own message. The case would fail on the count if one of them slipped
        // through or spoke twice.
        w.BtSair->click();
        w.close();
        QTest::keyClick(&w, Qt::Key_Escape);
        QCOMPARE(m_script->messages(), QStringList({kCloseRefused, kCloseRefused, kCloseRefused}));
        QVERIFY(w.isVisible());
        QVERIFY(w.isPending());
        w.BtCancelar->click();
        w.BtSair->click();
        QVERIFY(!w.isVisible());
        // The reference date stays as it was from one showing to the next.
        w.show();
        QCOMPARE(w.EdData->text(), QString("10/03/2024"));
    }

    void nothingPicked()
    {
        auto& w = openWindow();
        storeClient(*m_db, "JOSÉ");
        w.TbClientes->refresh();
        scriptPick(*m_script, "JO", {});
        w.BtAlterar->click();
        reactivate(w);
        QVERIFY(idleLook(w));
        // Double-clicking before any search picks nothing either.
        m_script->onModal([](QDialog& d) {
            auto& q = dynamic_cast<TFrmConsClientes&>(d);
            q.show();
            QTest::mouseDClick(q.DBGrid1->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
            return q.result();
        });
        // A value that no client has here, so the 0 expected below proves that opening the query
        // window and picking nothing resets the choice. Otherwise a code left from an earlier pick
        // could be taken for the client to delete.
        CodigoEscolhido = 77;
        w.BtExcluir->click();
        reactivate(w);
        QCOMPARE(CodigoEscolhido, 0);
        QVERIFY(idleLook(w));
        QCOMPARE(m_script->messages(), QStringList());
    }

    void deleteCancelled()
    {
        auto& w = openWindow();
        const int code = storeClient(*m_db, "ANA", "01/01/1980", 44);
        scriptPick(*m_script, "AN", "ANA");
        w.BtExcluir->click();
        reactivate(w);
        QCOMPARE(w.EdNome->text(), QString("ANA"));
        // Cancelling ends the operation without a question, and the row is looked up by its code
        // to show that merely displaying it for deletion removed nothing.
        w.BtCancelar->click();
        QVERIFY(idleLook(w));
        QCOMPARE(storedRow(*m_db, "Clientes.db", "Codigo", code)["Nome"].toString(), QString("ANA"));
    }

    void requiredName()
    {
        auto& w = openWindow();
        w.BtIncluir->click();
        w.BtConfirmar->click();
        QCOMPARE(m_script->messages(), QStringList("É obrigatório o preenchimento do campo Nome."));
        // A refused confirmation leaves the operation open, so the user can fill in the name and
        // confirm again. The name alone is then enough: the client is stored with birth, age and
        // address left empty.
        QVERIFY(w.BtConfirmar->isEnabled() && w.BtCancelar->isEnabled());
        typeAndLeave(w.EdNome, "PEDRO", w.EdNascimento);
        w.BtConfirmar->click();
        QVERIFY(idleLook(w));
        QCOMPARE(rowCount(*m_db, "Clientes.db"), 1);
    }

    // Cancelling a new client still uses up its code; a name longer than the field is cut at 40
    // characters by the box, and names with quotes and "%" are stored as typed.
    void namesAndCodes()
    {
        auto& w = openWindow();
        // Code 1 is taken when the operation starts and isn't given back on cancelling, so the
        // next two clients get 2 and 3, the codes used in the lookups below.
        w.BtIncluir->click();
        w.BtCancelar->click();
        w.BtIncluir->click();
        QCOMPARE(w.EdCodigo->text(), QString("2"));
        typeAndLeave(w.EdNome, QString(41, QLatin1Char('a')), w.EdEndereco);
        QCOMPARE(w.EdNome->text(), QString(40, QLatin1Char('A')));
        w.BtConfirmar->click();
        w.BtIncluir->click();
        typeAndLeave(w.EdNome, "O'HARA \"100%\" _X", w.EdEndereco);
        w.BtConfirmar->click();
        QCOMPARE(m_script->messages(), QStringList());
        QCOMPARE(storedRow(*m_db, "Clientes.db", "Codigo", 2)["Nome"].toString(),
                 QString(40, QLatin1Char('A')));
        QCOMPARE(storedRow(*m_db, "Clientes.db", "Codigo", 3)["Nome"].toString(),
                 QString("O'HARA \"100%\" _X"));
        // The data layer itself refuses 41 characters with a clear message.
        Table t(*m_db, "Clientes.db");
        // The length limit in the box covers typing only. A value set by code goes straight to the
        // field, so the field needs its own limit, checked here with one character more than fits.
        t.open();
        t.findKey(2);
        t.edit();
        try {
            t.fieldByName("Nome").setValue(QString(41, QLatin1Char('B')));
            // Reached only if the field took the value. When it throws, the record is still in
            // edit state, which is why cancel() follows the block.
            QFAIL("accepted");
        } catch (const AppError& e) {
            QCOMPARE(e.message(), QString("O campo Nome aceita no máximo 40 caracteres."));
        }
        t.cancel();
    }

    void ageFromBirth_data()
    {
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QString>("age");
        // The births are typed as bare digits and the mask adds the slashes. The age is the
        // difference of the years, less one while the birthday is still ahead: 11/03/2024 against
        // 10/03/2024 gives 0 less 1, so -1. It is displayed as it comes, with no check at this
        // point.
        QTest::newRow("day before the birthday") << "11031990"
                                                 << "33";
        QTest::newRow("birthday") << "10031990"
                                  << "34";
        QTest::newRow("born on the reference date") << "10032024"
                                                    << "0";
        QTest::newRow("born after the reference date") << "11032024"
                                                       << "-1";
        QTest::newRow("leap day") << "28021993"
                                  << "31";
    }
    void ageFromBirth()
    {
        QFETCH(QString, birth);
        QFETCH(QString, age);
        auto& w = openWindow();
        // The reference date is changed before the birth is typed, because the age is computed
        // when the birth box is left. On 29/02/2024 a birthday of 28/02 has passed, so 1993 gives
        // 31.
        if (QTest::currentDataTag() == QLatin1String("leap day")) w.EdData->setText("29/02/2024");
        w.BtIncluir->click();
        typeAndLeave(w.EdNascimento, birth, w.CbSexo);
        QCOMPARE(w.EdIdade->text(), age);
        // Ten characters are two for the day, two for the month, four for the year and the two
        // slashes, so the year is stored in full.
        QCOMPARE(w.TbClientes->fieldByName("Empresa").asString().size(), 10);
        QCOMPARE(m_script->messages(), QStringList());
    }

    void ageCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Both limits are allowed: 6 and 100 pass, while 5 and 101 are refused. A 0 sends the user
        // to the birth box, where such an age comes from, and the other refusals return to the age
        // box. Leaving the age empty is refused as well.
        QTest::newRow("0") << "0" << kAgeZero << "EdNascimento";
        QTest::newRow("5") << "5" << kAgeRange << "EdIdade";
        QTest::newRow("6") << "6" << QString() << "EdData";
        QTest::newRow("100") << "100" << QString() << "EdData";
        QTest::newRow("101") << "101" << kAgeRange << "EdIdade";
        QTest::newRow("negative") << "-3" << kAgeRange << "EdIdade";
        QTest::newRow("empty") << "" << kAgeRange << "EdIdade";
        // The quoted text is in capitals because the box turns what is typed into capitals before
        // the number is read.
        QTest::newRow("letters") << "abc"
                                 << "Ocorreu o seguinte erro: 'ABC' NÃO É UM NÚMERO VÁLIDO."
                                 << "EdIdade";
    }
    void ageCheck()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        auto& w = openWindow();
        w.BtIncluir->click();
        typeAndLeave(w.EdIdade, typed, w.EdData);
        // An empty message stands for no message. Wrapping it in a list would give one empty
        // entry, which is not equal to an empty list.
        QCOMPARE(m_script->messages(), message.isEmpty() ? QStringList() : QStringList(message));
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    }

    // The age of a birth equal to "Data:" is written without a check; leaving "Idade:" then refuses it.
    void sameDayThenLeaveAge()
    {
        auto& w = openWindow();
        w.BtIncluir->click();
        // Leaving the birth box toward the age box puts the focus there without typing, so the
        // next move is a leaving of the age box and sets off its check.
        typeAndLeave(w.EdNascimento, "10032024", w.EdIdade);
        QCOMPARE(w.EdIdade->text(), QString("0"));
        QCOMPARE(m_script->messages(), QStringList());
        w.EdData->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QCOMPARE(m_script->messages(), QStringList(kAgeZero));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.EdNascimento));
    }

    // Bad dates of birth say so and leave the age and the stored birth text alone.
    void badBirth_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("focusStays");
        // A half-filled box holds the user in it. A complete date that doesn't exist, such as day
        // 31 of month 02 or day 01 of month 13, is reported but lets the focus go on.
        QTest::newRow("incomplete") << "1203" << kInvalidInput << true;
        QTest::newRow("impossible") << "31022000" << kInvalidDate << false;
        QTest::newRow("month 13") << "01132000" << kInvalidDate << false;
    }
    void badBirth()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(bool, focusStays);
        auto& w = openWindow();
        // The stored age agrees with the birth: 2024 less 1985 is 39, less one before 05/05. The
        // change therefore shows 38 both before and after the bad entry, and a different number
        // would mean that the bad text had been used.
        const int code = storeClient(*m_db, "CARLA", "05/05/1985", 38);
        scriptPick(*m_script, "CAR", "CARLA");
        w.BtAlterar->click();
        reactivate(w);
        QCOMPARE(w.EdIdade->text(), QString("38"));
        m_script->clear();
        w.EdNascimento->setFocus(Qt::TabFocusReason);
        w.EdNascimento->setText(QString());
        w.EdNascimento->setCursorPosition(0);
        QTest::keyClicks(w.EdNascimento, typed);
        w.CbSexo->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QCOMPARE(m_script->messages(), QStringList(message));
        QCOMPARE(QApplication::focusWidget() == w.EdNascimento, focusStays);
        QCOMPARE(w.EdIdade->text(), QString("38"));
        // Looks at the record being edited, before it is saved. The refused text stays in the box
        // alone, so confirming afterwards stores the old birth again along with the rest.
        QCOMPARE(w.TbClientes->fieldByName("Empresa").asString(), QString("05/05/1985"));
        w.BtConfirmar->click();
        const QVariantMap row = storedRow(*m_db, "Clientes.db", "Codigo", code);
        QCOMPARE(row["Empresa"].toString(), QString("05/05/1985"));
        QCOMPARE(row["Nome"].toString(), QString("CARLA"));
    }

    // No date of birth is no error: Tab leaves the empty box; a birth erased is erased.
    void emptyBirth()
    {
        auto& w = openWindow();
        w.BtIncluir->click();
        typeAndLeave(w.EdNome, "rui", w.EdNascimento);
        w.EdNascimento->setFocus(Qt::TabFocusReason);
        // A real Tab key goes through the box's own key handling, which moving the focus by code
        // would bypass. An empty box must not be treated as a half-filled one.
        QTest::keyClick(w.EdNascimento, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.CbSexo));
        w.BtConfirmar->click();
        QCOMPARE(m_script->messages(), QStringList());
        QVERIFY(!w.isPending());

        const int code = storeClient(*m_db, "CARLA", "05/05/1985", 38);
        scriptPick(*m_script, "CAR", "CARLA");
        w.BtAlterar->click();
        reactivate(w);
        w.EdNascimento->setFocus(Qt::TabFocusReason);
        w.EdNascimento->setText(QString());
        QTest::keyClick(w.EdNascimento, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.CbSexo));
        w.BtConfirmar->click();
        QCOMPARE(m_script->messages(), QStringList());
        const QVariantMap row = storedRow(*m_db, "Clientes.db", "Codigo", code);
        QCOMPARE(row["Empresa"].toString(), QString());
        // Erasing the birth removes the only source for computing an age, so the age already
        // stored is kept and not cleared.
        QCOMPARE(row["Idade"].toString(), QString("38"));
    }

    void changeRecomputesAge()
    {
        auto& w = openWindow();
        // The stored age of 20 is deliberately out of step with the birth, which makes the
        // recomputation visible: on the birthday itself the result is 34. Cancelling must leave 20
        // in the table and confirming must write 34.
        const int code = storeClient(*m_db, "BRUNO", "10/03/1990", 20);
        scriptPick(*m_script, "B", "BRUNO");
        w.BtAlterar->click();
        reactivate(w);
        QCOMPARE(w.EdIdade->text(), QString("34"));
        w.BtCancelar->click();
        QCOMPARE(storedRow(*m_db, "Clientes.db", "Codigo", code)["Idade"].toString(), QString("20"));
        QCOMPARE(w.EdNascimento->text(), QString("  /  /    "));
        scriptPick(*m_script, "B", "BRUNO");
        w.BtAlterar->click();
        reactivate(w);
        w.BtConfirmar->click();
        QCOMPARE(storedRow(*m_db, "Clientes.db", "Codigo", code)["Idade"].toString(), QString("34"));

        // Without a stored birth, the birth box stays empty and the age as it was.
        const int other = storeClient(*m_db, "BEATRIZ", {}, 50);
        scriptPick(*m_script, "BE", "BEATRIZ");
        w.BtAlterar->click();
        reactivate(w);
        QCOMPARE(w.EdNascimento->text(), QString("  /  /    "));
        QCOMPARE(w.EdIdade->text(), QString("50"));
        w.BtConfirmar->click();
        QCOMPARE(storedRow(*m_db, "Clientes.db", "Codigo", other)["Idade"].toString(), QString("50"));

        // A birth text that is no date: the change goes on, the age stays.
        const int odd = storeClient(*m_db, "BENTO", "ontem", 40);
        scriptPick(*m_script, "BEN", "BENTO");
        w.BtAlterar->click();
        reactivate(w);
        // Nothing has cleared the record since the window was opened, so this single message also
        // shows that the changes of BRUNO and BEATRIZ before it gave none.
        QCOMPARE(m_script->messages(), QStringList(kInvalidDate));
        QVERIFY(w.isPending());
        QCOMPARE(w.EdIdade->text(), QString("40"));
        w.BtConfirmar->click();
        // The unreadable text is stored back as it was, so confirming a change to such a client
        // doesn't destroy what someone once wrote there.
        QCOMPARE(storedRow(*m_db, "Clientes.db", "Codigo", odd)["Empresa"].toString(), QString("ontem"));
    }

    // Contacts are saved as they are typed, and added with a button, Insert or the grid's menu;
    // Cancelar puts them back as they were before the operation; deleting one asks.
    void contacts_data() { TestStore::addEngineColumn(); }
    void contacts()
    {
        QFETCH(QString, engine);
        SKIP_UNAVAILABLE_ENGINE(engine);
        auto& w = openWindow(engine);
        // The same model serves every operation in this case. It is fetched once, and its rows
        // follow whichever client is open.
        QAbstractItemModel* m = w.DBGrid1->model();
        QMenu* menu = w.PopupMenu1;
        QVERIFY(!w.BtNovoContato->isEnabled());
        w.BtIncluir->click();
        QVERIFY(w.BtNovoContato->isEnabled() && w.BtNovoContato->isVisible());
        w.BtNovoContato->click();
        QCOMPARE(m->rowCount(), 1);
        // The new row opens on its type, offering the store's first types.
        auto* typeList = qobject_cast<QComboBox*>(QApplication::focusWidget());
        QVERIFY(typeList);
        // No types were added by this case, so the four are those of a new store. The last one is
        // read to show that the whole list is offered, not just its length.
        QCOMPARE(typeList->count(), 4);
        QCOMPARE(typeList->itemText(3), QString("WhatsApp"));
        QVERIFY(m->setData(m->index(0, 0), "E-mail"));
        QVERIFY(m->setData(m->index(0, 1), "ana@exemplo.com.br"));
        QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
        QCOMPARE(m->rowCount(), 2);
        QVERIFY(m->setData(m->index(1, 0), "Telefone"));
        QVERIFY(m->setData(m->index(1, 1), "3333-4444"));
        // Posts the second row only. The count of 2 shows that the first one was already saved
        // when the second was opened.
        w.TbContatos->post();
        QCOMPARE(rowCount(*m_db, "Contatos.db"), 2);
        w.BtCancelar->click();
        // Both contacts were in the table a moment ago, so cancelling has to take out rows that
        // were really stored, and the new client with them.
        QCOMPARE(rowCount(*m_db, "Clientes.db"), 0);
        QCOMPARE(rowCount(*m_db, "Contatos.db"), 0);

        // Changed, added and deleted in a change that is cancelled: all as it was.
        const int dora = storeClient(*m_db, "DORA");
        {
            // Written by a separate table in its own block, so that it is closed before the
            // register opens the client.
            Table stored(*m_db, "Contatos.db");
            stored.open();
            stored.append();
            stored.fieldByName("CodCliente").setValue(dora);
            stored.fieldByName("CodTipo").setValue(2);
            stored.fieldByName("Contato").setValue("9999-1111");
            stored.post();
        }
        scriptPick(*m_script, "D", "DORA");
        w.BtAlterar->click();
        reactivate(w);
        // The row holds type code 2, and the grid shows the name that belongs to it, the second of
        // the store's types.
        QCOMPARE(m->index(0, 0).data().toString(), QString("Celular"));
        QVERIFY(m->setData(m->index(0, 1), "9999-2222"));
        w.BtNovoContato->click();
        QVERIFY(m->setData(m->index(1, 1), "recado"));
        w.TbContatos->post();
        // Goes back to the contact that was there before the operation, so that the deletion hits
        // that one and leaves the new "recado" row. Cancelling must then undo a change, an
        // addition and a deletion at once.
        w.TbContatos->first();
        m_script->answer(Interaction::Answer::Yes);
        w.BtExcluirContato->click();
        QCOMPARE(m->rowCount(), 1);
        w.BtCancelar->click();
        {
            Table stored(*m_db, "Contatos.db");
            stored.open();
            // One row with the old text, type and client proves the restoration: the deleted
            // contact is back, its edited text is gone and the added one has disappeared.
            QCOMPARE(stored.recordCount(), 1);
            QCOMPARE(stored.fieldByName("Contato").asString(), QString("9999-1111"));
            QCOMPARE(stored.fieldByName("CodTipo").asInteger(), 2);
            QCOMPARE(stored.fieldByName("CodCliente").asInteger(), dora);
        }

        m_script->clear();
        // The grid's own menu still works; Confirmar keeps what was done.
        scriptPick(*m_script, "D", "DORA");
        w.BtAlterar->click();
        reactivate(w);
        QCOMPARE(menu->actions()[0]->text(), QString("&Incluir"));
        menu->actions()[0]->trigger();
        QVERIFY(m->setData(m->index(1, 1), "9999-0000"));
        w.TbContatos->post();
        menu->actions()[1]->trigger();
        QCOMPARE(w.TbContatos->state(), DataSet::State::Edit);
        m_script->answer(Interaction::Answer::No);
        menu->actions()[2]->trigger();
        // Answering No keeps both rows. After Yes one is left, and this time BtConfirmar makes
        // that final.
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m_script->shown().last().caption, QString("Itens do Pedido"));
        QCOMPARE(m_script->shown().last().text, QString("Deseja Realmente Excluir este Contato?"));
        m_script->answer(Interaction::Answer::Yes);
        menu->actions()[2]->trigger();
        QCOMPARE(m->rowCount(), 1);
        w.BtConfirmar->click();
        QCOMPARE(rowCount(*m_db, "Contatos.db"), 1);
    }

    // Confirmar acts on the picked row only, also when another workstation removed rows meanwhile.
    void otherWorkstation()
    {
        auto& w = openWindow();
        // A second connection to the same store plays the other workstation. It sees and changes
        // the same rows while the window is in use.
        auto other = m_store->open();
        const int keep = storeClient(*m_db, "LUCAS");
        const int gone = storeClient(*m_db, "LUANA");
        storeClient(*m_db, "LÍVIA");

        // Deleted between the search and the pick: nothing is shown or changed.
        scriptPick(*m_script, "LU", "LUANA", [&] {
            Table t(*other, "Clientes.db");
            t.open();
            // Inside a lambda this check leaves only the lambda, so a failure is recorded but the
            // case itself goes on.
            QVERIFY(t.findKey(gone));
            t.remove();
        });
        w.BtAlterar->click();
        reactivate(w);
        QCOMPARE(m_script->messages().size(), 1);
        QVERIFY(m_script->messages().first().startsWith(QString("O registro escolhido não foi encontrado")));
        QVERIFY(idleLook(w));

        // Deleted while shown for deletion: Confirmar deletes nothing else.
        scriptPick(*m_script, "LUC", "LUCAS");
        m_script->answer(Interaction::Answer::Yes);
        w.BtExcluir->click();
        reactivate(w);
        {
            Query del(*other);
            // The removal succeeds although the client is on display for deletion, so that display
            // does not hold the row. The later part shows the opposite for a change.
            del.setSql({"DELETE FROM Clientes WHERE Codigo = :c"});
            del.setParam("c", QString::number(keep));
            QCOMPARE(del.execSql(), 1);
        }
        w.BtConfirmar->click();
        // Of three clients LUANA and LUCAS are gone, so one must remain. If confirming had deleted
        // whatever row the table moved to after losing LUCAS, LÍVIA would be missing.
        QCOMPARE(rowCount(*m_db, "Clientes.db"), 1);
        QCOMPARE(storedRow(*m_db, "Clientes.db", "Nome", "LÍVIA")["Nome"].toString(), QString("LÍVIA"));

        // Held for a change: the other workstation cannot delete it; a change is stored on it alone.
        m_script->clear();
        scriptPick(*m_script, "LÍ", "LÍVIA");
        w.BtAlterar->click();
        reactivate(w);
        {
            Table t(*other, "Clientes.db");
            t.open();
            t.first();
            // A row being changed is held until the change ends, so the second connection gets an
            // error instead of removing it.
            QVERIFY_THROWS_EXCEPTION(AppError, t.remove());
        }
        typeAndLeave(w.EdCidade, "recife", w.EdUF);
        w.BtConfirmar->click();
        QCOMPARE(m_script->messages(), QStringList());
        QCOMPARE(storedRow(*m_db, "Clientes.db", "Nome", "LÍVIA")["Cidade"].toString(), QString("RECIFE"));
    }
};

// Generates main() with a QApplication and runs the slots. The include after it brings in the
// meta-object code, needed because a class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_MAIN(TestCadPacientes)
#include "tst_cadpacientes.moc"
