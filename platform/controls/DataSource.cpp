#include "platform/controls/DataSource.h"

#include "platform/dataset/DataSet.h"

DataSource::DataSource(DataSet* dataSet, QObject* parent) : QObject(parent)
{
    setDataSet(dataSet);
}

void DataSource::setDataSet(DataSet* dataSet)
{
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        m_connections << connect(dataSet, &DataSet::stateChanged, this, &DataSource::dataChanged)
                      << connect(dataSet, &DataSet::currentChanged, this, &DataSource::dataChanged)
                      << connect(dataSet, &DataSet::fieldChanged, this, [this](const QString& name) {
                             if (m_enabled) Q_EMIT fieldChanged(name);
                         });
    }
    Q_EMIT dataChanged();
}

void DataSource::setEnabled(bool enabled)
{
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    Q_EMIT dataChanged();
}

bool DataSource::isActive() const
{
    return m_enabled && m_dataSet && m_dataSet->isActive();
}

bool DataSource::canModify() const
{
    return isActive() && m_dataSet->isEditing();
}

void DataSource::bindControl(QObject* control, const QString& fieldName, std::function<void()> refresh,
                             std::function<void()> commit)
{
    connect(this, &DataSource::dataChanged, control, refresh);
    connect(this, &DataSource::fieldChanged, control, [fieldName, refresh](const QString& name) {
        if (name.compare(fieldName, Qt::CaseInsensitive) == 0) refresh();
    });
    addCommitter(control, std::move(commit));
}

void DataSource::addCommitter(QObject* control, std::function<void()> commit)
{
    m_committers.push_back({control, std::move(commit)});
}

void DataSource::updateRecord()
{
    std::erase_if(m_committers, [](const Committer& c) { return c.control.isNull(); });
    // A committer may raise; the rest stay uncommitted, as the user has to correct the first one.
    const auto committers = m_committers;
    for (const Committer& c : committers)
        if (c.control) c.commit();
}
