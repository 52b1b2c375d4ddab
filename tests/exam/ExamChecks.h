#pragma once

#include "data/Tables.h"
#include "platform/dataset/Database.h"
#include "platform/dataset/Query.h"
#include "platform/dataset/Table.h"
#include "tests/data/StoreFixture.h"

#include <QHash>
#include <QMap>
#include <QStringList>

// A client row written straight into the store; returns its code.
inline int addClient(Database& db, const QString& name, const QString& birth = {}, const QVariant& age = {})
{
    static int next = 500;
    Table t(db, QStringLiteral("Clientes.db"));
    t.open();
    t.append();
    t.fieldByName(QStringLiteral("Codigo")).setValue(++next);
    t.fieldByName(QStringLiteral("Nome")).setValue(name);
    if (!birth.isEmpty()) t.fieldByName(QStringLiteral("Empresa")).setValue(birth);
    if (age.isValid()) t.fieldByName(QStringLiteral("Idade")).setValue(age);
    t.post();
    return next;
}

// The exams of the store and what each is missing or has twice: an empty text when every exam has
// exactly its six photograph records, one per view, and its one values record, and no photograph or
// values record belongs to an exam that does not exist.
inline QString wholeExamsProblem(Database& db, int* exams = nullptr)
{
    QMap<int, QStringList> views;
    QHash<int, int> values;
    auto rows = db.select(QStringLiteral("SELECT Controle FROM \"ControleAvaliacao.db\""));
    while (rows->next())
        views[rows->value(0).toInt()];
    if (exams) *exams = views.size();
    QStringList problems;
    rows = db.select(QStringLiteral("SELECT Controle, Name FROM \"IMAGES.DB\" ORDER BY Controle"));
    while (rows->next()) {
        const int exam = rows->value(0).toInt();
        if (!views.contains(exam)) problems << QStringLiteral("photograph of no exam (%1)").arg(exam);
        views[exam] << rows->value(1).toString();
    }
    rows = db.select(QStringLiteral("SELECT Controle FROM \"FaceVentral.db\""));
    while (rows->next())
        ++values[rows->value(0).toInt()];
    for (auto it = views.cbegin(); it != views.cend(); ++it) {
        QStringList sorted = it.value(), expected = viewNames();
        sorted.sort();
        expected.sort();
        if (sorted != expected)
            problems
                << QStringLiteral("exam %1 has photographs [%2]").arg(it.key()).arg(it.value().join(u','));
        if (values.value(it.key()) != 1)
            problems
                << QStringLiteral("exam %1 has %2 values records").arg(it.key()).arg(values.value(it.key()));
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!views.contains(it.key())) problems << QStringLiteral("values of no exam (%1)").arg(it.key());
    return problems.join(QStringLiteral("; "));
}
