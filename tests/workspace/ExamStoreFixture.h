#pragma once

#include "platform/dataset/Table.h"

#include <QDate>
#include <QVariantMap>

// Rows written straight into a store, for the tests of what is read from it.
inline void insertRow(Database& db, const QString& table, const QVariantMap& values)
{
    Table t(db, table);
    t.open();
    t.append();
    for (auto it = values.begin(); it != values.end(); ++it)
        t.fieldByName(it.key()).setValue(it.value());
    t.post();
}

// A new exam of a client on a date, with its values record; returns the exam's number.
inline int addExam(Database& db, int client, const QDate& date, const QVariantMap& values)
{
    insertRow(db, QStringLiteral("ControleAvaliacao.db"),
              {{QStringLiteral("CodCliente"), client},
               {QStringLiteral("CodAvaliacao"), 1},
               {QStringLiteral("Data"), date}});
    Table exams(db, QStringLiteral("ControleAvaliacao.db"));
    exams.open();
    exams.last();
    const int exam = exams.fieldByName(QStringLiteral("Controle")).asInteger();
    QVariantMap row = values;
    row[QStringLiteral("CodCliente")] = client;
    row[QStringLiteral("Controle")] = exam;
    insertRow(db, QStringLiteral("FaceVentral.db"), row);
    return exam;
}
