/*
 * Prepares a freight's CT-e, from the first proposal of its data to its entry in the send batch.
 * PropostaCte completes the hash of columns, GravaLinhaCte stores it, and DadosCteDoFrete combines
 * the hash found in `f.cte` with the issuer, parties, route and units it queries. The number is
 * passed to DadosCteDoFrete, so it must be known beforehand. Descriptive lookups go through
 * umaLinhaCte and textoCte, which turn an absent row or a null column into empty text. NumeroCte
 * and IncluiNoLoteCte lock the freight's row before they test and write, so two workstations
 * cannot both act on the same earlier state.
 */
#include "verticals/freight/ConhecimentoFrete.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Texto.h"
#include "platform/data/Transacao.h"
#include "verticals/freight/LoteEmbarcador.h"

#include <QSqlQuery>

namespace Frete {

// The list is built on the first call and lives until the program ends, so the reference returned
// stays valid; the other lists here work the same way.
const QStringList& TomadoresCte()
{
    static const QStringList l = {QStringLiteral("0 - Remetente"), QStringLiteral("1 - Expedidor"), QStringLiteral("2 - Recebedor"),
                                  QStringLiteral("3 - Destinatário"), QStringLiteral("4 - Outros")};
    return l;
}
const QStringList& PagamentosCte()
{
    static const QStringList l = {QStringLiteral("0 - Pago"), QStringLiteral("1 - À Pagar"), QStringLiteral("2 - Outros")};
    return l;
}
// The stored kind is the position, not the letter: "W" is 6 and "Z" is 8. Inserting or reordering
// a line would change the meaning of rows already stored.
const QStringList& TiposCte()
{
    static const QStringList l = {QStringLiteral("N = NORMAL"),
                                  QStringLiteral("R = CONHECIMENTO DE REENTREGA"),
                                  QStringLiteral("D = CONHECIMENTO DE DEVOLUÇÃO"),
                                  QStringLiteral("C = COMPLEMENTAR"),
                                  QStringLiteral("E = NORMAL DE ENTRADA"),
                                  QStringLiteral("T = NORMAL DE TRANSFERÊNCIA INTERNA"),
                                  QStringLiteral("W = COMPLEMENTAR DE RETORNO"),
                                  QStringLiteral("Y = COMPLEMENTAR DE SAÍDA "),
                                  QStringLiteral("Z = COMPLEMENTAR DE TRANSF. INTERNA")};
    return l;
}
const QStringList& ImpressoesCte()
{
    static const QStringList l = {QStringLiteral("1 - Retrato"), QStringLiteral("2 - Paisagem")};
    return l;
}
const QStringList& EmissoesCte()
{
    static const QStringList l = {QStringLiteral("1 - Normal"), QStringLiteral("2 - Contingência")};
    return l;
}
// The code has to come from the text, since it differs from the position: "03 - Aquaviário" stands
// at position 1.
const QStringList& ModaisCte()
{
    static const QStringList l = {QStringLiteral("01 - Rodoviário"), QStringLiteral("03 - Aquaviário")};
    return l;
}
const QStringList& ServicosCte()
{
    static const QStringList l = {QStringLiteral("0 - Normal"), QStringLiteral("1 - Subcontratação"), QStringLiteral("2 - Redespacho"),
                                  QStringLiteral("3 - Redespacho Intermediario")};
    return l;
}
const QStringList& FinalidadesCte()
{
    static const QStringList l = {QStringLiteral("0 - CT-E Normal"), QStringLiteral("1 - CT-E Complemento valores "),
                                  QStringLiteral("2 - CT-E Anulação de Valores "), QStringLiteral("3 - CT-E de substituição")};
    return l;
}
const QStringList& RetiradasCte()
{
    static const QStringList l = {QStringLiteral("0 - Sim"), QStringLiteral("1 - Não")};
    return l;
}
// Here 0 means no, while in RetiradasCte 0 means yes, so the two lists cannot be exchanged.
const QStringList& LotacoesCte()
{
    static const QStringList l = {QStringLiteral("0 - Não"), QStringLiteral("1 - Sim")};
    return l;
}

namespace {

// Sets a hyphen after the third character: "ABC1234" gives "ABC-1234". A text of three characters
// or fewer comes back only trimmed.
QString placaCte(const QString& placa)
{
    const QString p = placa.trimmed();
    return p.size() > 3 ? p.left(3) + QLatin1Char('-') + p.mid(3) : p;
}

// Punctuates only a number of exactly 11 digits: "12345678901" gives "123.456.789-01". With
// another length the bare digits are returned, so a missing CPF stays empty.
QString cpfCte(const QString& cpf)
{
    const QString d = SoNumeros(cpf);
    if (d.size() != 11) return d;
    return d.left(3) + QLatin1Char('.') + d.mid(3, 3) + QLatin1Char('.') + d.mid(6, 3) + QLatin1Char('-') + d.mid(9);
}

// Returns the query already standing on its first row. The result of next() is not tested here:
// without a row the query is not valid, which textoCte reads as empty text and participanteCte
// tests for itself.
QSqlQuery umaLinhaCte(const QString& sql, const QVariantList& valores)
{
    QSqlQuery q = dmSYS->Executa(sql, valores);
    q.next();
    return q;
}

// A column's text; empty for none (a null number would read "0", and an empty number is "S/N").
QString textoCte(const QSqlQuery& q, int i) { return q.isValid() && !q.value(i).isNull() ? q.value(i).toString().trimmed() : QString(); }

// Reads a shipper or recipient; when the view has no row for the id, every field stays as
// EnderecoCte initialises it.
EnderecoCte participanteCte(int idCliFor)
{
    EnderecoCte e;
    const QSqlQuery q = umaLinhaCte(QStringLiteral("SELECT CPFCNPJ, PESSOA, INSCESTADUAL, NOME, NOMEFANTASIA, ENDERECO, NUMERORUA, COMPLEMENTO, "
                                                   "BAIRRO, CODIGO_IBGE, CIDADE, CEP, ESTADO, COALESCE(DDD, '') || COALESCE(TELEFONE, '') "
                                                   "FROM VW_CLIFORENDERECO WHERE ID_CLIFOR = ?"),
                                    {idCliFor});
    if (!q.isValid()) return e;
    // The pointers follow the order of the SELECT columns, and the loop pairs them by index. A
    // column added or moved in the SQL needs the same change here and in the limit of 14. The last
    // column is area code and telephone joined, each made empty when null so that one missing part
    // does not void the other.
    QString* campos[] = {&e.cnpjCpf, &e.pessoa, &e.inscricao, &e.nome,   &e.fantasia, &e.endereco, &e.numero,
                         &e.complemento, &e.bairro, &e.ibge, &e.cidade, &e.cep, &e.uf, &e.telefone};
    for (int i = 0; i < 14; ++i) *campos[i] = textoCte(q, i);
    return e;
}

} // namespace

QString ObservacaoCte(const Frete& f)
{
    QStringList partes;
    // The LEFT JOIN keeps the driver's name when there is no CPF row for him; the CPF then reads
    // as empty.
    const QSqlQuery m = umaLinhaCte(QStringLiteral("SELECT C.NOME, F.CPF FROM CLF_CLIFOR C LEFT JOIN CLF_PESSOAFISICA F ON F.ID_CLIFOR = C.ID_CLIFOR "
                                                   "WHERE C.ID_CLIFOR = ?"),
                                    {f.codMotorista});
    // These two parts are written even when their values are empty, whereas the plates, DT and
    // invoices are left out when there is nothing to show. A result may be "Motorista: JOSE  -
    // CPF: 123.456.789-01  -  Placa: ABC-1234".
    partes << QStringLiteral("Motorista: ") + TiraAcentos(textoCte(m, 0)) << QStringLiteral("CPF: ") + cpfCte(textoCte(m, 1));
    const auto placa = [](int codVeiculo) {
        return textoCte(umaLinhaCte(QStringLiteral("SELECT PLACA FROM TRA_VEICULO WHERE CODVEICULO = ?"), {codVeiculo}), 0);
    };
    const QString cavalo = placa(f.codVeiculo1), carreta = placa(f.codVeiculo2);
    if (!cavalo.isEmpty()) partes << QStringLiteral("Placa: ") + placaCte(cavalo);
    if (!carreta.isEmpty()) partes << QStringLiteral("Carreta: ") + placaCte(carreta);
    if (f.numDt > 0) partes << QStringLiteral("DT: ") + QString::number(f.numDt);
    QStringList notas;
    for (const NotaFrete& n : f.notas) notas << n.numero;
    if (!notas.isEmpty()) partes << QStringLiteral("NF(s): ") + notas.join(QStringLiteral(", "));
    return partes.join(QStringLiteral("  -  "));
}

// The arrival date serves as the mark of a filled row because PropostaCte sets it; a key that is
// absent from the hash also counts as null.
bool CtePreenchido(const Frete& f) { return !f.cte.value(QStringLiteral("DTPREVCHEGADA")).isNull(); }

// Works on a copy, so `f` is unchanged and nothing is stored until the caller saves the result. A
// filled row is returned untouched, which protects values the user has edited.
QVariantHash PropostaCte(const Frete& f)
{
    QVariantHash c = f.cte;
    if (CtePreenchido(f)) return c;
    const int remetente = PegaParametroInteiro(QStringLiteral("TR_REMETENTE"));
    // A shipper already in the row wins over the parameter, unlike the CFOP below, which replaces
    // the row's value whenever its parameter is above zero.
    if (!c.contains(QStringLiteral("CODREMETENTE")) && remetente > 0) c.insert(QStringLiteral("CODREMETENTE"), remetente);
    c.insert(QStringLiteral("VALORICMS"), 0);
    c.insert(QStringLiteral("ALIQUOTAICMS"), 0);
    c.insert(QStringLiteral("BASECALCICMS"), 0);
    c.insert(QStringLiteral("DTPREVCHEGADA"), f.data);
    c.insert(QStringLiteral("UNIDADEMEDIDA"), QStringLiteral("01 - KG"));
    const int cfop = PegaParametroInteiro(QStringLiteral("TR_CFOP"));
    if (cfop > 0) c.insert(QStringLiteral("CODCFOP"), cfop);
    c.insert(QStringLiteral("OBSERVACAO"), ObservacaoCte(f));
    return c;
}

// Writes all the columns of ColunasCte, not just those present in `cte`: a key missing from the
// hash yields an invalid QVariant, bound as null. Callers must therefore pass the complete row, or
// the stored values they omit are lost.
void GravaLinhaCte(int codFrete, const QVariantHash& cte)
{
    Transacao t(dmSYS->SQLConn);
    QVariantList v = {codFrete};
    QStringList marcas = {QStringLiteral("?")};
    // Values and markers grow together, starting from the freight's code, so that their number and
    // order match the column list in the statement. With three columns there would be four
    // markers.
    for (const QString& c : ColunasCte()) {
        v << cte.value(c);
        marcas << QStringLiteral("?");
    }
    // MATCHING makes the freight's code decide between update and insert, so saving again replaces
    // the row instead of adding a second one.
    dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO TRA_FRETE_CTE (CODFRETE, %1) VALUES (%2) MATCHING (CODFRETE)")
                       .arg(ColunasCte().join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                   v);
    t.commit();
}

int NumeroCte(int codFrete)
{
    Transacao t(dmSYS->SQLConn);
    // The lock lasts until the transaction ends. Without it, two generations could both read an
    // empty CTRC and each draw a number for the same freight.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CTRC, NUMERO FROM TRA_FRETE WHERE CODFRETE = ? WITH LOCK"), {codFrete});
    if (!q.next()) throw RecusaFrete(QStringLiteral("Frete não encontrado!"));
    // Leaves before the commit because nothing has been written on this path.
    if (!PegaParametro(QStringLiteral("TR_AUTO_CTE")).Ligado()) return q.value(1).toInt();
    int numero = q.value(0).toInt();
    // A null CTRC also reads as 0, so both mean that no number has been drawn yet.
    if (numero == 0) {
        numero = dmSYS->NovoCodigo(QStringLiteral("CODCTE"));
        dmSYS->Executa(QStringLiteral("UPDATE TRA_FRETE SET CTRC = ? WHERE CODFRETE = ?"), {numero, codFrete});
    }
    t.commit();
    return numero;
}

// Reads the stored data from `f.cte` as it stands, without calling PropostaCte. When `trecho` is
// not an index of the freight's legs, such as -1, the route fields are simply not filled.
DadosCte DadosCteDoFrete(const Frete& f, int trecho, const EscolhasCte& e, int numero)
{
    const QVariantHash& c = f.cte;
    const auto txt = [&c](const char* coluna) { return c.value(QLatin1String(coluna)).toString().trimmed(); };
    const auto valor = [&c](const char* coluna) { return Currency::deTextoOuZero(c.value(QLatin1String(coluna)).toString()); };
    DadosCte d;
    d.numero = numero;
    const QSqlQuery cfop = umaLinhaCte(QStringLiteral("SELECT CFOP, NATUREZA FROM ENS_CFOP WHERE CODCFOP = ?"), {c.value(QStringLiteral("CODCFOP"))});
    d.cfop = textoCte(cfop, 0);
    d.natureza = textoCte(cfop, 1);
    // An empty column falls back to "0", which is "0 - Pago" here and "0 - Remetente" for the
    // service taker below.
    d.pagamento = txt("PAGAMENTO").isEmpty() ? QStringLiteral("0") : txt("PAGAMENTO");
    d.tomador = txt("TOMADORSERVICO").isEmpty() ? QStringLiteral("0") : txt("TOMADORSERVICO");
    d.situacaoIcms = txt("CODICMS").isEmpty() ? 0 : txt("CODICMS").toInt();
    d.impressao = e.impressao;
    d.emissao = e.emissao;
    d.modal = e.modal;
    d.servico = e.servico;
    d.finalidade = e.finalidade;
    d.retira = e.retira;
    d.lotacao = e.lotacao;
    d.data = f.data;

    // With several configuration rows the issuer is the one with the lowest ID_CONFIGURACAO.
    const QSqlQuery em = umaLinhaCte(QStringLiteral("SELECT FIRST 1 CNPJ, INSCRICAO, RAZAONFE, NOMEFANTASIA, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, "
                                                    "CODIBGE, CIDADE, CEP, ESTADO, TELEFONE FROM ECF_CONFIGURACAO ORDER BY ID_CONFIGURACAO"),
                                     {});
    // Same pairing by position as in participanteCte, but with 13 columns: the table gives no
    // person type, so it is set to "J" separately.
    QString* emitente[] = {&d.emitente.cnpjCpf, &d.emitente.inscricao, &d.emitente.nome,   &d.emitente.fantasia, &d.emitente.endereco,
                           &d.emitente.numero,  &d.emitente.complemento, &d.emitente.bairro, &d.emitente.ibge,     &d.emitente.cidade,
                           &d.emitente.cep,     &d.emitente.uf,          &d.emitente.telefone};
    for (int i = 0; i < 13; ++i) *emitente[i] = textoCte(em, i);
    d.emitente.pessoa = QStringLiteral("J");
    d.remetente = participanteCte(c.value(QStringLiteral("CODREMETENTE")).toInt());
    d.destinatario = participanteCte(c.value(QStringLiteral("CODDESTINATARIO")).toInt());

    // The route of the freight's leg chosen in the freight window.
    if (trecho >= 0 && trecho < f.trechos.size()) {
        // Fills the three route fields through references, so one lookup serves both origin and
        // destination.
        const auto cidade = [](int cod, QString& ibge, QString& nome, QString& uf) {
            const QSqlQuery q = umaLinhaCte(QStringLiteral("SELECT CODIGO_IBGE, NOME, SIGLAESTADO FROM CLF_CIDADE WHERE CODCIDADE = ?"), {cod});
            ibge = textoCte(q, 0);
            nome = textoCte(q, 1);
            uf = textoCte(q, 2);
        };
        cidade(f.trechos[trecho].cidadeOrigem, d.ibgeOrigem, d.cidadeOrigem, d.ufOrigem);
        cidade(f.trechos[trecho].cidadeDestino, d.ibgeDestino, d.cidadeDestino, d.ufDestino);
    }
    d.observacao = c.value(QStringLiteral("OBSERVACAO")).toString();
    d.valorTotal = f.valorTotal;
    d.pedagio = f.valePedagio;
    d.descarga = f.descarga;
    d.pedagioEDescarga = PegaParametro(QStringLiteral("TR_PED_DESC_CTE")).Ligado();
    d.baseIcms = valor("BASECALCICMS");
    d.aliquotaIcms = valor("ALIQUOTAICMS");
    d.valorIcms = valor("VALORICMS");
    for (const NotaFrete& n : f.notas)
        d.notas << NotaCte{n.chaveNfe, n.numero, n.data, n.baseIcms, n.valorIcms, n.baseSt, n.valorSt, n.valorProduto, n.valor, n.cfop};
    d.cargaPredominante = txt("CARGAPREDOMINANTE");
    for (int k = 1; k <= 3; ++k) {
        // The first row's columns have no number, as in TIPOMEDIDA, TIPOMEDIDA2 and TIPOMEDIDA3,
        // but the unit columns are numbered from CODUNIDADE1.
        const QString sufixo = k == 1 ? QString() : QString::number(k);
        QuantidadeCte q;
        q.unidade = textoCte(umaLinhaCte(QStringLiteral("SELECT NOME FROM TRA_UNIDADE WHERE CODUNIDADE = ?"),
                                         {c.value(QStringLiteral("CODUNIDADE%1").arg(k))}),
                             0);
        q.tipo = c.value(QStringLiteral("TIPOMEDIDA") + sufixo).toString().trimmed();
        q.quantidade = Currency::deTextoOuZero(c.value(QStringLiteral("QTEMEDIDA") + sufixo).toString()).toDouble();
        // Without a quantity and a unit in the first row the list stays empty and the others are
        // not read. Once past it, rows 2 and 3 are added even when blank, so each keeps its
        // position.
        if (k == 1 && q.quantidade <= 0 && q.unidade.isEmpty()) break;   // the first row is required
        d.quantidades << q;
    }
    // The conversion to a number gives 0 when the vehicle is not found or has no RNTRC.
    d.rntrc = textoCte(umaLinhaCte(QStringLiteral("SELECT RNTRC FROM TRA_VEICULO WHERE CODVEICULO = ?"), {f.codVeiculo1}), 0).toInt();
    d.previsaoChegada = c.value(QStringLiteral("DTPREVCHEGADA")).toDate();
    return d;
}

bool IncluiNoLoteCte(int codFrete)
{
    Transacao t(dmSYS->SQLConn);
    // The freight held while its batch entries are read: two workstations add it once.
    QSqlQuery trava = dmSYS->Executa(QStringLiteral("SELECT CODFRETE FROM TRA_FRETE WHERE CODFRETE = ? WITH LOCK"), {codFrete});
    if (!trava.next()) throw RecusaFrete(QStringLiteral("Frete não encontrado!"));
    // Only pending entries count, so a freight whose earlier entries have another status can enter
    // the batch again.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM TRA_LOTE_CTE WHERE CODFRETE = ? AND STATUSENVIO = 'P'"), {codFrete});
    if (q.next() && q.value(0).toInt() > 0) return false;
    // Added before the commit, while the freight is still locked, so no other call can count
    // between this one's count and its insertion.
    IncluiEntradaLote(codFrete, QStringLiteral("I"));
    t.commit();
    return true;
}

} // namespace Frete
