#pragma once

#include "app/ErrorMessages.h"
#include "core/AppError.h"
#include "platform/controls/ScriptedInteraction.h"
#include "platform/dataset/Query.h"
#include "platform/dataset/Table.h"
#include "tests/data/StoreFixture.h"

#include <QAbstractItemView>
#include <QtTest>

// Types text key by key; unlike QTest::keyClicks it takes any character.
inline void typeText(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Clients written straight into the store, as another workstation would.
inline int storeClient(Database& db, const QString& name, const QString& birth = {}, const QVariant& age = {})
{
    static int next = 1000;
    Table t(db, QStringLiteral("Clientes.db"));
    t.open();
    t.append();
    const int code = ++next;
    t.fieldByName(QStringLiteral("Codigo")).setValue(code);
    t.fieldByName(QStringLiteral("Nome")).setValue(name);
    if (!birth.isEmpty()) t.fieldByName(QStringLiteral("Empresa")).setValue(birth);
    if (age.isValid()) t.fieldByName(QStringLiteral("Idade")).setValue(age);
    t.post();
    return code;
}

// One stored row as field -> text, or an empty map when the code is not there.
inline QVariantMap storedRow(Database& db, const QString& table, const QString& keyField, const QVariant& key)
{
    Table t(db, table);
    t.open();
    QVariantMap out;
    if (!t.locate(keyField, key)) return out;
    for (const auto& f : t.fields())
        out[f->name()] = f->asString();
    return out;
}

inline int rowCount(Database& db, const QString& table)
{
    Table t(db, table);
    t.open();
    return t.recordCount();
}

// Double-clicks the grid row showing `name` in its first column; false when no row shows it.
inline bool doubleClickRow(QAbstractItemView* grid, const QString& name)
{
    QAbstractItemModel* m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        const QModelIndex idx = m->index(r, 0);
        if (m->data(idx).toString() != name) continue;
        QCoreApplication::processEvents(); // lays the grid out
        grid->scrollTo(idx);
        grid->setCurrentIndex(idx);
        // A click first: the view only takes a double-click on the item that was pressed.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(idx).center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(idx).center());
        return true;
    }
    return false;
}

inline QStringList gridColumn(QAbstractItemView* grid, int column = 0)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, column).data().toString();
    return out;
}
