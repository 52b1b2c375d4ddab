#pragma once

#include "platform/dataset/DataSet.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

// The link between a data set and the controls that show it. A disabled source makes its controls
// show nothing even while the data set is open and positioned; record windows flip it when an
// operation starts and ends.
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(DataSet* dataSet = nullptr, QObject* parent = nullptr);

    DataSet* dataSet() const { return m_dataSet; }
    void setDataSet(DataSet* dataSet);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Enabled and the data set open: the controls show the current record.
    bool isActive() const;
    // Active and the current record in insert or edit state: the controls accept typing.
    bool canModify() const;

    // A control registers how to write what was typed into its field; updateRecord() runs them all
    // (before a post), raising the first error.
    void addCommitter(QObject* control, std::function<void()> commit);
    // Binds a control to one field: it reloads when the record or that field changes, and writes
    // what was typed before a post. The connections end with the control.
    void bindControl(QObject* control, const QString& fieldName, std::function<void()> refresh,
                     std::function<void()> commit);
    void updateRecord();

Q_SIGNALS:
    // Enabled flag, data set state or current record changed: controls reload.
    void dataChanged();
    void fieldChanged(const QString& name);

private:
    QPointer<DataSet> m_dataSet;
    bool m_enabled = true;
    struct Committer
    {
        QPointer<QObject> control;
        std::function<void()> commit;
    };
    std::vector<Committer> m_committers;
    QList<QMetaObject::Connection> m_connections;
};
