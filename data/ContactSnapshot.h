#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class Database;

// A client's contacts as they were when an operation on the client started. The contact grid saves
// its rows as the user moves between them; cancelling the operation puts them back from here.
class ContactSnapshot
{
public:
    ContactSnapshot() = default;
    static ContactSnapshot take(Database& db, int clientCode);

    int clientCode() const { return m_code; }
    // Makes the client's contacts what they were: rows added since go, changed and deleted ones come
    // back. Nothing is written when they are unchanged.
    void restore(Database& db) const;

private:
    struct Contact
    {
        QVariant type;
        QVariant text;
        bool operator==(const Contact&) const = default;
    };
    static QList<Contact> read(Database& db, int clientCode);

    int m_code = 0;
    QList<Contact> m_contacts;
};
