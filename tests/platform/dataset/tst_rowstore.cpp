// Loaded rows: shared text blocks that outlive their result, and text columns that keep only text.
#include "platform/dataset/RowStore.h"
#include "platform/dataset/TextArena.h"

#include <QDate>
#include <QTest>

class TestRowStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arenaDecodesAsQt_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("ascii") << QByteArray("MARIA SILVA 12");
        QTest::newRow("accents") << QByteArray("JOÃO ARAÚJO Ç");
        QTest::newRow("ascii then accent") << QByteArray("SIMONE ALVES 1234567890 CÉLIA");
        QTest::newRow("outside the basic plane") << QByteArray("A \xF0\x9F\x98\x80 B");
        QTest::newRow("leading byte order mark") << QByteArray("\xEF\xBB\xBFTEXTO");
        QTest::newRow("byte order mark further on") << QByteArray("AB\xEF\xBB\xBF"
                                                                  "CD");
        QTest::newRow("byte order mark after an accent") << QByteArray("\xC3\x89\xEF\xBB\xBF"
                                                                       "CD");
        QTest::newRow("invalid bytes") << QByteArray("AB\xC3\x28\xFF"
                                                     "CD");
        QTest::newRow("truncated sequence at the end") << QByteArray("ABC\xE2\x82");
        QTest::newRow("lead byte at the end") << QByteArray("AB\xC3");
        QTest::newRow("overlong") << QByteArray("A\xC0\x80\xC1\xBF"
                                                "B");
        QTest::newRow("continuation alone") << QByteArray("\x80"
                                                          "A\xBF");
        QTest::newRow("accents around a four-byte character")
            << QByteArray("\xC3\x87\xF0\x9F\x98\x80\xC3\x89");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("longer than a block") << QByteArray(40000, 'x');
    }
    void arenaDecodesAsQt()
    {
        QFETCH(QByteArray, utf8);
        TextArena arena;
        const QString got = arena.fromUtf8(utf8.constData(), utf8.size());
        const QString expected = QString::fromUtf8(utf8);
        QCOMPARE(got, expected);
        QCOMPARE(got.isNull(), expected.isNull());
        // utf16() is promised to end in a zero.
        QCOMPARE(got.utf16()[got.size()], char16_t(0));
    }

    void arenaMatchesQtOnEveryTwoBytePair()
    {
        // The arena decodes two-byte characters itself; every lead byte with every next byte, between
        // ASCII and before the end, must give what Qt gives.
        TextArena arena;
        for (int lead = 0x80; lead <= 0xFF; ++lead)
            for (int next = 0; next <= 0xFF; ++next)
                for (const int length : {4, 3}) {
                    const char bytes[] = {'a', char(lead), char(next), 'z'};
                    const QByteArray text(bytes, length);
                    const QString got = arena.fromUtf8(text.constData(), text.size());
                    if (got != QString::fromUtf8(text))
                        QFAIL(qPrintable(QStringLiteral("%1 %2").arg(lead, 0, 16).arg(next, 0, 16)));
                }
    }

    void arenaStringsOutliveTheArenaAndStayApart()
    {
        QStringList kept;
        {
            TextArena arena;
            // Enough texts to fill several blocks.
            for (int i = 0; i < 5000; ++i) {
                const QByteArray text = "NOME " + QByteArray::number(i);
                kept << arena.fromUtf8(text.constData(), text.size());
            }
        }
        for (int i = 0; i < kept.size(); ++i)
            QCOMPARE(kept[i], QStringLiteral("NOME %1").arg(i));

        // Changing one string, shared block or sole owner, leaves its neighbours as they were.
        QString first = kept[0];
        kept[0].append(QStringLiteral(" ALTERADO"));
        QCOMPARE(kept[0], QStringLiteral("NOME 0 ALTERADO"));
        QCOMPARE(first, QStringLiteral("NOME 0"));
        QCOMPARE(kept[1], QStringLiteral("NOME 1"));
        kept[1][0] = u'M';
        QCOMPARE(kept[1], QStringLiteral("MOME 1"));
        QCOMPARE(kept[2], QStringLiteral("NOME 2"));

        QString alone;
        {
            TextArena arena;
            alone = arena.fromUtf8("A", 1);
        }
        // The only holder of its block may grow in place; nothing else is there to be overwritten.
        alone += QStringLiteral("BCDEFGHIJ");
        QCOMPARE(alone, QStringLiteral("ABCDEFGHIJ"));
    }

    void textColumnsKeepTextOrNothing()
    {
        RowStore rows;
        rows.reset({true, false, true});
        const int row = rows.append(7);
        rows.setCell(row, 0, QStringLiteral("ANA"));
        rows.setCell(row, 1, QDate(2026, 12, 15));
        rows.setCell(row, 2, 42);
        QCOMPARE(rows.cell(row, 0), QVariant(QStringLiteral("ANA")));
        QCOMPARE(rows.cell(row, 1), QVariant(QDate(2026, 12, 15)));
        // A number given to a text column is kept as its text.
        QCOMPARE(rows.cell(row, 2), QVariant(QStringLiteral("42")));

        // Empty text is nothing, in either way of writing it.
        rows.setCell(row, 0, QString(""));
        QVERIFY(rows.cell(row, 0).isNull());
        QVERIFY(!rows.cell(row, 0).isValid());
        rows.setText(row, 2, QString(""));
        QVERIFY(!rows.cell(row, 2).isValid());
        rows.setCell(row, 1, QVariant());
        QVERIFY(!rows.cell(row, 1).isValid());
        QCOMPARE(rows.rowId(row), 7);
    }

    void rowsGrowAndEraseWithoutMixingCells()
    {
        RowStore rows;
        rows.reset({true, false});
        for (int i = 0; i < 200; ++i) {
            const int row = rows.append(i + 1);
            QVERIFY(!rows.cell(row, 0).isValid());
            QVERIFY(!rows.cell(row, 1).isValid());
            rows.setText(row, 0, QStringLiteral("N%1").arg(i));
            rows.setCell(row, 1, i);
        }
        rows.erase(0);
        rows.erase(100);
        QCOMPARE(rows.size(), 198);
        QCOMPARE(rows.rowId(0), 2);
        QCOMPARE(rows.cell(0, 0), QVariant(QStringLiteral("N1")));
        QCOMPARE(rows.cell(100, 1), QVariant(102));
        // A row appended after erasing starts empty, not with the cells that moved down.
        const int last = rows.append(999);
        QCOMPARE(last, 198);
        QVERIFY(!rows.cell(last, 0).isValid());
        QVERIFY(!rows.cell(last, 1).isValid());
        QCOMPARE(rows.cell(last - 1, 0), QVariant(QStringLiteral("N199")));

        const QList<QVariant> before = rows.values(5);
        rows.setValues(5, {QStringLiteral("OUTRO"), 1});
        QCOMPARE(rows.cell(5, 0), QVariant(QStringLiteral("OUTRO")));
        rows.setValues(5, before);
        QCOMPARE(rows.values(5), before);

        rows.reset({false});
        QCOMPARE(rows.size(), 0);
        QVERIFY(!rows.cell(rows.append(1), 0).isValid());
    }
};

QTEST_GUILESS_MAIN(TestRowStore)
#include "tst_rowstore.moc"
