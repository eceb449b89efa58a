/*
 * Fills the customer tables for the tests by direct SQL and opens the customer form on them. Each
 * create helper draws its key from NovoCodigo before inserting and returns that key, so a test can
 * link further rows to it. The inserts go through db(), the connection of the test's own database.
 */
#include "tests/registers/AmbienteClientes.h"

#include "platform/ui/Componentes.h"
#include "registers/clientes/formCliForCad.h"

int AmbienteClientes::criaCliFor(const QString& nome, const QString& tipo, const QString& documento, const QString& pessoa)
{
    // Drawing the id here also moves the ID_CLIFOR counter on, which tests rely on when they take
    // PegaCodigo minus 1 as the last record created.
    const int id = amb.sys.NovoCodigo(QStringLiteral("ID_CLIFOR"));
    executaSql(db(), QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, TIPO, PESSOA, NOME, DTCADASTRO) VALUES (?, ?, ?, ?, ?, CURRENT_DATE)"),
               {id, id, tipo, pessoa, nome});
    // Any pessoa other than "F" gets the CNPJ row. An empty documento is stored as a typed NULL,
    // not as an empty string.
    if (pessoa == QLatin1String("F"))
        executaSql(db(), QStringLiteral("INSERT INTO CLF_PESSOAFISICA (ID_CLIFOR, CPF) VALUES (?, ?)"),
                   {id, documento.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(documento)});
    else
        executaSql(db(), QStringLiteral("INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, CNPJ) VALUES (?, ?)"),
                   {id, documento.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(documento)});
    return id;
}

int AmbienteClientes::criaCategoria(const QString& nome, const QString& tipo)
{
    const int id = amb.sys.NovoCodigo(QStringLiteral("CODCATEGORIA"));
    executaSql(db(), QStringLiteral("INSERT INTO CLF_CATEGORIA (CODCATEGORIA, NOME, TIPO) VALUES (?, ?, ?)"), {id, nome, tipo});
    return id;
}

int AmbienteClientes::criaRua(const QString& tipo, const QString& nome, const QString& bairro, int cidade, const QString& cep)
{
    // Type and district are inserted on every call, without looking for an existing name: two
    // streets of type "RUA" give two type rows. The city is only referenced, by the code passed
    // in.
    const int codTipo = amb.sys.NovoCodigo(QStringLiteral("CODTIPOENDERECO"));
    executaSql(db(), QStringLiteral("INSERT INTO CLF_TIPOENDERECO (CODTIPOENDERECO, NOME) VALUES (?, ?)"), {codTipo, tipo});
    const int codBairro = amb.sys.NovoCodigo(QStringLiteral("CODBAIRRO"));
    executaSql(db(), QStringLiteral("INSERT INTO CLF_BAIRRO (CODBAIRRO, NOME) VALUES (?, ?)"), {codBairro, bairro});
    const int cod = amb.sys.NovoCodigo(QStringLiteral("CODENDERECO"));
    executaSql(db(), QStringLiteral("INSERT INTO CLF_ENDERECO (CODENDERECO, CODTIPO, LOGRADOURO, CODBAIRRO, CODCIDADE, CEP) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"),
               {cod, codTipo, nome, codBairro, cidade, cep});
    return cod;
}

int AmbienteClientes::conta(const QString& sql, const QVariantList& valores) { return valorSql(db(), sql, valores).toInt(); }

std::unique_ptr<TformCliForCad> AbreCadastroCliFor(const QString& tipo, int id, const QString& pessoa)
{
    auto cad = std::make_unique<TformCliForCad>();
    // Only "C" gives Tag 1; "F" and also "A" give 2.
    SetTag(cad.get(), tipo == QLatin1String("C") ? 1 : 2);
    cad->SetTipoCliFor(tipo);
    cad->SetTipoPessoa(pessoa);
    cad->SetIdCliFor(id);
    cad->show();
    return cad;
}
