#include "rules/Rules.h"
#include <QtTest>
class TestRules : public QObject { Q_OBJECT private Q_SLOTS: void dummy() {} };
QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
