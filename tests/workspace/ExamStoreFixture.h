#pragma once

#include "exam/ExamSession.h"
#include "platform/dataset/Query.h"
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

// A new exam of a client on a date, made as the workspace makes it, with these values saved in its
// values record; returns the exam's number.
inline int addExam(Database& db, int client, const QDate& date, const QVariantMap& values)
{
    const int exam = exam::ExamSession(db).createExam(client, date).number;
    if (values.isEmpty()) return exam;
    Query record(db);
    record.setSql({QStringLiteral("Select * From FaceVentral where Controle = :exam")});
    record.setParam(QStringLiteral("exam"), QString::number(exam));
    record.open();
    record.edit();
    for (auto it = values.begin(); it != values.end(); ++it)
        record.fieldByName(it.key()).setValue(it.value());
    record.post();
    return exam;
}
