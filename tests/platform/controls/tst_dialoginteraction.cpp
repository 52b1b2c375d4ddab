// The real dialogs of the interaction service, driven while they are open.
#include "platform/controls/DialogInteraction.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Runs `drive` on the message box once it is open.
void whenBoxOpens(const std::function<void(QMessageBox&)>& drive)
{
    QTimer::singleShot(0, [drive] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        drive(*box);
    });
}

QStringList buttonTexts(const QMessageBox& box)
{
    QStringList texts;
    for (const QAbstractButton* b : box.buttons())
        texts << b->text();
    texts.sort();
    return texts;
}

} // namespace

class TestDialogInteraction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The text of every message can be selected and copied: an address, a path, an error.
    void messageTextIsSelectable()
    {
        DialogInteraction dialogs;
        QString shown;
        Qt::TextInteractionFlags flags;
        whenBoxOpens([&](QMessageBox& box) {
            shown = box.text();
            flags = box.textInteractionFlags();
            box.accept();
        });
        dialogs.message(QStringLiteral("Copie o endereço:\n\nhttps://exemplo.test/suporte"),
                        Interaction::Icon::Warning, Interaction::Buttons::Ok, {});
        QCOMPARE(shown, QStringLiteral("Copie o endereço:\n\nhttps://exemplo.test/suporte"));
        QVERIFY(flags.testFlag(Qt::TextSelectableByMouse));
    }

    // A box whose buttons say what they do: the first gives Ok, the second or Esc gives Cancel.
    void askWithOwnButtons_data()
    {
        QTest::addColumn<int>("press"); // 0: first button, 1: second, -1: Esc
        QTest::addColumn<int>("answer");
        QTest::newRow("first") << 0 << int(Interaction::Answer::Ok);
        QTest::newRow("second") << 1 << int(Interaction::Answer::Cancel);
        QTest::newRow("escape") << -1 << int(Interaction::Answer::Cancel);
    }
    void askWithOwnButtons()
    {
        QFETCH(int, press);
        QFETCH(int, answer);
        DialogInteraction dialogs;
        QStringList buttons;
        whenBoxOpens([&](QMessageBox& box) {
            buttons = buttonTexts(box);
            QCOMPARE(box.defaultButton()->text(), QStringLiteral("Salvar PDF"));
            if (press < 0) {
                QTest::keyClick(&box, Qt::Key_Escape);
                return;
            }
            for (QAbstractButton* b : box.buttons())
                if (b->text() == (press == 0 ? QStringLiteral("Salvar PDF") : QStringLiteral("Cancelar")))
                    b->click();
        });
        const Interaction::Answer got =
            dialogs.ask(QStringLiteral("Nenhuma impressora instalada"), Interaction::Icon::Warning,
                        QStringLiteral("Salvar PDF"), QStringLiteral("Cancelar"), {});
        QCOMPARE(buttons, (QStringList{QStringLiteral("Cancelar"), QStringLiteral("Salvar PDF")}));
        QCOMPARE(int(got), answer);
    }
};

QTEST_MAIN(TestDialogInteraction)
#include "tst_dialoginteraction.moc"
