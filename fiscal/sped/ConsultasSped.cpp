/*
 * Keeps the SQL texts that read a fiscal period, and the code that turns their rows into plain
 * structs or record fields. The texts use positional placeholders, so callers bind values in the
 * order the question marks appear, and rows are read by column index, so a SELECT list and its
 * reader must change together. The notes and items texts are fragments to be joined, while the
 * later ones are whole statements. Company data, parameters and the account are fetched here
 * directly through dmSYS or the parameter lookup.
 */
#include "fiscal/sped/ConsultasSped.h"

#include "fiscal/files/sped/SpedRegistro.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/report/Formato.h"

#include <stdexcept>

namespace SpedConsultas {

// Not a statement by itself: the aliases NF, CF and MO exist once NotasDe is appended, and the
// trailing space keeps the two texts apart. The last column spells out TIPO, so '1' reads SAIDA,
// '2' reads ENTRADA and other values give an empty text.
const char* const NotasC100 =
    "SELECT M.ID_MOVIMENTO, M.NUMERO, M.ID_CLIFOR, NF.SERIE, M.TIPO, M.VALORNOTA, M.DTEMISSAO, M.DTENTRADA, M.VALORMERCADORIAS, "
    "M.VALORDESCONTO, NF.VALORICM, NF.BASECALCICM, NF.VALORIPI, NF.VALORSEGURO, NF.VALORFRETE, NF.VALOROUTRASDESP, NF.VALORST, "
    "CF.CFOP, M.CODTIPONOTA, NF.CHAVE, MO.IDENTIFICADOR, "
    "CASE M.TIPO WHEN '1' THEN 'SAIDA' WHEN '2' THEN 'ENTRADA' ELSE '' END FROM ENS_MOVIMENTO M ";

// Binds the kind, the start and the end. IS NOT DISTINCT FROM accepts a null kind: as CODTIPONOTA
// is already required to be non-null, that branch then matches nothing and TN.SINTEGRA = 'S' alone
// decides. A null NUMERO is dropped too, since NOT IN doesn't hold for it. CFOP is a LEFT JOIN so
// that a note without one still comes. The text ends inside its WHERE, so further conditions can
// follow with AND.
const char* const NotasDe =
    "JOIN ENS_NOTAFISCAL NF ON NF.ID_MOVIMENTO = M.ID_MOVIMENTO "
    "JOIN ENS_MODELONF MO ON MO.CODMODELONF = NF.CODMODELONF "
    "JOIN GER_TIPONOTA TN ON TN.CODTIPONOTA = M.CODTIPONOTA "
    "LEFT JOIN ENS_CFOP CF ON CF.CODCFOP = NF.CODCFOP "
    "WHERE M.CODTIPONOTA IS NOT NULL AND M.CODTIPONOTA <> -1 AND MO.IDENTIFICADOR IN ('55', '65', '01') "
    "AND M.NUMERO NOT IN ('PENDENTE', 'EXCLUIDO') AND (M.STATUS IS NULL OR M.STATUS <> 'E') "
    "AND (M.CODTIPONOTA IS NOT DISTINCT FROM ? OR TN.SINTEGRA = 'S') "
    "AND M.DTENTRADA BETWEEN ? AND ? AND M.DTFECHAMENTO IS NOT NULL ";

// ID_MOVIMENTO settles ties between notes of the same date. OrdemItens starts with the same two
// keys, so notes and items can be walked in step; change both or neither.
const char* const OrdemNotas = "ORDER BY M.DTEMISSAO, M.ID_MOVIMENTO";

// Has no WHERE, so NotasDe can follow it and apply the same filter as for the notes. The item's
// CFOP uses the alias CI because NotasDe already takes CF for the note's own. The LEFT JOINs keep
// an item whose product, unit, rate or CFOP is absent.
const char* const ItensC170 =
    "SELECT I.ID_MOVIMENTO, I.ID_MERCADORIA, P.DESCRICAO, I.QUANTIDADE, U.NOME_SPED, I.VALORMERCADORIA, I.CODCST, CI.CFOP, "
    "I.BASEICMS, A.ALIQUOTA, I.VALORIPI, I.VALORTOTAL, I.DESCONTO, I.VALORST "
    "FROM ENS_ITENSMOVIMENTO I JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO "
    "LEFT JOIN EST_MERCADORIA P ON P.ID_MERCADORIA = I.ID_MERCADORIA "
    "LEFT JOIN EST_UNIDADE U ON U.CODUNIDADE = P.CODUNIDADE "
    "LEFT JOIN EST_ALIQUOTA A ON A.CODALIQUOTA = I.CODALIQUOTA "
    "LEFT JOIN ENS_CFOP CI ON CI.CODCFOP = I.CODCFOP ";

const char* const OrdemItens = "ORDER BY M.DTEMISSAO, M.ID_MOVIMENTO, I.ID_ITENSMOVIMENTO";

namespace {

// Text that is not an integer gives the same typed null as an empty parameter, without an error.
// The null keeps the LongLong type so that it can still be bound as a number.
QVariant inteiroOuNulo(const QString& chave)
{
    const QString t = PegaParametroOuVazio(chave).Texto().trimmed();
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    return ok ? QVariant(v) : QVariant(QMetaType(QMetaType::LongLong));
}

// A null column becomes an empty string, and padding spaces are cut.
QString T(const QVariant& v) { return v.toString().trimmed(); }

} // namespace

// Reads the first row and throws when there is none. NUMERO ends as 0 when it is null or cannot be
// read as a number. Some texts, such as razao and inscricao, keep their spaces, so users of those
// fields must trim them if it matters.
Empresa LeEmpresa()
{
    Empresa e;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT RAZAO, CNPJ, INSCRICAO, CODIBGE, NOMEFANTASIA, CEP, ENDERECO, NUMERO, "
                                                "BAIRRO, TELEFONE, FAX FROM ECF_CONFIGURACAO"));
    if (!q.next()) throw std::runtime_error("Os dados do emitente (Sintegra > Dados do emitente) não foram cadastrados.");
    e.razao = q.value(0).toString();
    e.cnpj = T(q.value(1));
    e.inscricao = q.value(2).toString();
    e.codIbge = q.value(3).toString();
    e.fantasia = q.value(4).toString();
    e.cep = T(q.value(5));
    e.endereco = q.value(6).toString();
    e.numero = q.value(7).toLongLong();
    e.bairro = q.value(8).toString();
    e.telefone = T(q.value(9));
    e.fax = T(q.value(10));
    return e;
}

// Unlike LeEmpresa, a missing row is no error here. Upper-casing lets callers compare with "SP"
// even when "sp" was typed.
QString UfEmitente()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ESTADO FROM ECF_CONFIGURACAO"));
    return q.next() ? T(q.value(0)).toUpper() : QString();
}

// Spaces around the number are accepted, so " 12 " gives 12, while "12a" or an empty text throws.
qint64 InteiroDe(const QString& texto, const QString& oQue)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("\"%1\" não é um número inteiro válido (%2).").arg(texto.trimmed(), oQue).toStdString());
    return v;
}

QVariant ParametroNotaForaEstab() { return inteiroOuNulo(QStringLiteral("EC_NOTA_FORA_ESTAB")); }

// Empty and wrong values are treated differently. Empty gives a typed null, with which the
// subquery of ItensPeriodo matches no code, so products still come but without NCM. Text that is
// not an integer throws instead of losing the NCMs silently.
QVariant TipoCodigoNcm()
{
    const QString t = PegaParametroOuVazio(QStringLiteral("ES_CODIGO_NCM")).Texto().trimmed();
    if (t.isEmpty()) return QVariant(QMetaType(QMetaType::LongLong));
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("O parâmetro ES_CODIGO_NCM (\"%1\") deve ser o código do tipo de código da mercadoria.")
                                     .arg(t)
                                     .toStdString());
    return v;
}

// Both model placeholders must be bound; for a single model the same value can be given twice. The
// columns follow the indexes of LeDocumento. Unlike NotasDe, it does not ask for DTFECHAMENTO.
const char* const DocumentosModelo =
    "SELECT M.ID_MOVIMENTO, MO.IDENTIFICADOR, M.ID_CLIFOR, M.NUMERO, M.TIPO, NF.CHAVE, M.DTEMISSAO, M.DTENTRADA, M.VALORNOTA, "
    "M.VALORDESCONTO, NF.BASECALCICM, NF.VALORICM, NF.SERIE "
    "FROM ENS_MOVIMENTO M JOIN ENS_NOTAFISCAL NF ON NF.ID_MOVIMENTO = M.ID_MOVIMENTO "
    "JOIN ENS_MODELONF MO ON MO.CODMODELONF = NF.CODMODELONF "
    "WHERE MO.IDENTIFICADOR IN (?, ?) AND M.CODTIPONOTA IN (1, 3) AND (M.STATUS IS NULL OR M.STATUS <> 'E') "
    "AND M.DTENTRADA BETWEEN ? AND ? ORDER BY M.DTEMISSAO, M.ID_MOVIMENTO";

// The first 13 columns repeat those of DocumentosModelo so that LeDocumento serves both; the extra
// ones start at index 13. No column comes from C, but its inner join leaves out documents whose
// ID_CLIFOR is not in the view.
const char* const DocumentosTransporte =
    "SELECT M.ID_MOVIMENTO, MO.IDENTIFICADOR, M.ID_CLIFOR, M.NUMERO, M.TIPO, NF.CHAVE, M.DTEMISSAO, M.DTENTRADA, M.VALORNOTA, "
    "M.VALORDESCONTO, NF.BASECALCICM, NF.VALORICM, NF.SERIE, NF.CODCIDADEORIGEM, NF.CODCIDADEDESTINO, CF.CFOP "
    "FROM ENS_MOVIMENTO M JOIN ENS_NOTAFISCAL NF ON NF.ID_MOVIMENTO = M.ID_MOVIMENTO "
    "JOIN ENS_MODELONF MO ON MO.CODMODELONF = NF.CODMODELONF "
    "JOIN VW_CLIFORENDERECO C ON C.ID_CLIFOR = M.ID_CLIFOR "
    "LEFT JOIN ENS_CFOP CF ON CF.CODCFOP = NF.CODCFOP "
    "WHERE M.CODTIPONOTA IN (1, 3) AND (M.STATUS IS NULL OR M.STATUS <> 'E') AND M.DTENTRADA BETWEEN ? AND ? "
    "AND MO.IDENTIFICADOR IN ('57', '08', '07', '8b', '09', '10', '11', '26', '27', '67', '63') "
    "ORDER BY M.DTEMISSAO, M.ID_MOVIMENTO";

// The query must already stand on a row; this neither advances it nor checks it. New columns in
// the two document statements belong after index 12, or the fields here shift.
Documento LeDocumento(const QSqlQuery& q)
{
    Documento d;
    d.idMovimento = q.value(0).toLongLong();
    d.modelo = T(q.value(1));
    d.idCliFor = q.value(2).toLongLong();
    d.numero = T(q.value(3));
    d.tipo = T(q.value(4));
    d.chave = T(q.value(5));
    d.emissao = q.value(6).toDate();
    d.entrada = q.value(7).toDate();
    d.valorNota = Formato::comoCurrency(q.value(8));
    d.desconto = Formato::comoCurrency(q.value(9));
    d.baseIcm = Formato::comoCurrency(q.value(10));
    d.valorIcm = Formato::comoCurrency(q.value(11));
    d.serie = T(q.value(12));
    return d;
}

// DISTINCT folds the repeated rows of a participant with several notes. Model 65 is left out, so
// someone who appears on those documents alone is not listed.
const char* const ParticipantesPeriodo =
    "SELECT DISTINCT C.ID_CLIFOR, C.NOME, C.CPFCNPJ, C.PESSOA, C.INSCESTADUAL, C.ENDERECO, C.NUMERORUA, C.COMPLEMENTO, C.BAIRRO, "
    "C.CIDADE, C.ESTADO, C.CODCIDADE, C.CODIGO_IBGE "
    "FROM ENS_MOVIMENTO M JOIN VW_CLIFORENDERECO C ON C.ID_CLIFOR = M.ID_CLIFOR "
    "JOIN ENS_NOTAFISCAL NF ON NF.ID_MOVIMENTO = M.ID_MOVIMENTO JOIN ENS_MODELONF MO ON MO.CODMODELONF = NF.CODMODELONF "
    "WHERE M.CODTIPONOTA IN (1, 3) AND M.DTENTRADA BETWEEN ? AND ? AND (M.STATUS IS NULL OR M.STATUS <> 'E') "
    "AND MO.IDENTIFICADOR <> '65' ORDER BY C.ID_CLIFOR";

// Expects the query to stand on a row of ParticipantesPeriodo. A null CODCIDADE becomes 0.
Participante LeParticipante(const QSqlQuery& q)
{
    Participante p;
    p.id = q.value(0).toLongLong();
    p.nome = T(q.value(1));
    p.cpfCnpj = T(q.value(2));
    p.pessoa = T(q.value(3));
    p.inscricao = T(q.value(4));
    p.endereco = T(q.value(5));
    p.numero = q.value(6).isNull() ? QString() : T(q.value(6));
    p.complemento = T(q.value(7));
    p.bairro = T(q.value(8));
    p.cidade = T(q.value(9));
    p.estado = T(q.value(10));
    p.codCidade = q.value(11).toLongLong();
    p.codigoIbge = T(q.value(12));
    return p;
}

QString MensagemSemIbge(const Participante& p)
{
    return QStringLiteral("Cidade:") + p.cidade + QStringLiteral(" UF:") + p.estado
        + QStringLiteral(" Sem código do IBGE no cadastro de Cidades");
}

// The city comes from codMun, not from p.codCidade or p.codigoIbge, so the caller must settle it
// first.
void Preenche0150(Sped::Registro& r, const Participante& p, qint64 codMun)
{
    r["COD_PART"] = QString::number(p.id);
    r["NOME"] = p.nome;
    r["COD_PAIS"] = QStringLiteral("1058");
    // A pessoa other than "J" or "F" assigns neither document field.
    if (p.pessoa == QLatin1String("J")) r["CNPJ"] = p.cpfCnpj;
    if (p.pessoa == QLatin1String("F")) r["CPF"] = p.cpfCnpj;
    r["IE"] = LimpaInscricao(p.inscricao);
    r["COD_MUN"] = codMun;
    r["SUFRAMA"] = QString();
    r["END"] = p.endereco;
    r["NUM"] = p.numero;
    r["COMPL"] = p.complemento;
    r["BAIRRO"] = p.bairro;
}

// DISTINCT works on the SPED name, so two unit codes sharing one name give a single row.
const char* const UnidadesPeriodo =
    "SELECT DISTINCT U.NOME_SPED FROM ENS_ITENSMOVIMENTO I JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO "
    "JOIN EST_MERCADORIA P ON P.ID_MERCADORIA = I.ID_MERCADORIA JOIN EST_UNIDADE U ON U.CODUNIDADE = P.CODUNIDADE "
    "WHERE M.CODTIPONOTA IN (1, 3, 10) AND M.DTENTRADA BETWEEN ? AND ? AND (M.STATUS IS NULL OR M.STATUS <> 'E') "
    "AND U.NOME_SPED IS NOT NULL ORDER BY 1";

// The code type is bound before the dates because its placeholder sits in the SELECT list. The IN
// subquery returns a product once however many items it has. FIRST 1 keeps the NCM lookup to a
// single value when a product has several codes of that type.
const char* const ItensPeriodo =
    "SELECT P.ID_MERCADORIA, P.DESCRICAO, U.NOME_SPED, A.ALIQUOTA, "
    "(SELECT FIRST 1 X.CODIGO FROM EST_CODIGOMERCADORIA X WHERE X.ID_MERCADORIA = P.ID_MERCADORIA "
    "AND X.CODTIPOCODIGOMERCADORIA = ?) "
    "FROM EST_MERCADORIA P LEFT JOIN EST_UNIDADE U ON U.CODUNIDADE = P.CODUNIDADE "
    "LEFT JOIN EST_ALIQUOTA A ON A.CODALIQUOTA = P.CODALIQUOTA "
    "WHERE P.ID_MERCADORIA IN (SELECT I.ID_MERCADORIA FROM ENS_ITENSMOVIMENTO I "
    "JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO JOIN ENS_NOTAFISCAL NF ON NF.ID_MOVIMENTO = M.ID_MOVIMENTO "
    "JOIN ENS_MODELONF MO ON MO.CODMODELONF = NF.CODMODELONF "
    "WHERE M.CODTIPONOTA IN (1, 3, 5, 10) AND M.DTENTRADA BETWEEN ? AND ? AND MO.IDENTIFICADOR <> '65' "
    "AND (M.STATUS IS NULL OR M.STATUS <> 'E')) ORDER BY P.ID_MERCADORIA";

// The date does not filter anything: it is handed back as the third column, and the CAST gives the
// bare placeholder a type. Null ATIVO and CLASSIFICACAO count as accepted, whereas INVENTARIO must
// be 1.
const char* const Inventario =
    "SELECT V.CODIGO, V.DESCRICAO, CAST(? AS DATE), V.UNIDADE, V.SALDO, V.ALIQUOTA, V.PRECOCUSTO "
    "FROM VW_MERCADORIA_CODIGO_PADRAO V WHERE V.CODIGO > 0 AND (V.ATIVO IS NULL OR V.ATIVO = 1) "
    "AND (V.CLASSIFICACAO IS NULL OR V.CLASSIFICACAO = 'V') AND V.INVENTARIO = 1 AND V.SALDO > 0 ORDER BY V.DESCRICAO, V.CODIGO";

// The day is bound twice, as start and end. Here STATUS must be null, a stricter test than the
// "not 'E'" of the other statements.
const char* const ItensCupomDia =
    "SELECT I.ID_MOVIMENTO, I.ID_MERCADORIA, I.QUANTIDADE, U.NOME_SPED, I.VALORTOTAL, I.VALORMERCADORIA, CF.CFOP, A.ALIQUOTA, "
    "I.CODCST "
    "FROM ENS_ITENSMOVIMENTO I JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO "
    "LEFT JOIN EST_MERCADORIA P ON P.ID_MERCADORIA = I.ID_MERCADORIA LEFT JOIN EST_UNIDADE U ON U.CODUNIDADE = P.CODUNIDADE "
    "LEFT JOIN ENS_CFOP CF ON CF.CODCFOP = I.CODCFOP LEFT JOIN EST_ALIQUOTA A ON A.CODALIQUOTA = I.CODALIQUOTA "
    "WHERE M.CODTIPONOTA = 10 AND M.STATUS IS NULL AND M.DTENTRADA BETWEEN ? AND ? "
    "ORDER BY M.NUMERO, M.ID_MOVIMENTO, I.ID_ITENSMOVIMENTO";

// Punctuation goes first, so "Isento." is still recognised as exempt and "123.456/78" gives
// "12345678". Spaces inside the text remain.
QString LimpaInscricao(const QString& ie)
{
    QString t = ie;
    for (QChar c : {u'.', u'-', u'/', u','}) t.remove(c);
    t = t.trimmed();
    const QString m = t.toUpper();
    if (m == QLatin1String("ISENTO") || m == QLatin1String("ISENTA") || m == QLatin1String("INSENTO")) return QString();
    return t;
}

// A code without an entry comes back trimmed but otherwise unchanged. The lookup is
// case-sensitive: "CANC" gives "Can-T", but "canc" stays "canc".
QString CodigoTotalizador(const QString& sintegra)
{
    static const QHash<QString, QString> tabela{{QStringLiteral("ISS"), QStringLiteral("S0300")}, {QStringLiteral("1800"), QStringLiteral("T1800")},
                                                {QStringLiteral("ACRE"), QStringLiteral("AT")},   {QStringLiteral("CANC"), QStringLiteral("Can-T")},
                                                {QStringLiteral("DESC"), QStringLiteral("DT")},   {QStringLiteral("F"), QStringLiteral("F1")}};
    const QString s = sintegra.trimmed();
    return tabela.value(s, s);
}

// Ordering by CODPC makes the choice repeatable when several accounts are marked.
QString ContaSped()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CODPC FROM GER_PLANOCONTA WHERE SPED = 'S' ORDER BY CODPC"));
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

// Counts dots and adds one, so an empty code still gives "1"; check for a missing account
// beforehand.
QString NivelDaConta(const QString& codigo) { return QString::number(codigo.count(u'.') + 1); }

// "22021000" gives "22", while "2202.10.00" gives an empty text, as its dots make it ten
// characters long.
QString GeneroDoNcm(const QString& ncm)
{
    const QString n = ncm.trimmed();
    if (n.size() != 8) return QString();
    for (QChar c : n)
        if (!c.isDigit()) return QString();
    return n.left(2);
}

} // namespace SpedConsultas
