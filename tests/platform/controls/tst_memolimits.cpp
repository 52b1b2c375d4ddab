// The limits of a memo: lines, characters per line and characters in all.
#include "platform/controls/MemoLimits.h"

#include <QtTest>

class TestMemoLimits : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void limits_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<int>("maxColumns");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expectedCursor");

        const QString words56 = QStringLiteral("uma frase de teste que ocupa quase a linha inteira aqui.");
        QCOMPARE(words56.size(), 56);
        const QString x57(57, QLatin1Char('x'));

        QTest::newRow("within the limits") << "abc"
                                           << "abcd" << 4 << 4 << 57 << 500 << "abcd" << 4;
        QTest::newRow("fifth line pasted") << "a\nb\nc\nd"
                                           << "a\nb\nc\nd\ne" << 9 << 4 << 57 << 500 << "a\nb\nc\nd" << 7;
        QTest::newRow("six lines pasted in the middle")
            << "a\nd"
            << "a\n1\n2\n3\n4\nd" << 10 << 4 << 57 << 500 << "a\n1\n2\n3" << 7;
        // Typing the 58th character: the last word moves to a new line, the caret with it.
        QTest::newRow("over-long line breaks at its last blank")
            << words56 << words56 + "xy" << 58 << 4 << 57 << 500
            << "uma frase de teste que ocupa quase a linha inteira\naqui.xy" << 58;
        QTest::newRow("caret before the break stays")
            << words56 + "."
            << "Xuma frase de teste que ocupa quase a linha inteira aqui.." << 1 << 4 << 57 << 500
            << "Xuma frase de teste que ocupa quase a linha inteira\naqui.." << 1;
        QTest::newRow("no blank: broken at the limit")
            << x57 << x57 + "y" << 58 << 4 << 57 << 500 << x57 + "\ny" << 59;
        QTest::newRow("a blank right after the limit becomes the break")
            << x57 << x57 + " " << 58 << 4 << 57 << 500 << x57 + "\n"
            << 58;
        // The break would need a fifth line: the character is refused, nothing typed before is lost.
        QTest::newRow("full fourth line refuses") << "a\nb\nc\n" + x57 << "a\nb\nc\n" + x57 + "y" << 64 << 4
                                                  << 57 << 500 << "a\nb\nc\n" + x57 << 63;
        QTest::newRow("paste that cannot fit is refused")
            << "a\nb"
            << "a\nb" + QString(200, QLatin1Char('z')) << 203 << 4 << 57 << 500 << "a\nb" << 3;
        QTest::newRow("length limit refuses") << "0123456789"
                                              << "01234567890" << 11 << 0 << 0 << 10 << "0123456789" << 10;
        QTest::newRow("deleting from a text over the length limit")
            << "0123456789AB"
            << "0123456789A" << 11 << 0 << 0 << 10 << "0123456789A" << 11;
        QTest::newRow("no limits") << "" << QString(600, QLatin1Char('w')) + "\n\n\n\n\n"
                                   << 605 << 0 << 0 << 0 << QString(600, QLatin1Char('w')) + "\n\n\n\n\n"
                                   << 605;
    }
    void limits()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, cursor);
        QFETCH(int, maxLines);
        QFETCH(int, maxColumns);
        QFETCH(int, maxLength);
        QFETCH(QString, text);
        QFETCH(int, expectedCursor);
        const MemoText held = limitMemoText(before, {after, cursor}, {maxLines, maxColumns, maxLength});
        QCOMPARE(held.text, text);
        QCOMPARE(held.cursor, expectedCursor);
    }
};

QTEST_APPLESS_MAIN(TestMemoLimits)
#include "tst_memolimits.moc"
