#include "editor/PointGuide.h"

void PointGuide::start(const Placed& placed)
{
    m_stopped = false;
    m_at = 0;
    while (m_at < m_order.size() && placed.contains(m_order[m_at]))
        ++m_at;
}

QString PointGuide::current() const
{
    return m_stopped || m_at >= m_order.size() ? QString() : m_order[m_at];
}

void PointGuide::next(const Placed& placed)
{
    if (m_stopped || m_at >= m_order.size()) return;
    ++m_at;
    while (m_at < m_order.size() && placed.contains(m_order[m_at]))
        ++m_at;
}

QString PointGuide::back()
{
    if (m_stopped || m_at == 0) return {};
    m_at = std::min(m_at, m_order.size()) - 1;
    return m_order[m_at];
}

void PointGuide::goTo(const QString& id)
{
    const qsizetype at = m_order.indexOf(id);
    if (!m_stopped && at >= 0) m_at = at;
}

QString clickPrompt(const QString& pointName)
{
    // The article follows the name's first word: "a" endings, "-dade" and the spines' acronyms
    // (EIAS, EIPS) are feminine; the other names of the protocols are masculine.
    const QString head = pointName.section(QLatin1Char(' '), 0, 0);
    const bool acronym = head.size() > 1 && head == head.toUpper() && head.endsWith(QLatin1Char('S'));
    const bool feminine = head.endsWith(QLatin1Char('a')) || head.endsWith(QLatin1String("dade")) || acronym;
    return (feminine ? QStringLiteral("Clique na ") : QStringLiteral("Clique no ")) + pointName;
}
