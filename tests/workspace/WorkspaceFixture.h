#pragma once

#include "exam/ExamSession.h"
#include "platform/controls/DBGrid.h"
#include "registers/ConsPacientes.h"
#include "registers/Pick.h"
#include "tests/registers/RegisterFixture.h"
#include "workspace/FrmAvaliadorArticular.h"

#include <memory>

// The client picker of the next showing: picks the row showing `name`, or closes without a pick.
inline void scriptClientPick(ScriptedInteraction& script, const QString& name)
{
    script.onModal([name](QDialog& d) {
        auto& picker = dynamic_cast<TFrmConsPacientes&>(d);
        picker.show();
        QCoreApplication::processEvents();
        if (name.isEmpty() || !doubleClickRow(picker.DBGrid1, name)) picker.reject();
        picker.hide();
        return picker.result();
    });
}

// Clicks the row of a grid, as the user does.
inline void clickRow(QAbstractItemView* grid, int row)
{
    QCoreApplication::processEvents();
    const QModelIndex idx = grid->model()->index(row, 0);
    grid->scrollTo(idx);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(idx).center());
}

// The photo blobs of an exam's photograph records, by view name.
inline QHash<QString, QByteArray> storedPhotos(Database& db, int exam)
{
    Query q(db);
    q.setSql({QStringLiteral("Select * From Images where Controle = :c")});
    q.setParam(QStringLiteral("c"), QString::number(exam));
    q.open();
    QHash<QString, QByteArray> out;
    for (int row = 0; row < q.recordCount(); ++row) {
        q.setRecNo(row);
        out.insert(q.fieldByName(QStringLiteral("Name")).asString(),
                   q.fieldByName(QStringLiteral("Photo")).asBytes());
    }
    return out;
}

// What the workspace tests share: a store on an engine, the scripted user, and the workspace window
// opened on a client as the user opens it. A test class derives from it and fills the store between
// newStore() and showWorkspace().
class WorkspaceTest : public QObject
{
protected:
    std::unique_ptr<TestStore> m_store;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<ScriptedInteraction> m_script;
    std::unique_ptr<TAvaliadorArticular> m_window;

    void newStore(const QString& engine)
    {
        m_window.reset();
        m_store = std::make_unique<TestStore>(engine);
        m_db = m_store->open();
        m_script = std::make_unique<ScriptedInteraction>();
    }
    // A new workspace window, the client `pick` chosen in its picker; what was shown on the way is
    // forgotten.
    TAvaliadorArticular& showWorkspace(const QString& pick)
    {
        if (m_window) m_window->close();
        m_window = std::make_unique<TAvaliadorArticular>(*m_db);
        scriptClientPick(*m_script, pick);
        m_window->show();
        QCoreApplication::processEvents();
        m_script->clear();
        return *m_window;
    }
    int exam() const { return m_window->currentExam().toInt(); }
};
