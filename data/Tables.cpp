/*
 * Declares the schema the program's database is opened with: build() lists the tables with their
 * files, columns and indexes, and aprumetaTables() hands out that one list. The helpers str(),
 * of() and floats() shorten the column entries, and the order they are written in is the order of
 * the columns. clientOwnedTables() and viewNames() are fixed lists beside the schema; the first
 * repeats file and column names from build(), so the two have to change together. The three public
 * lists are made at their first use and stay the same afterwards.
 */
#include "data/Tables.h"

namespace {

// `size` is the declared width of the text column. Columns are optional unless `required` is
// passed; among the text columns here that is done for the client's Nome alone.
FieldDef str(const char* name, int size, bool required = false)
{
    return {QLatin1String(name), FieldType::String, size, required};
}
// Gives size 0 and an optional column, so it suits types without a width. A required column of
// such a type has to be written out as a full FieldDef, as the Codigo of Clientes is.
FieldDef of(const char* name, FieldType type)
{
    return {QLatin1String(name), type, 0, false};
}

// Keeps the order of the names, so a call adds a run of Float columns in the order written.
QList<FieldDef> floats(std::initializer_list<const char*> names)
{
    QList<FieldDef> out;
    for (const char* n : names)
        out << of(n, FieldType::Float);
    return out;
}

// Called once, by aprumetaTables(). The order of the appends matters, because it is the order in
// which the tables are opened.
QList<TableDef> build()
{
    using T = FieldType;
    QList<TableDef> t;

    t << TableDef{QStringLiteral("Clientes.db"),
                  QStringLiteral("Clientes"),
                  {{QStringLiteral("Codigo"), T::Integer, 0, true},
                   str("Nome", 40, true),
                   str("Sexo", 10),
                   of("Idade", T::Float),
                   str("Endereco", 50),
                   str("Bairro", 30),
                   str("Cidade", 30),
                   str("UF", 2),
                   str("CEP", 9),
                   str("CPF", 14),
                   of("CodAvaliador", T::Integer),
                   of("Pontos", T::Integer),
                   str("DtNascimento", 4),
                   str("Pratica_Fisica", 15),
                   str("Empresa", 40)},
                  QStringLiteral("Codigo"),
                  // Covers the name search, which reads names in order and their codes.
                  {QStringLiteral("Nome,Codigo")},
                  {QStringLiteral("Nome")}};

    // CodCliente holds the code of the client a contact belongs to. It is indexed because rows are
    // looked up by client, and clientOwnedTables() names the same column for deleting.
    t << TableDef{QStringLiteral("Contatos.db"),
                  QStringLiteral("Contatos"),
                  {of("CodCliente", T::Integer), of("CodTipo", T::Integer), str("Contato", 50)},
                  {},
                  {QStringLiteral("CodCliente")},
                  {}};

    t << TableDef{QStringLiteral("Tipos.db"),
                  QStringLiteral("Tipos"),
                  {of("Codigo", T::AutoInc), str("Tipo", 30)},
                  {},
                  {},
                  {}};

    t << TableDef{
        QStringLiteral("Controle.DB"), QStringLiteral("Controle"), {of("Cliente", T::Integer)}, {}, {}, {}};

    t << TableDef{QStringLiteral("Avaliador.db"),
                  QStringLiteral("Avaliador"),
                  {of("Codigo", T::AutoInc), str("Avaliador", 30), str("Endereco", 40), str("Bairro", 30),
                   str("Cidade", 30), str("UF", 2), str("CEP", 9), str("Telefone1", 12), str("Telefone2", 12),
                   of("Data", T::Date), str("CPF", 14), str("RG", 10), of("Comisao", T::SmallInt)},
                  {},
                  {},
                  {}};

    t << TableDef{QStringLiteral("TiposAvaliacao.db"),
                  QStringLiteral("TiposAvaliacao"),
                  {of("Codigo", T::AutoInc), str("Tipo", 30)},
                  {},
                  {},
                  {}};

    t << TableDef{QStringLiteral("Admin.db"),
                  QStringLiteral("Admin"),
                  {of("codigo", T::Float), str("Avaliador", 255)},
                  {},
                  {},
                  {}};

    t << TableDef{QStringLiteral("ControleAvaliacao.db"),
                  QStringLiteral("ControleAvaliacao"),
                  {of("Controle", T::AutoInc), of("CodCliente", T::Integer), of("CodAvaliacao", T::Integer),
                   of("Data", T::Date)},
                  {},
                  {QStringLiteral("CodCliente")},
                  {}};

    // Codigo holds the client's code in this table, not a number of the photograph:
    // clientOwnedTables() relies on that. Controle is the indexed column.
    t << TableDef{QStringLiteral("IMAGES.DB"),
                  QStringLiteral("IMAGES"),
                  {str("Name", 30), of("Codigo", T::Integer), str("Nome", 40), of("Controle", T::Integer),
                   of("Data", T::Date), str("NumeroAvaliacao", 20), str("Zoom", 10), str("Escala", 30),
                   str("Precisao", 10), str("CodigoAvaliacao", 10), str("Avaliacao", 30),
                   of("Photo", T::Blob),
                   // The points and references marked on the photograph: kept beside the blob, so a
                   // photo and its objects stay byte for byte what they were.
                   of(kPointsColumn, T::Memo)},
                  {},
                  {QStringLiteral("Controle")},
                  {}};

    // The column list is put together in steps, one group of views at a time, and comes to 62
    // columns: 4 here, 6 photographs, 40 Float measurements and 12 Memo texts.
    QList<FieldDef> values{of("CodCliente", T::Integer), of("Controle", T::Integer), str("Avaliador", 255),
                           of("NumeroAvaliacao", T::Integer)};
    // One Blob for each of the six views, in the same order as viewNames().
    for (const char* foto : {"FotoPerfilDireito", "FotoPerfilEsquerdo", "FotoVentral", "FotoPosterior",
                             "FotoFlexaoVentral", "FotoFlexaoPerfil"})
        values << of(foto, T::Blob);
    values << floats({"ApicePosteriorPrumo", "PavilhaoAuditivo", "AcromioPerfil", "LordoseLombar",
                      "CristaIliacaPerfil", "AVL_PavilhaoAuditivo", "AVL_AcromioPerfil", "AVL_LordoseLombar",
                      "AVL_CristaIliacaPerfil"});
    values << of("ResultadoPerfil", T::Memo) << of("Observ_Perfil", T::Memo);
    // The left profile repeats the nine measurements of the right one with the suffix _E. A
    // measurement added to one side needs its twin on the other for the pairs to stay complete.
    values << floats({"ApicePosteriorPrumo_E", "PavilhaoAuditivo_E", "AcromioPerfil_E", "LordoseLombar_E",
                      "CristaIliacaPerfil_E", "AVL_PavilhaoAuditivo_E", "AVL_AcromioPerfil_E",
                      "AVL_LordoseLombar_E", "AVL_CristaIliacaPerfil_E"});
    values << of("ResultadoPerfil_E", T::Memo) << of("Observ_Perfil_E", T::Memo);
    values << floats({"AcromioDireito", "AcromioEsquerdo", "CristaIliacaDireita", "CristaIliacaEsquerda",
                      "Glabela", "CinturaEscapular", "CinturaEscapular_E", "DiferencaAcromio",
                      "DiferencaCristaIliaca", "DifCinturaEscapular"});
    values << of("ResultadoVentral", T::Memo) << of("Observ_Ventral", T::Memo);
    values << floats({"Escapula", "Escapula_E", "AnguloTale", "AnguloTale_E", "Diferenca_Escapula",
                      "Diferenca_AnguloTale"});
    values << of("ResultadoPosterior", T::Memo) << of("Observ_Posterior", T::Memo);
    values << floats({"EspinhaIliacaPosterior", "EspinhaIliacaPosterior_E", "Diferenca_EspinhaIliaca"});
    values << of("ResultadoFlexaoVentral", T::Memo) << of("Observ_Flex_Ventral", T::Memo);
    values << floats({"EspinhaIliaca", "ApiceTorax", "Diferenca_Espinha_Torax"});
    values << of("ResultadoFlexaoPerfil", T::Memo) << of("Observ_Flex_Perfil", T::Memo);
    t << TableDef{QStringLiteral("FaceVentral.db"),
                  QStringLiteral("FaceVentral"),
                  values,
                  {},
                  {QStringLiteral("Controle")},
                  {}};

    t << TableDef{QStringLiteral("Contador.db"),
                  QStringLiteral("Contador"),
                  {of("ContadorFoto", T::Integer)},
                  {},
                  {},
                  {}};
    return t;
}

} // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. Initialising a local static is thread-safe in C++, so two threads asking at once
// still get one list.
const QList<TableDef>& aprumetaTables()
{
    static const QList<TableDef> tables = build();
    return tables;
}

// The client column is called Codigo in IMAGES.DB and CodCliente in the other three, which is why
// the column is stored with the table. A new table holding rows of a client needs an entry here,
// or those rows stay behind when the client is deleted.
const QList<ClientKey>& clientOwnedTables()
{
    static const QList<ClientKey> keys{{QStringLiteral("Contatos.db"), QStringLiteral("CodCliente")},
                                       {QStringLiteral("ControleAvaliacao.db"), QStringLiteral("CodCliente")},
                                       {QStringLiteral("IMAGES.DB"), QStringLiteral("Codigo")},
                                       {QStringLiteral("FaceVentral.db"), QStringLiteral("CodCliente")}};
    return keys;
}

// Two of the names contain "ã", so the source has to be read as UTF-8 for them to equal the same
// names written elsewhere.
const QStringList& viewNames()
{
    static const QStringList names{QStringLiteral("Perfil Direito"),    QStringLiteral("Perfil Esquerdo"),
                                   QStringLiteral("Face Ventral"),      QStringLiteral("Face Posterior"),
                                   QStringLiteral("Flexão A. Ventral"), QStringLiteral("Flexão A. Perfil")};
    return names;
}
