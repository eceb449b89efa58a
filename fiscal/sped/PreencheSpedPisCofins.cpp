/*
 * Fills the writer of the PIS/COFINS contributions file from the database for one period, block by
 * block. Bloco0 comes first: it sets the period, starts the generation, loads the registers and
 * returns the CNPJ that blocks A and C put in their establishment records. Block C then turns the
 * model 55 notes into C100 records, with C170 items under the entries, while A, M, P and 1 get
 * little more than their openings. Query results are read by column position, so a SELECT list and
 * its value(n) indexes must change together. Figures the system does not keep go out as zero or
 * empty, and messages tell the user what to complete.
 */
#include "fiscal/sped/PreencheSpedPisCofins.h"

#include "fiscal/files/sped/FisEFDTabelas.h"
#include "fiscal/sped/ConsultasSped.h"
#include "fiscal/sped/PreencheSpedFiscal.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/report/Formato.h"

#include <QSqlQuery>
#include <QVariant>

#include <optional>
#include <stdexcept>

namespace SpedPisCofins {

using Sped::Registro;
using namespace SpedConsultas;

namespace {

QString T(const QVariant& v) { return v.toString().trimmed(); }
// Gives the position of a code in its table, which is what the coded fields take, or -1 when the
// table lacks the code.
int cst(const QStringList& tabela, const char* codigo) { return int(tabela.indexOf(QLatin1String(codigo))); }

// The movements this file reads: notes of kinds 1 and 3 issued in the period, not deleted.
const char* const Participantes =
    "SELECT DISTINCT C.ID_CLIFOR, C.NOME, C.CPFCNPJ, C.PESSOA, C.INSCESTADUAL, C.ENDERECO, C.NUMERORUA, C.COMPLEMENTO, C.BAIRRO, "
    "C.CIDADE, C.ESTADO, C.CODCIDADE, C.CODIGO_IBGE FROM ENS_MOVIMENTO M JOIN VW_CLIFORENDERECO C ON C.ID_CLIFOR = M.ID_CLIFOR "
    "WHERE M.CODTIPONOTA IN (1, 3) AND M.DTEMISSAO BETWEEN ? AND ? AND M.STATUS IS NULL ORDER BY C.ID_CLIFOR";
// Wider than the participants' query: kind 10 counts too and STATUS is not tested, so units can
// appear here that no C100 note uses.
const char* const Unidades =
    "SELECT DISTINCT U.NOME FROM ENS_ITENSMOVIMENTO I JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO "
    "JOIN EST_MERCADORIA P ON P.ID_MERCADORIA = I.ID_MERCADORIA JOIN EST_UNIDADE U ON U.CODUNIDADE = P.CODUNIDADE "
    "WHERE M.CODTIPONOTA IN (1, 3, 10) AND M.DTEMISSAO BETWEEN ? AND ? AND U.NOME IS NOT NULL ORDER BY 1";
// The code type is bound first, because its placeholder sits in the subselect ahead of the two
// dates. The LEFT JOINs keep products that have no unit or no rate; those columns then come back
// null.
const char* const Itens =
    "SELECT P.ID_MERCADORIA, P.DESCRICAO, U.NOME, A.ALIQUOTA, "
    "(SELECT FIRST 1 X.CODIGO FROM EST_CODIGOMERCADORIA X WHERE X.ID_MERCADORIA = P.ID_MERCADORIA "
    "AND X.CODTIPOCODIGOMERCADORIA = ?) "
    "FROM EST_MERCADORIA P LEFT JOIN EST_UNIDADE U ON U.CODUNIDADE = P.CODUNIDADE "
    "LEFT JOIN EST_ALIQUOTA A ON A.CODALIQUOTA = P.CODALIQUOTA "
    "WHERE P.ID_MERCADORIA IN (SELECT I.ID_MERCADORIA FROM ENS_ITENSMOVIMENTO I JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO "
    "WHERE M.CODTIPONOTA IN (1, 3, 10) AND M.DTEMISSAO BETWEEN ? AND ?) ORDER BY P.ID_MERCADORIA";
// The inner joins leave out a movement without a fiscal note row, a model or a participant. The
// ICMS base is summed from the items, while the ICMS value comes from the note itself.
const char* const NotasC100 =
    "SELECT M.ID_MOVIMENTO, MO.IDENTIFICADOR, M.ID_CLIFOR, M.NUMERO, M.TIPO, NF.CHAVE, M.DTEMISSAO, M.VALORNOTA, M.VALORDESCONTO, "
    "M.VALORMERCADORIAS, NF.VALORICM, NF.SERIE, NF.VALORSEGURO, NF.VALOROUTRASDESP, "
    "(SELECT SUM(I.BASEICMS) FROM ENS_ITENSMOVIMENTO I WHERE I.ID_MOVIMENTO = M.ID_MOVIMENTO), "
    "(SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO I WHERE I.ID_MOVIMENTO = M.ID_MOVIMENTO), NF.VALORFRETE "
    "FROM ENS_MOVIMENTO M JOIN VW_CLIFORENDERECO C ON C.ID_CLIFOR = M.ID_CLIFOR "
    "JOIN ENS_NOTAFISCAL NF ON NF.ID_MOVIMENTO = M.ID_MOVIMENTO JOIN ENS_MODELONF MO ON MO.CODMODELONF = NF.CODMODELONF "
    "WHERE MO.IDENTIFICADOR = '55' AND M.CODTIPONOTA IN (1, 3) AND M.DTEMISSAO BETWEEN ? AND ? AND M.STATUS IS NULL "
    "ORDER BY M.DTEMISSAO, M.ID_MOVIMENTO";

} // namespace

// The account code is fetched once here, so all C170 items of a run carry the same COD_CTA.
Preenchimento::Preenchimento(Sped::EPC::TFisSPEDPisCofins& sped, const Opcoes& opcoes)
    : m_sped(sped), m_op(opcoes), m_conta(ContaSped())
{
}

// Stops with std::runtime_error when the period is older than the first layout or a participant
// has no usable IBGE code; records created up to then are not removed here.
QString Preenchimento::Bloco0()
{
    m_sped.SetDT_INI(m_op.inicio);
    m_sped.SetDT_FIN(m_op.fim);
    m_sped.IniciaGeracao();
    const Empresa emp = LeEmpresa();
    const QString razao = TiraAcentosSimbolos(emp.razao).trimmed(), cnpj = emp.cnpj;
    const qint64 codMun = InteiroDe(emp.codIbge, QStringLiteral("código IBGE do município do emitente"));

    Sped::EPC::TBloco_0& b = m_sped.Bloco_0;
    Registro& r0 = b.PegaRegistro0000();
    // The layout follows the first day of the period, and an empty version means that no layout
    // covers that day.
    const QString versao = FisEFD::VersaoContribuicoesDoPeriodo(m_op.inicio);
    if (versao.isEmpty())
        throw std::runtime_error(QStringLiteral("O período %1 é anterior à EFD-Contribuições (janeiro de 2011).")
                                     .arg(m_op.inicio.toString(QStringLiteral("dd/MM/yyyy"))).toStdString());
    r0["COD_VER"] = versao;   // the layout of the period
    r0["TIPO_ESCRIT"] = 0;
    r0["IND_SIT_ESP"] = 0;
    r0["NUM_REC_ANTERIOR"] = QString();
    r0["NOME"] = razao;
    r0["CNPJ"] = cnpj;
    r0["UF"] = m_op.uf;
    r0["COD_MUN"] = codMun;
    r0["SUFRAMA"] = QString();
    // Coded fields hold a position in the code list, not the code: here 0 stands for "00", whereas
    // in record 0110 below 0 stands for "1".
    r0["IND_NAT_PJ"] = 0;   // "00"
    r0["IND_ATIV"] = 2;
    b.PegaRegistro0001()["IND_MOV"] = 0;

    // The accountant of the register (the one the ICMS/IPI window keeps).
    SpedFiscal::Preenche0100(b.NovoRegistro0100(), SpedFiscal::LeContador());
    Registro& r110 = b.PegaRegistro0110();
    r110["COD_INC_TRIB"] = 0;    // "1"
    r110["IND_APRO_CRED"] = 0;   // "1"
    r110["COD_TIPO_CONT"] = 0;   // "1"

    Registro& r140 = b.NovoRegistro0140();
    r140["COD_EST"] = QStringLiteral("1");
    r140["NOME"] = razao;
    r140["CNPJ"] = cnpj;
    r140["UF"] = m_op.uf;
    QString ie = emp.inscricao;
    // Takes the punctuation out wherever it occurs, so "12.345/6-7" becomes "1234567"; the trim
    // afterwards affects the ends alone.
    for (QChar ch : {u'.', u'-', u'/', u','}) ie.remove(ch);
    r140["IE"] = ie.trimmed();
    r140["COD_MUN"] = codMun;
    r140["IM"] = QString();
    r140["SUFRAMA"] = QString();

    QSqlQuery p = dmSYS->Executa(QLatin1String(Participantes), {m_op.inicio, m_op.fim});
    while (p.next()) {
        const Participante pa = LeParticipante(p);
        bool okMun = false;
        // An empty or non-numeric code fails the conversion and ends the whole run, with a message
        // built from that participant, instead of skipping the row.
        const qint64 mun = pa.codigoIbge.toLongLong(&okMun);
        if (!okMun) throw std::runtime_error(MensagemSemIbge(pa).toStdString());
        Preenche0150(b.NovoRegistro0150(), pa, mun);
    }
    QSqlQuery u = dmSYS->Executa(QLatin1String(Unidades), {m_op.inicio, m_op.fim});
    while (u.next()) {
        const QString un = T(u.value(0));
        // DISTINCT compares the stored names, but the record uses the trimmed one: "UN" and " UN"
        // are two rows and one unit, so the second is passed over.
        if (b.ExisteUNID(un)) continue;
        Registro& r = b.NovoRegistro0190();
        r["UNID"] = un;
        r["DESCR"] = un;
    }
    QSqlQuery it = dmSYS->Executa(QLatin1String(Itens), {TipoCodigoNcm(), m_op.inicio, m_op.fim});
    while (it.next()) {
        Registro& r = b.NovoRegistro0200();
        // The product id as plain text is the key between registers and notes: C170 formats its
        // COD_ITEM the same way, and both must stay alike.
        r["COD_ITEM"] = QString::number(it.value(0).toLongLong());
        r["DESCR_ITEM"] = T(it.value(1));
        r["COD_BARRA"] = QString();
        r["UNID_INV"] = T(it.value(2));
        r["TIPO_ITEM"] = 0;
        // At most eight characters of the code are kept, so "8471301299" gives "84713012"; the
        // genre is worked out from the uncut code.
        r["COD_NCM"] = T(it.value(4)).left(8);
        r["COD_GEN"] = GeneroDoNcm(T(it.value(4)));
        // A product without a rate leaves the field with no value, which is different from a rate
        // of zero.
        if (it.value(3).isNull()) r["ALIQ_ICMS"] = std::nullopt;
        else r["ALIQ_ICMS"] = Formato::comoCurrency(it.value(3));
    }
    // The lowest code flagged for SPED is taken; when no account is flagged, record 0500 is not
    // created.
    QSqlQuery pc = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CODPC, NOME FROM GER_PLANOCONTA WHERE SPED = 'S' ORDER BY CODPC"));
    if (pc.next()) {
        Registro& r = b.NovoRegistro0500();
        // The account's date is the last day of the period, read back from the writer.
        r["DT_ALT"] = m_sped.DT_FIN();
        r["COD_NAT_CC"] = 0;   // "01"
        r["IND_CTA"] = 1;      // "A": the account the documents refer to
        r["NIVEL"] = NivelDaConta(T(pc.value(0)));
        r["COD_CTA"] = T(pc.value(0));
        r["NOME_CTA"] = T(pc.value(1));
        r["COD_CTA_REF"] = QString();
        r["CNPJ_EST"] = cnpj;
    }
    return cnpj;
}

// Takes the CNPJ returned by Bloco0 and opens the block with the establishment record alone.
void Preenchimento::BlocoA(const QString& cnpj)
{
    m_sped.Bloco_A.Abertura()["IND_MOV"] = 0;
    m_sped.Bloco_A.NovoRegistro(QStringLiteral("A010"))["CNPJ"] = cnpj;
}

void Preenchimento::BlocoC(const QString& cnpj)
{
    Sped::EPC::TBloco_C& c = m_sped.Bloco_C;
    c.Abertura()["IND_MOV"] = 0;
    Registro& c010 = c.NovoRegistro(QStringLiteral("C010"));
    c010["CNPJ"] = cnpj;
    c010["IND_ESCRI"] = 0;   // "1"
    QSqlQuery n = dmSYS->Executa(QLatin1String(NotasC100), {m_op.inicio, m_op.fim});
    bool algumaEntrada = false;
    while (n.next()) {
        // TIPO "1" is an exit; any other value, null included, is handled as an entry. Direction
        // and issuer are opposite: an exit gets IND_OPER 1 and IND_EMIT 0, an entry 0 and 1.
        const bool saida = T(n.value(4)) == QLatin1String("1");
        Registro& r = c.NovoRegistro(QStringLiteral("C100"));
        r["IND_OPER"] = saida ? 1 : 0;
        r["IND_EMIT"] = saida ? 0 : 1;
        r["COD_PART"] = QString::number(n.value(2).toLongLong());
        r["COD_MOD"] = T(n.value(1));
        r["COD_SIT"] = 0;
        const QString serie = T(n.value(11));
        // A note stored without a series is written with series "1".
        r["SER"] = serie.isEmpty() ? QStringLiteral("1") : serie;
        r["NUM_DOC"] = T(n.value(3));
        r["CHV_NFE"] = T(n.value(5));
        r["DT_DOC"] = n.value(6).toDate();
        r["DT_E_S"] = n.value(6).toDate();
        r["VL_DOC"] = Formato::comoCurrency(n.value(7));
        r["IND_PGTO"] = 0;
        r["VL_DESC"] = Formato::comoCurrency(n.value(8));
        r["VL_ABAT_NT"] = Currency();
        r["VL_MERC"] = Formato::comoCurrency(n.value(9));
        const Currency frete = Formato::comoCurrency(n.value(16));
        r["IND_FRT"] = frete > Currency() ? 0 : 5;   // "0": by the sender; "9": no freight
        r["VL_FRT"] = frete;
        r["VL_SEG"] = Formato::comoCurrency(n.value(12));
        r["VL_OUT_DA"] = Formato::comoCurrency(n.value(13));
        r["VL_BC_ICMS"] = Formato::comoCurrency(n.value(14));
        r["VL_ICMS"] = Formato::comoCurrency(n.value(10));
        for (const char* campo : {"VL_BC_ICMS_ST", "VL_ICMS_ST", "VL_IPI", "VL_PIS", "VL_COFINS", "VL_PIS_ST", "VL_COFINS_ST"})
            r[campo] = Currency();
        // Exits end with their C100; the C170 items below are created for entries, right after
        // their note and before the next one.
        if (saida) continue;
        // The entry's items as the note holds them; their PIS/COFINS is not kept: no credit taken.
        QSqlQuery itens = dmSYS->Executa(QLatin1String(ItensC170) + QStringLiteral("WHERE I.ID_MOVIMENTO = ? ORDER BY I.ID_ITENSMOVIMENTO"),
                                         {n.value(0)});
        int num = 0;
        while (itens.next()) {
            const Currency qtd = Formato::comoCurrency(itens.value(3)), unitario = Formato::comoCurrency(itens.value(5));
            const Currency aliquota = Formato::comoCurrency(itens.value(9)), base = Formato::comoCurrency(itens.value(8));
            Registro& it = c.NovoRegistro(QStringLiteral("C170"));
            // Numbering restarts at 1 for each note and follows the item key's order, not a number
            // stored with the item.
            it["NUM_ITEM"] = QString::number(++num);
            it["COD_ITEM"] = QString::number(itens.value(1).toLongLong());
            it["DESCR_COMPL"] = T(itens.value(2));
            it["QTD"] = qtd;
            it["UNID"] = T(itens.value(4));
            // Rounded after the multiplication: 3 units at 1.333 make 3.999, written as 4.00.
            it["VL_ITEM"] = (qtd * unitario).arredondado(2);
            it["VL_DESC"] = Formato::comoCurrency(itens.value(12));
            it["IND_MOV"] = 0;
            it["CST_ICMS"] = T(itens.value(6));
            it["CFOP"] = T(itens.value(7));
            it["COD_NAT"] = QString();
            // Without a positive rate the base is written as zero, even if the item has one
            // stored, so base and tax are zero together.
            it["VL_BC_ICMS"] = aliquota > Currency() ? base : Currency();
            it["ALIQ_ICMS"] = aliquota;
            // Calculated from base and rate, not read: 1250.50 at 18 gives 22509 / 100 = 225.09.
            // The C100 total comes from the note, so rounding may set the two apart.
            it["VL_ICMS"] = aliquota > Currency() ? (base * aliquota / Currency(100)).arredondado(2) : Currency();
            for (const char* campo : {"VL_BC_ICMS_ST", "ALIQ_ST", "VL_ICMS_ST", "VL_BC_IPI", "ALIQ_IPI", "VL_IPI", "VL_PIS", "VL_COFINS",
                                      "VL_BC_PIS", "VL_BC_COFINS"})
                it[campo] = Currency();
            it["IND_APUR"] = 0;
            it["CST_IPI"] = cst(FisEFD::TabelaCstIpi(), "49");
            it["COD_ENQ"] = QString();
            it["CST_PIS"] = cst(FisEFD::TabelaCstPis(), "98");
            it["CST_COFINS"] = cst(FisEFD::TabelaCstCofins(), "98");
            // These rates and quantities are left without a value, unlike the amounts above, which
            // are written as zero.
            for (const char* campo : {"ALIQ_PIS", "QUANT_BC_PIS", "ALIQ_PIS_QUANT", "ALIQ_COFINS", "QUANT_BC_COFINS", "ALIQ_COFINS_QUANT"})
                it[campo] = std::nullopt;
            it["COD_CTA"] = m_conta;
            // Set per item, so entries without items do not trigger the message, and the message
            // appears once after all notes.
            algumaEntrada = true;
        }
    }
    if (algumaEntrada)
        diz(QStringLiteral("Registro C170: o PIS e a COFINS dos itens de entrada não são mantidos pelo sistema; os itens foram "
                           "gravados sem crédito (CST 98). Informe os créditos no programa validador."));
}

void Preenchimento::BlocoM()
{
    // The apuration of the contributions (credits M100/M500, contributions M210/M610) is not kept by the
    // system: block M carries its mandatory totals without values, and the window says so.
    Sped::EPC::TBlocoEPC& m = m_sped.Bloco_M;
    m.Abertura()["IND_MOV"] = 0;
    // The results of both filho calls are dropped: they are made so that the two totals records
    // exist under the opening.
    m.Abertura().filho(QStringLiteral("M200"));
    m.Abertura().filho(QStringLiteral("M600"));
    diz(QStringLiteral("Bloco M: a apuração do PIS e da COFINS (créditos, contribuições e ajustes) não é mantida pelo sistema; "
                       "os registros M200 e M600 foram gravados sem valores. Informe a apuração no programa validador."));
}

// The CNPJ parameter has no name because the block gets no establishment record, just an opening
// with indicator 1, without data.
void Preenchimento::BlocoP(const QString&)
{
    // The contribution on gross revenue is not kept by the system: block P without data.
    m_sped.Bloco_P.Abertura()["IND_MOV"] = 1;
    diz(QStringLiteral("Bloco P: a contribuição previdenciária sobre a receita bruta não é mantida pelo sistema; o bloco foi "
                       "gravado sem dados."));
}

// Indicator 1 marks the block as having no data, where blocks 0, A, C and M use 0.
void Preenchimento::Bloco1() { m_sped.Bloco_1.Abertura()["IND_MOV"] = 1; }

} // namespace SpedPisCofins
