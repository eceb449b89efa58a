/*
 * Reads what a sale's printed papers show, through plain SELECTs with the movement's id bound as a
 * parameter. LeVendaDocumento fills a typed struct by column position and then runs a second query
 * for the instalments. LeCabecalhoNota instead picks one of two SELECTs, for a registered or a
 * walk-in customer, and stores the row by column name, so that the accessors of CabecalhoNota
 * convert a value only when it is asked for. Nothing is kept between calls, so the functions
 * depend on no order among themselves.
 */
#include "sales/DocumentosVenda.h"

#include "fiscal/ecf/dmECF.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantMap>

#include <stdexcept>

namespace {

// NULL and blank text both come out as an empty string, so callers need a single isEmpty() test.
// Trimming also lets a blank-padded column compare equal to a short literal such as "N".
QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

} // namespace

EmpresaDocumento EmpresaDosDocumentos()
{
    const QVariantMap e = ConfiguracaoEmitente();
    // A key absent from the map gives an invalid QVariant, which counts as null, so a setting that
    // is not there reads as empty text.
    const auto t = [&](const char* c) { return texto(e.value(QString::fromLatin1(c))); };
    EmpresaDocumento r;
    r.nome = t("RAZAO").isEmpty() ? t("RAZAONFE") : t("RAZAO");
    // Each separator is added only together with the part that follows it: "Rua A", "10" and
    // "Centro" give "Rua A, 10 - Centro", and without the number "Rua A - Centro".
    r.endereco = t("ENDERECO") + (t("NUMERO").isEmpty() ? QString() : QStringLiteral(", ") + t("NUMERO")) +
                 (t("BAIRRO").isEmpty() ? QString() : QStringLiteral(" - ") + t("BAIRRO"));
    r.cidade = t("CIDADE") + (t("ESTADO").isEmpty() ? QString() : QStringLiteral(" - ") + t("ESTADO"));
    r.fone = t("TELEFONE");
    r.cnpj = t("CNPJ");
    return r;
}

VendaDocumento LeVendaDocumento(int idMovimento)
{
    // The outer join keeps a sale whose customer is not found in the view, with the E columns
    // NULL; only a missing movement gives no row. The values are fetched by position below, so a
    // column added or moved here shifts those indexes.
    QSqlQuery m = dmSYS->Executa(QStringLiteral("SELECT M.ID_CLIFOR, M.NUMERO, M.DTEMISSAO, M.DTFECHAMENTO, M.VALORNOTA, M.COMPRADOR, "
                                                "E.CODCF, E.NOME, E.PESSOA, E.CPFCNPJ, E.ENDERECO, E.NUMERORUA, E.COMPLEMENTO, "
                                                "E.BAIRRO, E.CIDADE FROM ENS_MOVIMENTO M "
                                                "LEFT JOIN VW_CLIFORENDERECO E ON E.ID_CLIFOR = M.ID_CLIFOR WHERE M.ID_MOVIMENTO = ?"),
                                 {idMovimento});
    if (!m.next()) throw std::runtime_error("Venda não encontrada!");
    VendaDocumento v;
    v.id = idMovimento;
    v.idCliFor = m.value(0).toInt();
    v.numero = texto(m.value(1));
    v.emissao = m.value(2).toDate();
    v.fechamento = m.value(3).toDate();
    v.valorNota = MoedaDe(m.value(4));
    v.comprador = texto(m.value(5));
    v.codCF = m.value(6).toInt();
    v.nome = texto(m.value(7));
    v.pessoa = texto(m.value(8));
    v.cpfCnpj = texto(m.value(9));
    // An empty part leaves a doubled or trailing blank after the join, and simplified() removes
    // it: "Rua A", "" and "Fundos" become "Rua A Fundos".
    v.logradouro = QStringList{texto(m.value(10)), texto(m.value(11)), texto(m.value(12))}.join(QLatin1Char(' ')).simplified();
    v.bairro = texto(m.value(13));
    v.cidade = texto(m.value(14));
    // ID_CONTA settles the order of instalments that fall due on the same day, so they print in
    // the same sequence each time.
    QSqlQuery p = dmSYS->Executa(QStringLiteral("SELECT ID_CONTA, DOCORIGINAL, DUPLICATA, DTEMISSAO, DTVENCIMENTO, DTPAGAMENTO, VALOR, "
                                                "VALORPAGO, STATUS FROM VW_CONTAS WHERE ID_MOVIMENTO = ? ORDER BY DTVENCIMENTO, ID_CONTA"),
                                 {idMovimento});
    while (p.next()) {
        ParcelaDocumento c;
        c.idConta = p.value(0).toInt();
        c.docOriginal = texto(p.value(1));
        c.duplicata = texto(p.value(2));
        c.emissao = p.value(3).toDate();
        c.vencimento = p.value(4).toDate();
        c.pagamento = p.value(5).toDate();
        c.valor = MoedaDe(p.value(6));
        c.valorPago = MoedaDe(p.value(7));
        c.aberta = texto(p.value(8)).isEmpty();
        v.parcelas << c;
    }
    return v;
}

namespace {

// The columns both variants share, after the customer's.
const char* const kColunasVenda =
    "M.VALORNOTA, M.VALORDESCONTO, M.VALORMERCADORIAS, M.VALORENTRADA, M.DTENTRADA, M.DTEMISSAO, FUN.APELIDO AS VENDEDOR, "
    "M.TERMORESPONSA, M.COMPRADOR, M.OBSERVACAO, OS.VALORSERVICO, OS.VALOREXTERNO, M.VALORACRESCIMO, OS.VALORDESCONTOSERVICO, "
    "CP.NOME AS CONDICAO, (SELECT APELIDO FROM USR_FUNCIONARIO WHERE USR_FUNCIONARIO.ID_FUNCIONARIO = M.ID_USRFECHOU) AS CREDIARIO, "
    "M.CODESPECIE, M.CODTIPONOTA, M.DTFECHAMENTO, M.VALIDADEPROPOSTA, M.CODCONDICAOPAGAMENTO, M.CLIENTECADASTRADO ";
// Supplies the aliases OS, CP and FUN that kColunasVenda selects from, so the two constants must
// change together. The joins are outer because a sale may lack a service order, a payment
// condition or a seller and must still give its row. The closing blank separates the text from the
// WHERE appended to it.
const char* const kJuncoesVenda =
    "LEFT OUTER JOIN ENS_ORDEMSERVICO OS ON OS.ID_MOVIMENTO = M.ID_MOVIMENTO "
    "LEFT OUTER JOIN GER_CONDICAOPAGAMENTO CP ON CP.CODCONDICAOPAGAMENTO = M.CODCONDICAOPAGAMENTO "
    "LEFT OUTER JOIN USR_FUNCIONARIO FUN ON FUN.ID_FUNCIONARIO = M.ID_USRVENDEDOR ";

} // namespace

// The leading :: reaches the helper at the top, which this member's own name would otherwise hide.
// Keys are stored in upper case, so the column must be asked for that way; an unknown name gives
// empty text and raises no error.
QString CabecalhoNota::texto(const char* campo) const { return ::texto(campos.value(QLatin1String(campo))); }
Currency CabecalhoNota::valor(const char* campo) const { return MoedaDe(campos.value(QLatin1String(campo))); }
// A NULL or unknown column gives an invalid QDate, so test isValid() before formatting it.
QDate CabecalhoNota::data(const char* campo) const { return campos.value(QLatin1String(campo)).toDate(); }
int CabecalhoNota::inteiro(const char* campo) const { return campos.value(QLatin1String(campo)).toInt(); }

CabecalhoNota LeCabecalhoNota(int idMovimento)
{
    // This first query only decides which of the two SELECTs below applies.
    QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT CLIENTECADASTRADO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {idMovimento});
    if (!c.next()) throw std::runtime_error("Venda não encontrada!");
    // Only "N" marks a walk-in customer; NULL or another value takes the registered customer's
    // path.
    const bool avulso = texto(c.value(0)) == QLatin1String("N");
    // Both variants must deliver the same column names, since readers of the result do not know
    // which one ran. That is why the registered one selects NULL as FONEAVULSO and CELAVULSO, and
    // the walk-in one selects '-' for PESSOA, CPFCNPJ and RGINSC. COALESCE guards each piece of
    // the address because in SQL joining text with a NULL makes the whole result NULL.
    const QString sql =
        avulso ? QStringLiteral("SELECT M.NUMERO, M.ID_CLIFOR, T.NUMERO AS FONE, T.DDD, AV.TELEFONE AS FONEAVULSO, AV.CELULAR AS CELAVULSO, ") +
                     QLatin1String(kColunasVenda) +
                     QStringLiteral(", TRIM(COALESCE(AV.LOGRADOURO, '') || ' ' || COALESCE(CAST(AV.NUMERO AS VARCHAR(10)), '') || ' ' || "
                                    "COALESCE(AV.COMPLEMENTO, '')) AS ENDERECO, CI.NOME AS CIDADE, BA.NOME AS BAIRRO, CI.SIGLAESTADO AS ESTADO, "
                                    "AV.CEP, AV.NOME, '-' AS PESSOA, '-' AS CPFCNPJ, '-' AS RGINSC "
                                    "FROM ENS_MOVIMENTO M LEFT OUTER JOIN ENS_CLIENTEAVULSO AV ON AV.ID_MOVIMENTO = M.ID_MOVIMENTO "
                                    "LEFT OUTER JOIN CLF_CIDADE CI ON CI.CODCIDADE = AV.CODCIDADE "
                                    "LEFT OUTER JOIN CLF_BAIRRO BA ON BA.CODBAIRRO = AV.CODBAIRRO "
                                    "LEFT OUTER JOIN VW_TELEFONE T ON T.ID_CLIFOR = M.ID_CLIFOR ") +
                     QLatin1String(kJuncoesVenda) + QStringLiteral("WHERE M.ID_MOVIMENTO = ?")
               : QStringLiteral("SELECT M.NUMERO, M.ID_CLIFOR, E.TELEFONE AS FONE, E.DDD, CAST(NULL AS VARCHAR(15)) AS FONEAVULSO, "
                                "CAST(NULL AS VARCHAR(15)) AS CELAVULSO, ") +
                     QLatin1String(kColunasVenda) +
                     QStringLiteral(", TRIM(COALESCE(E.ENDERECO, '') || ' ' || COALESCE(E.NUMERORUA, '') || ' ' || COALESCE(E.COMPLEMENTO, '')) "
                                    "AS ENDERECO, E.CIDADE, E.BAIRRO, E.ESTADO, E.CEP, E.NOME, E.PESSOA, E.CPFCNPJ, "
                                    "COALESCE(E.RG, E.INSCESTADUAL) AS RGINSC "
                                    "FROM ENS_MOVIMENTO M LEFT OUTER JOIN VW_CLIFORENDERECO E ON E.ID_CLIFOR = M.ID_CLIFOR ") +
                     QLatin1String(kJuncoesVenda) + QStringLiteral("WHERE M.ID_MOVIMENTO = ?");
    QSqlQuery q = dmSYS->Executa(sql, {idMovimento});
    CabecalhoNota r;
    if (!q.next()) throw std::runtime_error("Venda não encontrada!");
    const QSqlRecord rec = q.record();
    // Storing the names in upper case makes the lookup independent of the case the driver reports.
    // If two columns shared a name, the later would replace the earlier, so a new column needs a
    // distinct alias.
    for (int i = 0; i < rec.count(); ++i) r.campos.insert(rec.fieldName(i).toUpper(), q.value(i));
    const QString ddd = r.texto("DDD"), fone = r.texto("FONE");
    QString telefone = avulso ? r.texto("FONEAVULSO") : fone;
    // With DDD 11 and FONE 5550100 the result is "(11) 5550100". When either is empty, FONE stands
    // alone, and a walk-in customer's number is left as it was recorded.
    if (!avulso && !fone.isEmpty() && !ddd.isEmpty()) telefone = QLatin1Char('(') + ddd + QStringLiteral(") ") + fone;
    // TELEFONE is not a column of either SELECT; it is added after the copy so that it is read
    // like the others.
    r.campos.insert(QStringLiteral("TELEFONE"), telefone);
    return r;
}

QString MargemCarne() { return Espacos(PegaParametro(QStringLiteral("VE_ESPACO_CARNE")).Inteiro()); }
