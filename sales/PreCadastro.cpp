/*
 * Checks a short customer form and writes it as one customer spread over several CLF tables, all
 * tied by the same ID_CLIFOR. GravaPreCadastro makes its refusals first, asking DocumentoDuplicado
 * (which rests on ClienteDoDocumento) about each document, and only then opens the transaction. A
 * filled CNPJ makes the customer a company, and that choice decides the document and phone tables
 * used.
 */
#include "sales/PreCadastro.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"
#include "registers/clientes/dmCLF.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// Blank text is stored as null instead of an empty string; the typed null QVariant still tells the
// driver what kind of value is bound.
QVariant textoOuNulo(const QString& t) { return t.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t.trimmed()); }
QVariant positivoOuNulo(int v) { return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::Int)); }

} // namespace

int ClienteDoDocumento(const QString& documento)
{
    // An empty CPF or CNPJ matches nobody, which lets GravaPreCadastro pass both documents through
    // the duplicate test though one is usually blank.
    if (documento.isEmpty()) return 0;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_CLIFOR FROM VW_CLIFOR WHERE CPFCNPJ = ? AND TIPO IN ('C', 'A')"),
                                 {documento});
    return q.next() ? q.value(0).toInt() : 0;
}

// The length alone picks the wording: 14 digits speak of a CNPJ, anything else of a CPF.
QString DocumentoDuplicado(const QString& documento)
{
    if (ClienteDoDocumento(documento) <= 0) return {};
    return documento.size() == 14 ? QStringLiteral("CNPJ já cadastrado!") : QStringLiteral("CPF já cadastrado!");
}

RecusaVenda GravaPreCadastro(const PreCadastro& p, int& idCliFor)
{
    // Cleared at once and set again only after the commit, so a refusal leaves the caller with 0
    // and not an old id.
    idCliFor = 0;
    if (p.nome.trimmed().isEmpty()) return {QStringLiteral("Nome obrigatório!")};
    if (p.cpf.isEmpty() && p.cnpj.isEmpty() && PegaParametro(QStringLiteral("VE_CPF_OBRIG_PRE")).Ligado())
        return {QStringLiteral("CPF ou CNPJ obrigatório!")};
    for (const QString& d : {p.cpf, p.cnpj})
        if (const QString dup = DocumentoDuplicado(d); !dup.isEmpty()) return {dup};

    // A number of one character or none counts as not filled in, here and in the insert loop
    // below; the two tests must agree, or a phone without a type could reach the insert.
    for (const TelefonePreCadastro& f : {p.fone1, p.fone2})
        if (f.numero.trimmed().size() > 1 && f.tipo <= 0) return {QStringLiteral("Informe o tipo do telefone!")};

    const bool juridica = !p.cnpj.isEmpty();
    Transacao t(dmSYS->SQLConn);
    const int id = dmSYS->NovoCodigo(QStringLiteral("ID_CLIFOR"));
    const int categoria = PegaParametro(QStringLiteral("VE_CAT_AVISTA")).Inteiro();
    dmSYS->Executa(QStringLiteral("INSERT INTO CLF_CLIFOR (ID_CLIFOR, CODCF, NOME, TIPO, PESSOA, DTCADASTRO, CODCATEGORIA, EMAIL, "
                                  "DT_INC_ALT, HR_INC_ALT) VALUES (?, ?, ?, 'C', ?, CURRENT_DATE, ?, ?, CURRENT_DATE, "
                                  "CAST(CURRENT_TIME AS TIME))"),
                   {id, TdmCLF::NovoCodigoCliFor(QStringLiteral("C")), p.nome.trimmed().toUpper().left(50),
                    juridica ? QStringLiteral("J") : QStringLiteral("F"), positivoOuNulo(categoria), textoOuNulo(p.email.toLower().left(50))});
    dmSYS->Executa(QStringLiteral("INSERT INTO CLF_CLIENTE (ID_CLIFOR, LIMITECREDITO) VALUES (?, ?)"), {id, p.limite.paraTextoSql(2)});
    // The address row needs a street or a city; a number, postcode or district alone is dropped.
    // The type goes through a subselect, so a code its table lacks is stored as null.
    if (!p.rua.trimmed().isEmpty() || p.codCidade > 0)
        dmSYS->Executa(QStringLiteral("INSERT INTO CLF_CLIFORENDERECO (CODCLIFORENDERECO, ID_CLIFOR, CODCIDADE, CODBAIRRO, LOGRADOURO, "
                                      "NUMERO, PRINCIPAL, COMPLEMENTO, CEP, CODTIPO) VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?, "
                                      "(SELECT CODTIPOENDERECO FROM CLF_CLIFORTIPOENDERECO WHERE CODTIPOENDERECO = ?))"),
                       {dmSYS->NovoCodigo(QStringLiteral("CODENDERECOCLIFOR")), id, positivoOuNulo(p.codCidade), positivoOuNulo(p.codBairro),
                        p.rua.trimmed().toUpper().left(50), positivoOuNulo(p.numero), textoOuNulo(p.complemento.toUpper().left(20)),
                        textoOuNulo(p.cep.left(8)), juridica ? 2 : 1});
    // A person gets this row even without a CPF (stored null), and a company gets it as well when
    // a CPF was typed.
    if (!p.cpf.isEmpty() || !juridica) dmSYS->Executa(QStringLiteral("INSERT INTO CLF_PESSOAFISICA (ID_CLIFOR, CPF) VALUES (?, ?)"), {id, textoOuNulo(p.cpf)});
    if (juridica) dmSYS->Executa(QStringLiteral("INSERT INTO CLF_PESSOAJURIDICA (ID_CLIFOR, CNPJ) VALUES (?, ?)"), {id, p.cnpj});
    bool principal = true;
    for (const TelefonePreCadastro& f : {p.fone1, p.fone2}) {
        // The main flag goes by position and is used up before the skip: with fone1 blank, fone2
        // is still stored with "0".
        const bool primeiro = principal;
        principal = false;
        if (f.numero.trimmed().size() <= 1) continue;
        const QString sql = juridica ? QStringLiteral("INSERT INTO CLF_TELEFONEJURIDICA (CODTELEFONEJURIDICA, ID_CLIFOR, DDD, NUMERO, CODTIPO, "
                                                      "PRINCIPAL) VALUES (?, ?, ?, ?, ?, ?)")
                                     : QStringLiteral("INSERT INTO CLF_TELEFONE (CODTELEFONE, ID_CLIFOR, DDD, NUMERO, CODTIPO, PRINCIPAL) "
                                                      "VALUES (?, ?, ?, ?, ?, ?)");
        dmSYS->Executa(sql, {dmSYS->NovoCodigo(juridica ? QStringLiteral("CODTELEFONEJURIDICA") : QStringLiteral("CODTELEFONE")), id,
                             textoOuNulo(f.ddd.left(2)), f.numero.trimmed().left(11), f.tipo, primeiro ? QStringLiteral("1") : QStringLiteral("0")});
    }
    t.commit();
    idCliFor = id;
    return {};
}
