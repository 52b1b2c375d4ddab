#pragma once

#include <QString>

class Database;

// What goes with a client when it is deleted, counted for the question asked before.
struct ClientHoldings
{
    int clients = 0;
    int exams = 0;
    int photographs = 0; // photograph records that hold a photograph
    int contacts = 0;
};

ClientHoldings clientHoldings(Database& db, int clientCode);
// Every client and everything kept under a client code.
ClientHoldings allClientsHoldings(Database& db);

// "2 exames, 12 fotografias e 1 contato": the counts that are not zero, singular or plural; the
// clients are named only when `withClients`.
QString holdingsText(const ClientHoldings& holdings, bool withClients);
// "Excluir MARIA JOSÉ DA SILVA e 2 exames, 12 fotografias e 1 contato?"
QString clientDeletionQuestion(const QString& name, const ClientHoldings& holdings);

// Deletes the client and every row kept under its code (contacts, exams, photographs, values) in one
// transaction: all of it or, on any failure, nothing. A row of it held by another workstation
// refuses the deletion with the record-locked error. A client row already gone is no error: the rows
// left under its code go all the same.
void deleteClient(Database& db, int clientCode);
// Deletes every client and every row kept under a client code, also rows left by a client deleted
// earlier, in one transaction. The client-code counter is kept, so codes are never handed out again.
void deleteAllClients(Database& db);
