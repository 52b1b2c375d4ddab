#pragma once

#include <QHash>
#include <QPointF>
#include <QString>
#include <QStringList>

// Where the guided placement of a view's points stands in their order. Placing or skipping the point
// asked for moves on to the next one not placed yet; going back returns to the point before it,
// placed or not; once stopped it asks for nothing until started again.
class PointGuide
{
public:
    using Placed = QHash<QString, QPointF>;

    explicit PointGuide(QStringList order = {}) : m_order(std::move(order)) {}

    const QStringList& order() const { return m_order; }
    // Asks for the first point of the order not placed yet (past the last one when all are).
    void start(const Placed& placed);
    void stop() { m_stopped = true; }
    bool stopped() const { return m_stopped; }
    // Started and past the last point.
    bool atEnd() const { return !m_stopped && m_at >= m_order.size(); }
    // The point asked for; empty when stopped or past the last point.
    QString current() const;
    // The current point was placed or skipped: on to the next one after it not placed yet.
    void next(const Placed& placed);
    // Back to the point before the current one, which it returns; empty at the first point or stopped.
    QString back();
    bool canGoBack() const { return !m_stopped && m_at > 0; }
    // Asks for `id` from now on, when it is a point of the order and the guide is started.
    void goTo(const QString& id);

private:
    QStringList m_order;
    qsizetype m_at = 0;
    bool m_stopped = true;
};

// The status line's request: "Clique no Acrômio direito", "Clique na EIAS esquerda".
QString clickPrompt(const QString& pointName);
