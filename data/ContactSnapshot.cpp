#include "data/ContactSnapshot.h"

#include "platform/dataset/Database.h"

#include <QSqlQuery>

namespace {

const QString kContacts = QStringLiteral("Contatos.db");

} // namespace

QList<ContactSnapshot::Contact> ContactSnapshot::read(Database& db, int clientCode)
{
    const TableDef& t = db.table(kContacts);
    const auto rows = db.select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = :code ORDER BY %5")
                                    .arg(db.quoted(QStringLiteral("CodTipo")),
                                         db.quoted(QStringLiteral("Contato")), db.quoted(t.name),
                                         db.quoted(QStringLiteral("CodCliente")), db.quoted(t.rowIdField())),
                                {{QStringLiteral(":code"), clientCode}}, kContacts);
    QList<Contact> out;
    while (rows->next())
        out.append({rows->value(0), rows->value(1)});
    return out;
}

ContactSnapshot ContactSnapshot::take(Database& db, int clientCode)
{
    ContactSnapshot s;
    s.m_code = clientCode;
    s.m_contacts = read(db, clientCode);
    return s;
}

void ContactSnapshot::restore(Database& db) const
{
    if (m_code == 0 || read(db, m_code) == m_contacts) return;
    const TableDef& t = db.table(kContacts);
    const FieldDef& type = *t.field(QStringLiteral("CodTipo"));
    const FieldDef& text = *t.field(QStringLiteral("Contato"));
    db.transaction([&] {
        db.run(QStringLiteral("DELETE FROM %1 WHERE %2 = :code")
                   .arg(db.quoted(t.name), db.quoted(QStringLiteral("CodCliente"))),
               {{QStringLiteral(":code"), m_code}}, kContacts);
        for (const Contact& c : m_contacts)
            db.run(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (:code, :type, :text)")
                       .arg(db.quoted(t.name), db.quoted(QStringLiteral("CodCliente")), db.quoted(type.name),
                            db.quoted(text.name)),
                   {{QStringLiteral(":code"), m_code},
                    {QStringLiteral(":type"), db.stored(type, c.type)},
                    {QStringLiteral(":text"), db.stored(text, c.text)}},
                   kContacts);
    });
}
