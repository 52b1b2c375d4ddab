#include "app/ErrorMessages.h"
#include "core/AppError.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/GuardedApplication.h"
#include "platform/controls/ScriptedInteraction.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// A widget whose event handler fails, as a data-aware control does when a post fails.
class FailingWidget : public QWidget
{
protected:
    void keyPressEvent(QKeyEvent*) override { throw errors::recordLocked("Clientes.db"); }
};

} // namespace

class TestErrorMessages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void translation_data()
    {
        QTest::addColumn<QString>("raised");
        QTest::addColumn<QString>("shown");
        const QString required = QStringLiteral("É obrigatório o preenchimento do campo ");
        QTest::newRow("invalid date") << "'  /  /    ' is not a valid date"
                                      << "Data inválida, proceda a correção.";
        QTest::newRow("required field") << "Field 'Nome' must have a value" << required + "Nome.";
        QTest::newRow("required without apostrophes") << "Field must have a value" << required + ".";
        QTest::newRow("required with one apostrophe") << "Field 'Nome must have a value" << required + ".";
        QTest::newRow("key violation, any case") << "kEy ViOlAtIoN in table Clientes.db"
                                                 << "Houve violação de Chave.  Registro já incluido.";
        QTest::newRow("date wins over key violation") << "Key violation: 'x' is not a valid date"
                                                      << "Data inválida, proceda a correção.";
        QTest::newRow("masked input") << "Input value '12/3_/____' is not valid"
                                      << "Campo preenchido com valor não válido. Proceda a correção.";
        QTest::newRow("invalid time") << "'25:00' is not a valid time"
                                      << "Hora inválida, proceda a correção.";
        QTest::newRow("referenced row") << "Master has detail records"
                                        << "Proibida a Exclusão e Modificação deste Registro, pois ele faz "
                                           "Referência a Outro(s) Registro(s)!";
        QTest::newRow("engine required field")
            << "Field value required: Clientes.Nome" << required + "\"Clientes.Nome\".";
        QTest::newRow("engine required, long name")
            << "Field value required: ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
            << required + "\"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\".";
        QTest::newRow("engine required, no colon")
            << "Field value required" << required + "\"ield value required\".";
        QTest::newRow("record locked")
            << "Record locked by another user. Table: Clientes.db"
            << "O Registro está sendo Utilizado por Outro Usuário da Rede. Cancele a "
               "Operação e Aguarde a Liberação do Mesmo!";
        QTest::newRow("store busy is not a row lock")
            << "Store busy: another workstation is writing. Table: IMAGES.DB"
            << "O banco de dados está ocupado com a gravação de outra estação. Aguarde alguns instantes e "
               "tente "
               "novamente.";
        QTest::newRow("fallback upper-cases") << "'3a' não é um número válido."
                                              << "Ocorreu o seguinte erro: '3A' NÃO É UM NÚMERO VÁLIDO.";
        QTest::newRow("empty message") << ""
                                       << "Ocorreu o seguinte erro: ";
    }
    void translation()
    {
        QFETCH(QString, raised);
        QFETCH(QString, shown);
        QCOMPARE(Trataerros(raised), shown);
    }

    // An error of a known kind is told by its kind, whatever its text says; the handler no longer
    // depends on the English phrase being in it.
    void translationByKind_data()
    {
        QTest::addColumn<QString>("raised");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("locked, text of its own")
            << "Registro em uso" << int(ErrorKind::RecordLocked)
            << "O Registro está sendo Utilizado por Outro Usuário da Rede. "
               "Cancele a Operação e Aguarde a Liberação do Mesmo!";
        QTest::newRow("busy that mentions a lock")
            << "Record locked by another user? no: busy" << int(ErrorKind::StoreBusy)
            << "O banco de dados está ocupado com a gravação de outra estação. "
               "Aguarde alguns instantes e tente novamente.";
        QTest::newRow("required field keeps the name")
            << "Campo 'Nome' vazio" << int(ErrorKind::RequiredField)
            << "É obrigatório o preenchimento do campo Nome.";
        QTest::newRow("a factory's error") << errors::keyViolation(QStringLiteral("Clientes.db")).message()
                                           << int(errors::keyViolation(QStringLiteral("x")).kind())
                                           << "Houve violação de Chave.  Registro já incluido.";
        QTest::newRow("another kind is told by its text")
            << "Key violation in table X" << int(ErrorKind::Other)
            << "Houve violação de Chave.  Registro já incluido.";
    }
    void translationByKind()
    {
        QFETCH(QString, raised);
        QFETCH(int, kind);
        QFETCH(QString, shown);
        QCOMPARE(Trataerros(raised, ErrorKind(kind)), shown);
    }

    void escapingErrorShowsExactlyOneBox()
    {
        ScriptedInteraction script;
        installErrorTranslation();
        bool after = false;
        QVERIFY(!guarded([&] {
            throw errors::requiredField("Nome");
            after = true;
        }));
        QVERIFY(!after);
        QCOMPARE(script.messages(), QStringList({"É obrigatório o preenchimento do campo Nome."}));
        QVERIFY(guarded([] {}));
        QCOMPARE(script.messages().size(), 1);
        setErrorHandler({});
    }

    void errorsInSignalsAndEventsNeverReachTheEventLoop()
    {
        ScriptedInteraction script;
        installErrorTranslation();
        QPushButton button;
        int reached = 0;
        connectGuarded(&button, &QPushButton::clicked, &button, [&](bool) {
            ++reached;
            throw AppError("'3a' is not a valid date");
        });
        button.click();
        QCOMPARE(reached, 1);
        // A slot may leave out the signal's arguments (a timer's timeout has a private one).
        QTimer timer;
        timer.setSingleShot(true);
        connectGuarded(&timer, &QTimer::timeout, &timer, [&] {
            ++reached;
            throw errors::invalidTime("25:00");
        });
        timer.start(0);
        QTRY_COMPARE(reached, 2);

        FailingWidget widget;
        QTest::keyClick(&widget, Qt::Key_A);
        QCOMPARE(
            script.messages(),
            QStringList({"Data inválida, proceda a correção.", "Hora inválida, proceda a correção.",
                         "O Registro está sendo Utilizado por Outro Usuário da Rede. Cancele a Operação e "
                         "Aguarde a Liberação do Mesmo!"}));
        setErrorHandler({});
    }

    void errorsBeforeTranslationGetAPlainBox()
    {
        ScriptedInteraction script;
        setErrorHandler({});
        guarded([] { throw AppError("A pasta de dados /x não existe."); });
        QCOMPARE(script.messages(), QStringList({"A pasta de dados /x não existe."}));
        QCOMPARE(script.shown().first().icon, Interaction::Icon::Error);
    }
};

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    TestErrorMessages test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_errormessages.moc"
