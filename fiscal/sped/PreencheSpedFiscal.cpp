/*
 * Fills the records of the EFD ICMS/IPI file (SPED Fiscal) from the database, block by block, and
 * checks the period's documents beforehand. Block 0 comes first: it sets the period and declares
 * the profile, units, items and participants that later blocks read or refer to. The C, D and E
 * blocks share one running tally, m_apuracao: BlocoC clears it and adds the ICMS of notes, energy
 * bills and coupons, BlocoD adds transport and telecom documents, and BlocoE turns the result into
 * the month's balance. So they must run in that order. Valida stands apart: it reads the same
 * selections of notes, transport documents and participants, but writes no record and returns a
 * list of errors.
 */
#include "fiscal/sped/PreencheSpedFiscal.h"

#include "fiscal/files/sped/FisEFDLayout.h"
#include "fiscal/files/sped/FisEFDTabelas.h"
#include "fiscal/sped/ConsultasSped.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Texto.h"
#include "platform/data/Transacao.h"
#include "platform/report/Formato.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

#include <map>
#include <stdexcept>
#include <tuple>

namespace SpedFiscal {

using Sped::Registro;
using namespace SpedConsultas;

namespace {

// D and T are the two ways a database column enters a record: as money or quantity, or as trimmed
// text. A null column read through T gives an empty string.
Currency D(const QVariant& v) { return Formato::comoCurrency(v); }
QString T(const QVariant& v) { return v.toString().trimmed(); }

// Stops the filling by exception. The attribute lets callers go on after a call to it without a
// return value or an else branch.
[[noreturn]] void erro(const QString& msg) { throw std::runtime_error(msg.toStdString()); }

// Series of a note: the text when it holds a digit, else "001"; models 55 and 57 write its digits
// as a three-digit number.
QString serie(const QString& serie, const QString& modelo, bool modelos55e57)
{
    // A series such as "U" has no digit and becomes "001"; "A1" passes this test and keeps its
    // letter unless the numeric branch below applies.
    QString s = serie.trimmed();
    if (SoNumeros(s).isEmpty()) s = QStringLiteral("001");
    // The flag chooses which models get a numeric series: C100 passes true (55 and 57), D100
    // passes false (57 alone). Other models keep the text as it stands, so "1" stays "1".
    const bool numerica = modelos55e57 ? (modelo == QLatin1String("55") || modelo == QLatin1String("57")) : modelo == QLatin1String("57");
    // Going through a number drops leading zeros before padding: "0005" becomes 5 and then "005".
    // Padding never cuts, so "1234" keeps its four digits.
    if (numerica) s = QString::number(SoNumeros(s).toLongLong()).rightJustified(3, u'0');
    return s;
}

// Strips the punctuation an access key may be stored with, for both CHV_NFE and CHV_CTE, so that
// only the characters of the key itself reach the record.
QString semSeparadores(QString t)
{
    for (QChar c : {u'-', u'.', u'/'}) t.remove(c);
    return t;
}

// Tests the first digit of a CFOP, which tells the direction of the operation: 1, 2 and 3 are
// entries, 5, 6 and 7 are exits. An empty CFOP answers false to both tests, and the emptiness
// check must stay first because at(0) needs a character.
bool comecaCom(const QString& cfop, const char* digitos)
{
    return !cfop.isEmpty() && QByteArray(digitos).contains(char(cfop.at(0).toLatin1()));
}

// Gives the profile as the index stored in IND_PERFIL: "B" is 1, "C" is 2, and a blank or
// different setting falls to 0. The value 1 matters beyond block 0, since reducoes compares with
// it to choose between C425 and the coupon records.
int perfil()
{
    const QString p = PegaParametroOuVazio(QStringLiteral("ES_PERFIL_SPED")).Texto().trimmed().toUpper();
    return p == QLatin1String("B") ? 1 : p == QLatin1String("C") ? 2 : 0;
}

} // namespace

// The version follows the date it is given. Bloco0 passes m_op.referencia, not the period's own
// dates, which are checked separately.
QString VersaoLeiaute(const QDate& referencia) { return FisEFD::VersaoDoPeriodo(referencia); }

// Reads the accountant with the lowest ID, the same row GravaContador updates. The indexes below
// follow the column order of the SELECT, so a column added in the middle shifts the ones after it.
Contador LeContador()
{
    Contador c;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 NOME, CPF, CRC, CNPJ, CEP, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, FONE, "
                                                "FAX, EMAIL, COD_MUN FROM ECF_CONTADOR ORDER BY ID_CONTADOR"));
    // With no accountant registered the caller gets an untouched Contador, not an error.
    if (!q.next()) return c;
    c.nome = T(q.value(0));
    c.cpf = T(q.value(1));
    c.crc = T(q.value(2));
    c.cnpj = T(q.value(3));
    c.cep = T(q.value(4));
    c.endereco = T(q.value(5));
    c.numero = q.value(6).toLongLong();
    c.complemento = T(q.value(7));
    c.bairro = T(q.value(8));
    c.fone = T(q.value(9));
    c.fax = T(q.value(10));
    c.email = T(q.value(11));
    c.codMun = q.value(12).toLongLong();
    return c;
}

// Copies the accountant into 0100 without any check. The address number is turned into text here,
// so a number of 0, which GravaContador stores as NULL, is written as "0".
void Preenche0100(Registro& r, const Contador& c)
{
    r["NOME"] = c.nome;
    r["CPF"] = c.cpf;
    r["CRC"] = c.crc;
    r["CNPJ"] = c.cnpj;
    r["CEP"] = c.cep;
    r["END"] = c.endereco;
    r["NUM"] = QString::number(c.numero);
    r["COMPL"] = c.complemento;
    r["BAIRRO"] = c.bairro;
    r["FONE"] = c.fone;
    r["FAX"] = c.fax;
    r["EMAIL"] = c.email;
    r["COD_MUN"] = c.codMun;
}

// Keeps a single accountant: the ID of the first row is reused when there is one, otherwise a new
// code is drawn. The transaction opens before the ID is looked up and is committed after the
// write.
void GravaContador(const Contador& c)
{
    Transacao t(dmSYS->SQLConn);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_CONTADOR FROM ECF_CONTADOR ORDER BY ID_CONTADOR"));
    const QVariant id = q.next() ? q.value(0) : QVariant(dmSYS->NovoCodigo(QStringLiteral("ID_CONTADOR")));
    // Empty texts and zero numbers go to the table as typed nulls, so a field the user left blank
    // is stored as NULL and not as "" or 0.
    const auto txt = [](const QString& s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); };
    const auto num = [](qint64 v) { return v ? QVariant(v) : QVariant(QMetaType(QMetaType::LongLong)); };
    // UPDATE OR INSERT with MATCHING on the ID does both jobs: a reused ID updates its row, a new
    // one inserts it. The bound values must keep the order of the column list.
    dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO ECF_CONTADOR (ID_CONTADOR, NOME, CPF, CRC, CNPJ, CEP, ENDERECO, NUMERO, "
                                  "COMPLEMENTO, BAIRRO, FONE, FAX, EMAIL, COD_MUN) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                                  "MATCHING (ID_CONTADOR)"),
                   {id, txt(c.nome), txt(c.cpf), txt(c.crc), txt(c.cnpj), txt(c.cep), txt(c.endereco), num(c.numero), txt(c.complemento),
                    txt(c.bairro), txt(c.fone), txt(c.fax), txt(c.email), num(c.codMun)});
    t.commit();
}

// The ledger account is read once here and then repeated as COD_CTA in C170, D100 and H010.
Preenchimento::Preenchimento(Sped::TFisSPEDFiscal& sped, const Opcoes& opcoes) : m_sped(sped), m_op(opcoes), m_conta(ContaSped()) {}

// Adds ICMS to the month's tally by the CFOP's direction: 18.00 under "5102" goes to the debits,
// 18.00 under "1253" to the credits. A CFOP that is empty or starts with another digit changes
// neither side. BlocoE takes its balance from these two sums.
void Preenchimento::apura(const QString& cfop, Currency icms)
{
    if (comecaCom(cfop, "567")) m_apuracao.debitos += icms;
    else if (comecaCom(cfop, "123")) m_apuracao.creditos += icms;
}

void Preenchimento::adicionaUnidade(const QString& unidade)
{
    // One 0190 per unit: the validator refuses a unit declared twice.
    const QString u = unidade.trimmed();
    // The test uses the trimmed unit, so "UN " and "UN" count as one. Blank units are skipped
    // without notice, and callers need not check for repeats themselves.
    if (u.isEmpty() || m_sped.Bloco_0.ExisteUNID(u)) return;
    Registro& r = m_sped.Bloco_0.NovoRegistro0190();
    r["UNID"] = u;
    // The description is the unit with "1" added: "UN" is described as "UN1", so it differs from
    // the code.
    r["DESCR"] = u + QStringLiteral("1");
}

// Declares one item. It does not look for an existing 0200 with the same code: that is up to the
// caller, as inventarioEm0200 does with ExisteCOD_ITEM.
void Preenchimento::adiciona0200(const QString& codigo, const QString& descricao, const QString& unidade, const QVariant& aliquota,
                                 const QString& ncm)
{
    Registro& r = m_sped.Bloco_0.NovoRegistro0200();
    r["COD_ITEM"] = codigo;
    r["DESCR_ITEM"] = descricao;
    r["COD_BARRA"] = QString();
    r["UNID_INV"] = unidade.trimmed();
    r["TIPO_ITEM"] = 0;
    // COD_NCM keeps at most eight characters, while the genus on the next line is worked out from
    // the NCM as received.
    r["COD_NCM"] = ncm.trimmed().left(8);
    r["COD_GEN"] = GeneroDoNcm(ncm);
    // A null rate leaves the field without a value, which is not the same as a rate of zero: a
    // product registered at 0 is written with 0.
    if (aliquota.isNull()) r["ALIQ_ICMS"] = std::nullopt;
    else r["ALIQ_ICMS"] = D(aliquota);
}

// Opens the file: period and layout first, then the company, the accountant and the tables other
// blocks refer to (participants, units, items, nature, accounts, cost centres). A failure halfway
// throws and leaves the records already created in m_sped.
void Preenchimento::Bloco0(const Contador& contador)
{
    // The period is set before anything else because 0500 and 0600 read the final date back from
    // m_sped for their DT_ALT.
    m_sped.SetDT_INI(m_op.inicio);
    m_sped.SetDT_FIN(m_op.fim);
    const Empresa emp = LeEmpresa();
    FisEFD::ConfereLeiauteDoPeriodo(m_op.inicio, m_op.fim);   // a period past the layouts this program writes
    // The layout check above looks at the period's two dates, while the version written to the
    // file comes from the reference date in the options.
    const QString versao = VersaoLeiaute(m_op.referencia);
    FisEFD::ConverteTextoEmCOD_VER(versao);   // before 2009: "Versão desconhecida ..."

    Registro& r0 = m_sped.Bloco_0.PegaRegistro0000();
    r0["COD_VER"] = versao;
    r0["COD_FIN"] = 0;
    // Names and addresses lose accents and symbols before they are written; the trim comes after,
    // since removing a symbol at either end can leave a blank there.
    r0["NOME"] = TiraAcentosSimbolos(emp.razao).trimmed();
    r0["CNPJ"] = emp.cnpj;
    r0["CPF"] = QString();
    r0["UF"] = m_op.uf;
    r0["IE"] = LimpaInscricao(emp.inscricao);
    // The city code is stored as text and written as a number. The second argument names the value
    // being converted.
    r0["COD_MUN"] = InteiroDe(emp.codIbge, QStringLiteral("código IBGE do município do emitente"));
    r0["IM"] = QString();
    r0["SUFRAMA"] = QString();
    // Must be filled before BlocoC runs: reducoes reads the profile back from record 0000 to
    // decide which coupon records to write.
    r0["IND_PERFIL"] = perfil();
    // Industrial or equivalent ("0") only when the site says so: a shop is "1" (other activities).
    r0["IND_ATIV"] = PegaParametroOuVazio(QStringLiteral("ES_SPED_INDICADOR")).Texto().trimmed() == QLatin1String("0") ? 0 : 1;

    m_sped.Bloco_0.PegaRegistro0001()["IND_MOV"] = 0;
    Registro& r5 = m_sped.Bloco_0.PegaRegistro0005();
    r5["FANTASIA"] = TiraAcentosSimbolos(emp.fantasia.trimmed()).trimmed();
    r5["CEP"] = emp.cep;
    r5["END"] = TiraAcentosSimbolos(RetiraCaractere(u',', emp.endereco)).trimmed();
    r5["NUM"] = QString::number(emp.numero);
    r5["COMPL"] = QString();
    r5["BAIRRO"] = TiraAcentosSimbolos(emp.bairro).trimmed();
    r5["FONE"] = emp.telefone;
    r5["FAX"] = emp.fax;
    r5["EMAIL"] = m_op.emailContato;

    Preenche0100(m_sped.Bloco_0.PegaRegistro0100(), contador);

    // Participants of the period.
    QSqlQuery p = dmSYS->Executa(QLatin1String(ParticipantesPeriodo), {m_op.inicio, m_op.fim});
    // One 0150 per participant of the period. The notes and bills refer to these by the customer
    // or supplier ID in COD_PART.
    while (p.next()) {
        const Participante pa = LeParticipante(p);
        // A participant without the IBGE city code ends the whole filling: the message goes to the
        // callback, when one is set, and then the exception is thrown. Valida reports the case
        // beforehand for participants that have a city registered.
        if (pa.codigoIbge.isEmpty()) {
            const QString msg = MensagemSemIbge(pa);
            if (Mensagem) Mensagem(msg);
            erro(msg);
        }
        Preenche0150(m_sped.Bloco_0.NovoRegistro0150(), pa, InteiroDe(pa.codigoIbge, QStringLiteral("código IBGE de ") + pa.cidade));
    }

    // Units used in the period are declared through adicionaUnidade, so a unit already there is
    // passed over.
    QSqlQuery u = dmSYS->Executa(QLatin1String(UnidadesPeriodo), {m_op.inicio, m_op.fim});
    while (u.next()) adicionaUnidade(T(u.value(0)));

    const QVariant tipoNcm = TipoCodigoNcm();
    // The NCM code type is bound first and the two dates after it, the order the placeholders of
    // ItensPeriodo expect.
    QSqlQuery it = dmSYS->Executa(QLatin1String(ItensPeriodo), {tipoNcm, m_op.inicio, m_op.fim});
    while (it.next())
        adiciona0200(QString::number(it.value(0).toLongLong()), T(it.value(1)), T(it.value(2)), it.value(3), T(it.value(4)));
    // This has to follow the period's items: inventarioEm0200 adds just the products it does not
    // find among the 0200 records created so far.
    if (m_op.inventario) inventarioEm0200();

    // The item of the coupons without items (a service, without NCM or ICMS rate).
    Registro& servico = m_sped.Bloco_0.NovoRegistro0200();
    // This code is repeated as a literal in reducoes, where a coupon without items gets a C470
    // with it. Changing one without the other leaves that C470 pointing to an undeclared item.
    servico["COD_ITEM"] = QStringLiteral("9000001");
    servico["DESCR_ITEM"] = QStringLiteral("MAO DE OBRA");
    servico["COD_BARRA"] = QString();
    servico["UNID_INV"] = QStringLiteral("SE");
    servico["TIPO_ITEM"] = 9;
    servico["COD_NCM"] = QString();
    servico["COD_GEN"] = QString();
    servico["ALIQ_ICMS"] = std::nullopt;
    // "SE" is the unit of the service item above and "UN" the one C425 writes for each coupon
    // item. Both are declared here even if no note of the period used them.
    adicionaUnidade(QStringLiteral("SE"));
    adicionaUnidade(QStringLiteral("UN"));

    Registro& nat = m_sped.Bloco_0.NovoRegistro0400();
    // The one operation nature of the file. C170 writes the same literal in COD_NAT, so the two
    // must change together.
    nat["COD_NAT"] = QStringLiteral("99991");
    nat["DESCR_NAT"] = QStringLiteral("NATUREZA DE OPERACAO PADRAO");

    // Only accounts marked for SPED are declared. Each is dated with the period's last day and
    // gets its level from the shape of its own code, through NivelDaConta.
    QSqlQuery pc = dmSYS->Executa(QStringLiteral("SELECT CODPC, NOME FROM GER_PLANOCONTA WHERE SPED = 'S' ORDER BY CODPC"));
    while (pc.next()) {
        Registro& r = m_sped.Bloco_0.NovoRegistro0500();
        r["DT_ALT"] = m_sped.GetDT_FIN();
        r["COD_NAT_CC"] = QStringLiteral("01");
        r["IND_CTA"] = QStringLiteral("A");
        r["NIVEL"] = NivelDaConta(T(pc.value(0)));
        r["COD_CTA"] = T(pc.value(0));
        r["NOME_CTA"] = T(pc.value(1));
    }
    // Unlike the accounts, cost centres have no mark to choose by: the whole table is written,
    // ordered by its internal key.
    QSqlQuery cc = dmSYS->Executa(QStringLiteral("SELECT CODCC, NOME FROM GER_CENTROCUSTO ORDER BY CODCENTROCUSTO"));
    while (cc.next()) {
        Registro& r = m_sped.Bloco_0.NovoRegistro0600();
        r["DT_ALT"] = m_sped.GetDT_FIN();
        r["COD_CCUS"] = T(cc.value(0));
        r["CCUS"] = T(cc.value(1));
    }
}

// Inventory products get their 0200 when block 0 does not list them yet, so that every H010
// refers to a declared item.
void Preenchimento::inventarioEm0200()
{
    const QVariant tipoNcm = TipoCodigoNcm();
    // The same statement and date BlocoH uses, so both see the same products. Here rows with no
    // stock are included as well, though BlocoH writes no H010 for them.
    QSqlQuery q = dmSYS->Executa(QLatin1String(Inventario), {m_op.dataInventario});
    while (q.next()) {
        const QString codigo = QString::number(q.value(0).toLongLong());
        // Besides skipping what the period's items already declared, this stops a product that
        // appears twice in the inventory from getting two 0200 records.
        if (m_sped.Bloco_0.ExisteCOD_ITEM(codigo)) continue;
        QSqlQuery ncm = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CODIGO FROM EST_CODIGOMERCADORIA WHERE ID_MERCADORIA = ? AND "
                                                      "CODTIPOCODIGOMERCADORIA = ?"),
                                       {q.value(0), tipoNcm});
        // A product without a code of the NCM type is still declared, with an empty NCM.
        adiciona0200(codigo, T(q.value(1)), T(q.value(3)), q.value(5), ncm.next() ? T(ncm.value(0)) : QString());
    }
}

// Counts with the NotasDe selection and parameters that BlocoC reads with, cancelled and denied
// notes included. It therefore matches the last number BlocoC hands to aposNota and can serve as
// the total of a progress bar.
int Preenchimento::QuantidadeNotas() const
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM ENS_MOVIMENTO M ") + QLatin1String(NotasDe),
                                 {ParametroNotaForaEstab(), m_op.inicio, m_op.fim});
    return q.next() ? q.value(0).toInt() : 0;
}

namespace {

// One row of ItensC170, copied out of the query because the items of a note are gone through
// several times: to spread its totals, to write C170 and to build the groups.
struct ItemC {
    QString codItem, descricao, unidade, cst, cfop;
    Currency quantidade, valorUnitario, baseIcms, aliquota, ipi, total, desconto, st;
};

// Running sums of one tax group. A new entry in the map starts with zeros, so the first item of a
// group needs no special handling.
struct GrupoC190 {
    Currency operacao, baseIcms, st, ipi;
};

// An item's part of its note: value, discount, and the operation (value less discount plus its
// share of the note's expenses, IPI and ST).
struct ValoresItem {
    Currency bruto, desconto, ipi, operacao;
};

// Spreads `total` over the weights (the last one takes what rounding leaves).
std::vector<Currency> Rateio(const std::vector<Currency>& pesos, Currency total)
{
    // One part per weight, in the same order. With no weights the result is empty and the total is
    // given to nobody.
    std::vector<Currency> partes(pesos.size());
    Currency soma, dado;
    for (const Currency& p : pesos) soma += p;
    for (size_t k = 0; k < pesos.size(); ++k) {
        // The last position is tested first and takes the remainder, so the parts add up to
        // `total` exactly. For 100.00 over three equal weights the first two get 33.33 and the
        // last 33.34. When the weights sum to zero the others get nothing and the last one takes
        // the whole total.
        partes[k] = k + 1 == pesos.size() ? total - dado
                    : soma > Currency()   ? (total * pesos[k] / soma).arredondado(2)
                                          : Currency();
        dado += partes[k];
    }
    return partes;
}

// Works out what each item contributes to its note. Example: items of 100.00 and 300.00, a note
// discount of 40.00 and expenses of 36.00, with no IPI or ST. The discounts are 10.00 and 30.00,
// the net values 90.00 and 270.00, the shares 9.00 and 27.00, and the operations 99.00 and 297.00.
// Their sum, 396.00, is 400.00 - 40.00 + 36.00.
std::vector<ValoresItem> RateiaNota(const std::vector<ItemC>& itens, Currency desconto, Currency despesas, Currency ipiNota,
                                    Currency stNota)
{
    std::vector<ValoresItem> v(itens.size());
    std::vector<Currency> brutos, liquidos;
    bool descontoNosItens = false;
    Currency ipiItens, stItens;
    for (size_t k = 0; k < itens.size(); ++k) {
        // The gross value is recomputed from price and quantity and rounded per item; the total
        // column read from the database plays no part in it.
        v[k].bruto = (itens[k].valorUnitario * itens[k].quantidade).arredondado(2);
        brutos.push_back(v[k].bruto);
        // One item with a discount is enough to turn the spreading off for the note: every item
        // then keeps its own figure, including those with zero.
        descontoNosItens = descontoNosItens || itens[k].desconto > Currency();
        ipiItens += itens[k].ipi;
        stItens += itens[k].st;
    }
    // Left empty when the items carry their own discounts; the conditional in the loop below keeps
    // it from being indexed in that case.
    const std::vector<Currency> descontos = descontoNosItens ? std::vector<Currency>() : Rateio(brutos, desconto);
    for (size_t k = 0; k < itens.size(); ++k) {
        v[k].desconto = descontoNosItens ? itens[k].desconto : descontos[k];
        liquidos.push_back(v[k].bruto - v[k].desconto);
    }
    // IPI and ST kept on the note only are spread like the expenses.
    const Currency extra = despesas + (ipiItens == Currency() ? ipiNota : Currency()) + (stItens == Currency() ? stNota : Currency());
    const std::vector<Currency> partes = Rateio(liquidos, extra);
    // These shares are what the groups show as IPI. The same amount is already inside `extra`,
    // which is why the operation below adds zero for IPI in this case instead of adding the share
    // again. ST kept on the note follows the same rule.
    const std::vector<Currency> ipis = ipiItens == Currency() ? Rateio(liquidos, ipiNota) : std::vector<Currency>();
    for (size_t k = 0; k < itens.size(); ++k) {
        v[k].ipi = ipiItens == Currency() ? ipis[k] : itens[k].ipi;
        v[k].operacao = liquidos[k] + partes[k] + (ipiItens == Currency() ? Currency() : itens[k].ipi) +
                        (stItens == Currency() ? Currency() : itens[k].st);
    }
    return v;
}

} // namespace

// Writes the notes (C100 with C170 and C190), then the energy bills and the coupons. For each note
// it gathers the items, fills C100, spreads the note's totals over the items and groups them by
// tax, then puts the groups' ICMS back into C100. The callback, if given, gets the count of notes
// done so far.
void Preenchimento::BlocoC(const std::function<void(int)>& aposNota)
{
    Sped::TBloco_C& c = m_sped.Bloco_C;
    c.PegaRegistroC001()["IND_MOV"] = 0;
    // The month's tally starts here. Running BlocoD before this point would lose what it had
    // added, and running BlocoC twice does not double the sums.
    m_apuracao = Apuracao();
    // These settings hold the note types that stand for cancelled and denied documents. A blank
    // setting turns its test off below; otherwise a note without a type would match it.
    const QString canceladas = PegaParametroOuVazio(QStringLiteral("ES_NF_CANCELADA")).Texto().trimmed();
    const QString denegadas = PegaParametroOuVazio(QStringLiteral("ES_DENEGADA_NFE")).Texto().trimmed();
    const QVariant foraEstab = ParametroNotaForaEstab();

    // Notes and their items come in the same order, so both are read once, side by side.
    QSqlQuery notas = dmSYS->Executa(QLatin1String(NotasC100) + QLatin1String(NotasDe) + QLatin1String(OrdemNotas),
                                     {foraEstab, m_op.inicio, m_op.fim});
    QSqlQuery itens = dmSYS->Executa(QLatin1String(ItensC170) + QLatin1String(NotasDe) + QLatin1String(OrdemItens),
                                     {foraEstab, m_op.inicio, m_op.fim});
    // `itens` stays one row ahead of what has been used: temItem says whether the current row
    // still waits for its note.
    bool temItem = itens.next();
    std::vector<ItemC> itensNota;
    int n = 0;
    while (notas.next()) {
        const qint64 id = notas.value(0).toLongLong();
        itensNota.clear();
        // A merge of two ordered lists. With notes 10, 11, 12 and items of 10, 10, 12, note 11
        // gets an empty list and the row of 12 waits for its turn. Both queries must keep the same
        // selection and note order: an item whose note never comes up would hold back the items
        // behind it.
        while (temItem && itens.value(0).toLongLong() == id) {
            ItemC it;
            it.codItem = QString::number(itens.value(1).toLongLong());
            it.descricao = T(itens.value(2));
            it.quantidade = D(itens.value(3));
            it.unidade = T(itens.value(4));
            it.valorUnitario = D(itens.value(5));
            it.cst = T(itens.value(6));
            it.cfop = T(itens.value(7));
            it.baseIcms = D(itens.value(8));
            it.aliquota = D(itens.value(9));
            it.ipi = D(itens.value(10));
            it.total = D(itens.value(11));
            it.desconto = D(itens.value(12));
            it.st = D(itens.value(13));
            itensNota.push_back(std::move(it));
            // Advances only after the row's columns have been copied; moving it up would mix two
            // items.
            temItem = itens.next();
        }

        const QString tipo = T(notas.value(4)), modelo = T(notas.value(20)), tipoNota = T(notas.value(18));
        const Currency valorNota = D(notas.value(5)), mercadorias = D(notas.value(8)), desconto = D(notas.value(9));
        const Currency frete = D(notas.value(14)), ipiNota = D(notas.value(12)), stNota = D(notas.value(16));
        const QDate entrada = notas.value(7).toDate();
        // `r` is held while the note's C170 and C190 records are created, because its base and
        // ICMS are rewritten at the end. The writer must keep the reference valid meanwhile.
        Registro& r = c.NovoRegistroC100();
        const bool saida = tipo == QLatin1String("1");
        // Type "1" is an exit, issued by the company itself; any other type is written as an entry
        // issued by a third party.
        r["IND_OPER"] = saida ? 1 : 0;
        r["IND_EMIT"] = saida ? 0 : 1;
        // Only models 55 and 01 name their participant; for other models the field stays empty.
        r["COD_PART"] = modelo == QLatin1String("55") || modelo == QLatin1String("01") ? QString::number(notas.value(2).toLongLong())
                                                                                          : QString();
        r["COD_MOD"] = modelo;
        // Becomes 1 when the note's entry date lies before the period: with a period from 1 March,
        // an entry date of 27 February gives 1. For cancelled and denied notes the value is
        // replaced below.
        r["COD_SIT"] = m_op.inicio > entrada ? 1 : 0;
        r["SER"] = serie(notas.value(3).toString(), modelo, true);
        r["NUM_DOC"] = T(notas.value(1));
        r["CHV_NFE"] = semSeparadores(T(notas.value(19)));
        r["DT_DOC"] = notas.value(6).toDate();
        r["DT_E_S"] = entrada;
        r["VL_DOC"] = valorNota;
        r["IND_PGTO"] = 0;
        r["VL_DESC"] = desconto;
        r["VL_ABAT_NT"] = Currency();
        r["VL_MERC"] = mercadorias;
        r["IND_FRT"] = frete > Currency() ? 0 : 5;   // "0": by the sender; "9": no freight
        r["VL_FRT"] = frete;
        r["VL_SEG"] = D(notas.value(13));
        r["VL_OUT_DA"] = D(notas.value(15));
        // Provisional: for a note that is neither cancelled nor denied, the base and ICMS read
        // here are replaced after the loop over the groups by the sums of those groups.
        r["VL_BC_ICMS"] = D(notas.value(11));
        r["VL_ICMS"] = D(notas.value(10));
        r["VL_BC_ICMS_ST"] = Currency();
        r["VL_ICMS_ST"] = Currency();
        r["VL_IPI"] = modelo == QLatin1String("55") ? ipiNota : Currency();
        r["VL_PIS"] = Currency();
        r["VL_COFINS"] = Currency();
        r["VL_PIS_ST"] = Currency();
        r["VL_COFINS_ST"] = Currency();
        const bool cancelada = !canceladas.isEmpty() && tipoNota == canceladas;
        const bool denegada = !denegadas.isEmpty() && tipoNota == denegadas;
        if (cancelada || denegada) {
            // A void document carries its number, series and key only: no amounts, items or groups.
            r["COD_PART"] = QString();
            // Cancelled wins when both settings name the same type.
            r["COD_SIT"] = cancelada ? 2 : 4;
            for (const char* campo : {"VL_MERC", "VL_DOC", "VL_DESC", "VL_BC_ICMS", "VL_ICMS"}) r[campo] = Currency();
            if (aposNota) aposNota(++n);
            // Leaving here is harmless to the merge: the note's items were already taken from the
            // query above, so the next note finds its own rows.
            continue;
        }

        // Each item's value, its own discount (the note's spread by value only when no item carries one)
        // and its share of the note's expenses; the groups then sum to the note's total.
        const std::vector<ValoresItem> valores = RateiaNota(itensNota, desconto, frete + D(notas.value(13)) + D(notas.value(15)),
                                                            ipiNota, stNota);
        // Only entries list their items in C170. Exits go straight to the groups, which are built
        // from the items in either case.
        if (tipo == QLatin1String("2")) {
            int num = 0;
            for (size_t k = 0; k < itensNota.size(); ++k) {
                const ItemC& it = itensNota[k];
                Registro& i = c.NovoRegistroC170();
                i["NUM_ITEM"] = QString::number(++num);
                i["COD_ITEM"] = it.codItem;
                i["DESCR_COMPL"] = it.descricao;
                i["QTD"] = it.quantidade;
                i["UNID"] = it.unidade;
                i["VL_ITEM"] = valores[k].bruto;
                i["VL_DESC"] = valores[k].desconto;
                i["IND_MOV"] = 1;
                i["CST_ICMS"] = it.cst;
                i["CFOP"] = it.cfop;
                i["COD_NAT"] = QStringLiteral("99991");
                // The base never exceeds the item's operation, and an item without a rate has
                // none. With a stored base of 120.00 and an operation of 99.00 at 18 %, the base
                // is 99.00 and the ICMS below 17.82.
                const Currency base = it.aliquota > Currency() ? std::min(it.baseIcms, valores[k].operacao) : Currency();
                i["VL_BC_ICMS"] = base;
                i["ALIQ_ICMS"] = it.aliquota;
                i["VL_ICMS"] = (base * it.aliquota / Currency(100)).arredondado(2);
                i["VL_BC_ICMS_ST"] = Currency();
                i["ALIQ_ST"] = Currency();
                i["VL_ICMS_ST"] = Currency();
                i["IND_APUR"] = 0;
                i["CST_IPI"] = QStringLiteral("00");
                i["COD_ENQ"] = QString();
                i["VL_IPI"] = it.ipi;
                i["CST_PIS"] = QStringLiteral("99");
                i["CST_COFINS"] = QStringLiteral("99");
                // PIS and COFINS are not worked out here: their CST is fixed and each amount, rate
                // and quantity is written as zero.
                for (const char* campo : {"VL_BC_PIS", "ALIQ_PIS", "QUANT_BC_PIS", "ALIQ_PIS_QUANT", "VL_PIS", "VL_BC_COFINS",
                                          "ALIQ_COFINS", "QUANT_BC_COFINS", "ALIQ_COFINS_QUANT", "VL_COFINS"})
                    i[campo] = Currency();
                i["COD_CTA"] = m_conta;
                i["VL_ABAT_NT"] = Currency();
            }
        }

        // Tax groups: items by CST, CFOP and rate.
        std::map<std::tuple<QString, QString, Currency>, GrupoC190> grupos;
        for (size_t k = 0; k < itensNota.size(); ++k) {
            const ItemC& it = itensNota[k];
            // The rate is part of the key, so items with equal CST and CFOP but rates of 12 and 18
            // form two groups. The map also fixes the order of the C190 records: by CST, then
            // CFOP, then rate.
            GrupoC190& g = grupos[{it.cst, it.cfop, it.aliquota}];
            g.operacao += valores[k].operacao;
            // The same cap as in C170, applied item by item, so the groups start from the bases
            // the items were written with.
            if (it.aliquota > Currency()) g.baseIcms += std::min(it.baseIcms, valores[k].operacao);
            g.ipi += valores[k].ipi;
            g.st += it.st;
        }
        // What the items do not explain (a total kept apart from its items) goes to the last group, so
        // that the groups' operations always sum to the document's total.
        Currency somaGrupos;
        for (const auto& [chave, g] : grupos) somaGrupos += g.operacao;
        // The last group is the one with the highest key, not that of the last item. If the groups
        // sum to 396.00 and the note says 400.00, it gets 4.00 more; the difference may also be
        // negative. A note without items has no group to take it, so it gets no C190 and its base
        // and ICMS end at zero.
        if (!grupos.empty()) std::prev(grupos.end())->second.operacao += valorNota - somaGrupos;
        Currency baseNota, icmsNota;
        for (const auto& [chave, g] : grupos) {
            const auto& [cst, cfop, aliquota] = chave;
            Registro& s = c.NovoRegistroC190();
            s["CST_ICMS"] = cst;
            s["CFOP"] = cfop;
            s["ALIQ_ICMS"] = aliquota;
            s["VL_OPR"] = g.operacao;
            const bool tributado = aliquota > Currency();
            // Capped again because the adjustment above may have lowered the last group: a base of
            // 297.00 on an operation brought down to 250.00 becomes 250.00.
            const Currency base = tributado ? std::min(g.baseIcms, g.operacao) : Currency();
            // Computed from the group's whole base and rounded once, not added up from the rounded
            // amounts of the items.
            const Currency icms = tributado ? (base * aliquota / Currency(100)).arredondado(2) : Currency();
            s["VL_BC_ICMS"] = base;
            s["VL_ICMS"] = icms;
            s["VL_BC_ICMS_ST"] = Currency();
            s["VL_ICMS_ST"] = Currency();
            // Only a reduced base (CST x20, x70) leaves part of the operation out of the base.
            const bool reduzida = cst.endsWith(QLatin1String("20")) || cst.endsWith(QLatin1String("70"));
            // The ending is tested because a three-digit CST starts with the origin of the goods:
            // "020" and "120" both count. An operation of 100.00 with a base of 61.11 shows 38.89
            // here.
            s["VL_RED_BC"] = reduzida && tributado ? g.operacao - base : Currency();
            s["VL_IPI"] = g.ipi;
            baseNota += base;
            icmsNota += icms;
            // The tally receives the same rounded amount the C190 carries, so BlocoE's debits and
            // credits agree with the groups.
            apura(cfop, icms);
            // ST is kept per direction and apart from the ICMS. BlocoE looks at these two sums to
            // decide whether to write the substitution records.
            if (g.st > Currency()) {
                if (comecaCom(cfop, "123")) m_apuracao.stEntradas += g.st;
                else if (comecaCom(cfop, "567")) m_apuracao.stSaidas += g.st;
            }
        }
        // The note's ICMS is that of its groups.
        r["VL_BC_ICMS"] = baseNota;
        r["VL_ICMS"] = icmsNota;
        if (aposNota) aposNota(++n);
    }

    // Energy bills.
    QSqlQuery e = dmSYS->Executa(QLatin1String(DocumentosModelo), {QStringLiteral("06"), QStringLiteral("06"), m_op.inicio, m_op.fim});
    while (e.next()) {
        // The statement takes two models: energy passes "06" twice, while BlocoD uses it with "21"
        // and "22".
        const Documento d = LeDocumento(e);
        Registro& r = c.NovoRegistroC500();
        r["IND_OPER"] = 0;
        r["IND_EMIT"] = 1;
        r["COD_PART"] = QString::number(d.idCliFor);
        r["COD_MOD"] = d.modelo;
        r["COD_SIT"] = 0;
        r["SER"] = d.serie;
        r["NUM_DOC"] = d.numero;
        r["DT_DOC"] = d.emissao;
        r["DT_E_S"] = d.emissao;
        r["VL_DOC"] = d.valorNota;
        r["VL_DESC"] = d.desconto;
        r["VL_FORN"] = d.valorNota;
        // The establishment's own bill: its class of consumption is that of its activity (industrial or
        // commercial), which the bills in the database do not keep apart.
        r["COD_CONS"] = m_sped.Bloco_0.PegaRegistro0000().inteiro("IND_ATIV") == 0 ? QStringLiteral("04") : QStringLiteral("01");
        // The bill's ICMS, with its base (the bill's value when the base was not kept) and rate.
        const Currency base = d.valorIcm > Currency() ? (d.baseIcm > Currency() ? d.baseIcm : d.valorNota) : Currency();
        // The base is chosen in three steps: none when the bill has no ICMS, the stored base when
        // there is one, otherwise the bill's value. C590 below repeats it.
        r["VL_BC_ICMS"] = base;
        r["VL_ICMS"] = d.valorIcm;
        Registro& s = c.NovoRegistroC590();
        s["CST_ICMS"] = d.valorIcm > Currency() ? QStringLiteral("000") : QStringLiteral("090");
        s["CFOP"] = QStringLiteral("1253");
        // The rate is derived back from the amounts: 90.00 of ICMS on a base of 500.00 gives
        // 18.00. The test on the base avoids a division by zero.
        s["ALIQ_ICMS"] = base > Currency() ? (d.valorIcm * Currency(100) / base).arredondado(2) : Currency();
        s["VL_OPR"] = d.valorNota;
        s["VL_BC_ICMS"] = base;
        s["VL_ICMS"] = d.valorIcm;
        // A CFOP starting with 1 puts the bill's ICMS among the credits.
        apura(QStringLiteral("1253"), d.valorIcm);
    }
    // Comes last so that the coupon records follow those of the notes and bills, and after the
    // tally was cleared, since the coupons' ICMS may be added to it.
    reducoes();
}

// The fiscal printers: one C400 for the first active printer, a C405 per reduction of the period
// with its totalisers (C420) and the day's coupon items (C425), and, outside profile B, the coupons
// (C460 with C470) and the day's totals (C490).
void Preenchimento::reducoes()
{
    Sped::TBloco_C& c = m_sped.Bloco_C;
    QSqlQuery imp = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 I.MARCA_MODELO_IMPRESSORA, I.NUMERO_SERIE_ECF FROM ECF_IMPRESSORA I "
                                                  "WHERE I.ATIVO = 'S' ORDER BY I.CODECF"));
    // A company without an active printer gets none of the coupon records.
    if (!imp.next()) return;
    QSqlQuery cfg = dmSYS->Executa(QStringLiteral("SELECT MODELO_ECF, ORDEM_ECF FROM ECF_CONFIGURACAO"));
    // Without a configuration row the model and the cash register number are written empty, and
    // the rest goes on as usual.
    const bool temCfg = cfg.next();
    const QString modeloEcf = temCfg ? T(cfg.value(0)) : QString();
    Registro& c400 = c.NovoRegistroC400();
    c400["COD_MOD"] = modeloEcf;
    c400["ECF_MOD"] = T(imp.value(0));
    c400["ECF_FAB"] = T(imp.value(1));
    c400["ECF_CX"] = temCfg ? T(cfg.value(1)) : QString();
    // Taken from record 0000 in the writer, not from the setting, so Bloco0 must have run before
    // this.
    const bool perfilB = m_sped.Bloco_0.contexto0000().perfil == 1;

    QSqlQuery red = dmSYS->Executa(QStringLiteral("SELECT CODREDUCAO, DATA, CONTADOR_REINICIO, NUM_REDUCAOZ, CUPOM_FINAL, GRANDETOTAL, "
                                                  "VENDA_BRUTA FROM ECF_REDUCAO WHERE DATA >= ? AND DATA <= ? ORDER BY DATA, CODREDUCAO"),
                                   {m_op.inicio, m_op.fim});
    // Each pass handles one reduction, and the coupon queries inside it select by the reduction's
    // date, not by its code.
    while (red.next()) {
        const QDate dia = red.value(1).toDate();
        Registro& r405 = c.NovoRegistroC405();
        r405["DT_DOC"] = dia;
        r405["CRO"] = red.value(2).toLongLong();
        r405["CRZ"] = red.value(3).toLongLong();
        r405["NUM_COO_FIN"] = red.value(4).toLongLong();
        r405["GT_FIN"] = D(red.value(5));
        r405["VL_BRT"] = D(red.value(6));

        // The day's coupon items go once each: under the substitution totaliser ("F1") when taxed by
        // substitution, under the totaliser of their rate ("T1800" for 18 %) when taxed, else (or when
        // the reduction has no such totaliser) under the first one.
        std::vector<Registro*> totalizadores;
        QSqlQuery det = dmSYS->Executa(QStringLiteral("SELECT D.VALORVENDA, T.SINTEGRA FROM ECF_REDUCAODETALHE D "
                                                      "JOIN ECF_TIPOREDUCAO T ON T.CODTIPOREDUCAO = D.CODTIPOREDUCAO "
                                                      "WHERE D.CODREDUCAO = ? AND T.SINTEGRA IS NOT NULL ORDER BY D.CODTIPOREDUCAO"),
                                       {red.value(0)});
        // Totalisers without a SINTEGRA code were left out by the query, so CodigoTotalizador gets
        // a code each time.
        while (det.next()) {
            const QString codigo = CodigoTotalizador(T(det.value(1)));
            Registro& r420 = c.NovoRegistroC420();
            r420["COD_TOT_PAR"] = codigo;
            r420["VLR_ACUM_TOT"] = D(det.value(0));
            if (codigo == QLatin1String("S0300") || codigo == QLatin1String("T1800")) r420["NR_TOT"] = 1;
            // The pointers are used after further C420 records have been added, so the writer must
            // not move existing records when it creates new ones.
            totalizadores.push_back(&r420);
        }
        // The day's items under the totalisers: only profile B (the others give the coupons' items in C470).
        QSqlQuery it = dmSYS->Executa(QLatin1String(ItensCupomDia), {dia, dia});
        // The profile is tested first, so under other profiles no row is fetched. A reduction
        // without totalisers has nowhere to hang the items, and they are passed over.
        while (perfilB && it.next() && !totalizadores.empty()) {
            const Currency aliquota = D(it.value(7));
            const QString cfop = T(it.value(6));
            const bool substituicao = T(it.value(8)).endsWith(QLatin1String("60")) || cfop == QLatin1String("5403")
                || cfop == QLatin1String("5405");
            // The rate times 100, padded to four digits: 18 gives "T1800" and 7 gives "T0700".
            // Rounding comes before the cast to an integer, which would otherwise cut a value just
            // below the whole number.
            const QString codigo = substituicao ? QStringLiteral("F1")
                : QStringLiteral("T%1").arg(qint64((aliquota * Currency(100)).arredondado(0).toDouble()), 4, 10, QLatin1Char('0'));
            // Starts on the first totaliser as the fallback. The search does not stop at a match,
            // so if two have the same code the later one receives the item.
            Registro* alvo = totalizadores.front();
            for (Registro* t : totalizadores)
                if (t->texto("COD_TOT_PAR") == codigo) alvo = t;
            // Created from the chosen C420 itself, because the item may belong under a totaliser
            // that is not the last one added.
            Registro& r425 = alvo->novo(QStringLiteral("C425"));
            r425["COD_ITEM"] = QString::number(it.value(1).toLongLong());
            r425["QTD"] = D(it.value(2));
            r425["UNID"] = QStringLiteral("UN");
            r425["VL_ITEM"] = D(it.value(4));
        }
        // Profile B is done with the day at this point; the coupons and daily totals below are for
        // the others.
        if (perfilB) continue;

        QSqlQuery cup = dmSYS->Executa(QStringLiteral("SELECT M.ID_MOVIMENTO, M.NUMERO, M.DTEMISSAO, M.VALORMERCADORIAS, M.VALORNOTA, "
                                                      "C.NOME FROM ENS_MOVIMENTO M LEFT JOIN VW_CLIFORENDERECO C ON C.ID_CLIFOR = M.ID_CLIFOR "
                                                      "WHERE M.CODTIPONOTA = 10 AND M.STATUS IS NULL AND M.DTENTRADA BETWEEN ? AND ? "
                                                      "ORDER BY M.NUMERO, M.ID_MOVIMENTO"),
                                       {dia, dia});
        // Coupons and items are matched side by side as in BlocoC, so the items must come in the
        // order of the coupons: by number, then by movement ID.
        QSqlQuery itc = dmSYS->Executa(QLatin1String(ItensCupomDia), {dia, dia});
        bool temItem = itc.next();
        while (cup.next()) {
            const qint64 id = cup.value(0).toLongLong();
            const Currency merc = D(cup.value(3));
            Registro& r460 = c.NovoRegistroC460();
            r460["COD_MOD"] = modeloEcf;
            r460["COD_SIT"] = 0;
            // Takes the seven characters from the third on and drops a hyphen among them:
            // "0012345-67" gives "12345-6" and then "123456". A number of two characters or fewer
            // comes out empty.
            r460["NUM_DOC"] = T(cup.value(1)).mid(2, 7).remove(u'-');
            r460["DT_DOC"] = cup.value(2).toDate();
            // The goods value is preferred; a coupon without goods, such as one for services,
            // shows the note's value.
            r460["VL_DOC"] = merc > Currency() ? merc : D(cup.value(4));
            r460["VL_PIS"] = Currency();
            r460["VL_COFINS"] = Currency();
            r460["CPF_CNPJ"] = QString();
            r460["NOM_ADQ"] = T(cup.value(5));
            bool algum = false;
            while (temItem && itc.value(0).toLongLong() == id) {
                algum = true;
                const QString cfop = T(itc.value(6));
                Registro& r470 = c.NovoRegistroC470();
                r470["COD_ITEM"] = QString::number(itc.value(1).toLongLong());
                r470["QTD"] = D(itc.value(2));
                r470["QTD_CANC"] = Currency();
                r470["UNID"] = T(itc.value(3));
                r470["VL_ITEM"] = D(itc.value(4));
                r470["CFOP"] = cfop;
                r470["VL_PIS"] = Currency();
                r470["VL_COFINS"] = Currency();
                // CST and rate follow from the CFOP: 5403 and 5405 are substitution, with "060"
                // and no rate; 5102 is taxed at the item's own rate; anything else is left with an
                // empty CST and a zero rate.
                if (cfop == QLatin1String("5403") || cfop == QLatin1String("5405")) {
                    r470["CST_ICMS"] = QStringLiteral("060");
                    r470["ALIQ_ICMS"] = Currency();
                } else if (cfop == QLatin1String("5102")) {
                    r470["CST_ICMS"] = QStringLiteral("000");
                    r470["ALIQ_ICMS"] = D(itc.value(7));
                } else {
                    r470["CST_ICMS"] = QString();
                    r470["ALIQ_ICMS"] = Currency();
                }
                // Steps to the next item after the columns are used; the loop condition then
                // decides whether it still belongs to this coupon.
                temItem = itc.next();
            }
            // A coupon with no item rows still gets one C470, pointing to the service item Bloco0
            // declares under this same code and unit.
            if (!algum) {
                Registro& r470 = c.NovoRegistroC470();
                r470["COD_ITEM"] = QStringLiteral("9000001");
                r470["QTD"] = Currency(1);
                r470["QTD_CANC"] = Currency();
                r470["UNID"] = QStringLiteral("SE");
                r470["VL_ITEM"] = Currency(1);
                r470["CST_ICMS"] = QStringLiteral("041");
                r470["CFOP"] = QStringLiteral("5933");
                r470["ALIQ_ICMS"] = Currency();
                r470["VL_PIS"] = Currency();
                r470["VL_COFINS"] = Currency();
            }
        }

        // Splits the day's coupons in two sums, both of the note's value: those without goods
        // count as services, those with goods as sales. A coupon of 50.00 with no goods value goes
        // to the first. Being an aggregate without grouping, the query returns a row even for a
        // day without coupons.
        QSqlQuery tot = dmSYS->Executa(QStringLiteral("SELECT SUM(CASE WHEN COALESCE(VALORMERCADORIAS, 0) = 0 THEN VALORNOTA ELSE 0 END), "
                                                      "SUM(CASE WHEN VALORMERCADORIAS > 0 THEN VALORNOTA ELSE 0 END) FROM ENS_MOVIMENTO "
                                                      "WHERE CODTIPONOTA = 10 AND (STATUS IS NULL OR STATUS <> 'E') "
                                                      "AND DTENTRADA BETWEEN ? AND ?"),
                                       {dia, dia});
        const Currency servicos = tot.next() ? D(tot.value(0)) : Currency(), mercadorias = D(tot.value(1));
        if (servicos > Currency()) {
            Registro& r = c.NovoRegistroC490();
            r["CST_ICMS"] = QStringLiteral("041");
            r["CFOP"] = QStringLiteral("5933");
            r["ALIQ_ICMS"] = Currency();
            r["VL_OPR"] = servicos;
            r["VL_BC_ICMS"] = Currency();
            r["VL_ICMS"] = Currency();
        }
        // The day's goods form a single group at 18 %: 250.00 gives an ICMS of 45.00.
        if (mercadorias > Currency()) {
            Registro& r = c.NovoRegistroC490();
            r["CST_ICMS"] = QStringLiteral("000");
            r["CFOP"] = QStringLiteral("5102");
            r["ALIQ_ICMS"] = Currency(18);
            r["VL_OPR"] = mercadorias;
            r["VL_BC_ICMS"] = mercadorias;
            r["VL_ICMS"] = (mercadorias * Currency(18) / Currency(100)).arredondado(2);
            // Read back from the record so that the debit equals the rounded amount written there.
            apura(QStringLiteral("5102"), r.dinheiro("VL_ICMS"));
        }
    }
}

// Writes the transport documents (D100 with D190) and then those of models 21 and 22 (D500 with
// D590), adding their ICMS to the tally that BlocoC started.
void Preenchimento::BlocoD()
{
    Sped::TBloco_D& d = m_sped.Bloco_D;
    QSqlQuery t = dmSYS->Executa(QLatin1String(DocumentosTransporte), {m_op.inicio, m_op.fim});
    QSqlQuery com = dmSYS->Executa(QLatin1String(DocumentosModelo), {QStringLiteral("21"), QStringLiteral("22"), m_op.inicio, m_op.fim});
    // The first row of each query is fetched here to learn whether there is any movement. The
    // loops below therefore use the current row first and fetch the next one in their step; a
    // plain while on next() would skip a document.
    bool temT = t.next(), temCom = com.next();
    // With neither kind of document the method leaves before touching D001, so it does not declare
    // any movement.
    if (!temT && !temCom) return;
    d.PegaRegistroD001()["IND_MOV"] = 0;
    const auto ibge = [](const QVariant& cidade) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODIGO_IBGE FROM CLF_CIDADE WHERE CODCIDADE = ?"), {cidade});
        const QString c = q.next() ? T(q.value(0)) : QString();
        // A city that is not found or has no code falls back to this fixed one, so the field is
        // never empty.
        return c.isEmpty() ? QStringLiteral("3127701") : c;
    };
    for (; temT; temT = t.next()) {
        const Documento doc = LeDocumento(t);
        Registro& r = d.NovoRegistroD100();
        r["IND_OPER"] = 0;
        r["IND_EMIT"] = 1;
        r["COD_PART"] = QString::number(doc.idCliFor);
        r["COD_MOD"] = doc.modelo;
        r["COD_SIT"] = m_op.inicio > doc.entrada ? 1 : 0;
        // With false, only model 57 has its series turned into a three-digit number; other
        // transport models keep their text.
        r["SER"] = serie(doc.serie, doc.modelo, false);
        r["NUM_DOC"] = doc.numero;
        r["CHV_CTE"] = semSeparadores(doc.chave);
        r["DT_DOC"] = doc.emissao;
        r["DT_A_P"] = doc.entrada;
        r["TP_CT-e"] = QStringLiteral("1");
        r["VL_DOC"] = doc.valorNota;
        r["VL_DESC"] = doc.desconto;
        r["IND_FRT"] = 0;
        r["VL_SERV"] = doc.valorNota;
        r["VL_BC_ICMS"] = doc.baseIcm;
        r["VL_ICMS"] = doc.valorIcm;
        r["VL_NT"] = Currency();
        r["COD_CTA"] = m_conta;
        // DocumentosTransporte returns extra columns after those LeDocumento reads: origin city,
        // destination city and CFOP, in that order from DocumentoColunas on.
        r["COD_MUN_ORIG"] = ibge(t.value(DocumentoColunas));
        r["COD_MUN_DEST"] = ibge(t.value(DocumentoColunas + 1));
        Registro& s = d.NovoRegistroD190();
        s["CST_ICMS"] = QStringLiteral("000");
        s["CFOP"] = FisEFD::LimpaCFOP(T(t.value(DocumentoColunas + 2)));
        // Derived from the amounts because the rate is not read: 60.00 on a base of 500.00 gives
        // 12.00. A document without a base gets rate zero.
        s["ALIQ_ICMS"] = doc.baseIcm > Currency() ? (doc.valorIcm * Currency(100) / doc.baseIcm).arredondado(2) : Currency();
        s["VL_OPR"] = doc.valorNota;
        s["VL_BC_ICMS"] = doc.baseIcm;
        s["VL_ICMS"] = doc.valorIcm;
        s["VL_RED_BC"] = Currency();
        // Uses the CFOP as cleaned for the record, so its first character is the digit apura looks
        // at.
        apura(s.texto("CFOP"), doc.valorIcm);
    }
    for (; temCom; temCom = com.next()) {
        const Documento doc = LeDocumento(com);
        Registro& r = d.NovoRegistroD500();
        r["IND_OPER"] = 0;
        r["IND_EMIT"] = 1;
        r["COD_PART"] = QString::number(doc.idCliFor);
        r["SER"] = doc.serie;
        r["COD_MOD"] = doc.modelo;
        r["COD_SIT"] = 0;
        r["NUM_DOC"] = doc.numero;
        r["DT_DOC"] = doc.emissao;
        r["DT_A_P"] = doc.emissao;
        r["VL_DOC"] = doc.valorNota;
        r["VL_DESC"] = doc.desconto;
        r["VL_SERV"] = doc.valorNota;
        r["TP_ASSINANTE"] = 1;
        r["VL_BC_ICMS"] = doc.valorNota;
        r["VL_ICMS"] = doc.valorIcm;
        Registro& s = d.NovoRegistroD590();
        s["CST_ICMS"] = QStringLiteral("000");
        s["CFOP"] = QStringLiteral("1303");
        s["VL_OPR"] = doc.valorNota;
        s["VL_BC_ICMS"] = doc.valorNota;
        s["VL_ICMS"] = doc.valorIcm;
        // The fixed CFOP starts with 1, so this ICMS is a credit.
        apura(QStringLiteral("1303"), doc.valorIcm);
    }
}

// Turns the tally into the month's balance, which is why it must come after BlocoC and BlocoD: run
// earlier, it would miss their amounts.
void Preenchimento::BlocoE()
{
    Sped::TBloco_E& e = m_sped.Bloco_E;
    e.PegaRegistroE001()["IND_MOV"] = 0;
    Registro& e100 = e.NovoRegistroE100();
    e100["DT_INI"] = m_op.inicio;
    e100["DT_FIN"] = m_op.fim;
    // The month's apuration from the tax groups of blocks C and D: debits of the exits, credits of the
    // entries; no adjustment, deduction or balance of an earlier month is kept by the system.
    const Currency debitos = m_apuracao.debitos, creditos = m_apuracao.creditos;
    // Positive means ICMS to pay, negative a credit to carry. Debits of 500.00 and credits of
    // 320.00 leave 180.00 to pay; the other way round, 180.00 goes to the carried balance and the
    // amount to pay is zero.
    const Currency saldo = debitos - creditos;
    Registro& e110 = e.PegaRegistroE110();
    for (const char* campo : {"VL_AJ_DEBITOS", "VL_TOT_AJ_DEBITOS", "VL_ESTORNOS_CRED", "VL_AJ_CREDITOS", "VL_TOT_AJ_CREDITOS",
                              "VL_ESTORNOS_DEB", "VL_SLD_CREDOR_ANT", "VL_TOT_DED", "DEB_ESP"})
        e110[campo] = Currency();
    e110["VL_TOT_DEBITOS"] = debitos;
    e110["VL_TOT_CREDITOS"] = creditos;
    e110["VL_SLD_APURADO"] = saldo > Currency() ? saldo : Currency();
    e110["VL_ICMS_RECOLHER"] = saldo > Currency() ? saldo : Currency();
    // The sign is turned because the field takes a positive amount. At most one of this field and
    // the amount to pay is above zero.
    e110["VL_SLD_CREDOR_TRANSPORTAR"] = saldo < Currency() ? -saldo : Currency();
    if (saldo > Currency()) {
        // The obligation to pay: the state's revenue code and the day of the next month the ICMS is
        // due are the shop's settings; without them the user completes E116 in the validator.
        const QString receita = PegaParametroOuVazio(QStringLiteral("ES_SPED_COD_RECEITA")).Texto().trimmed();
        // A blank or non-numeric setting converts to 0, falls outside the range tested below and
        // ends in the message instead of an E116.
        const int dia = PegaParametroOuVazio(QStringLiteral("ES_SPED_DIA_VCTO_ICMS")).Texto().trimmed().toInt();
        if (!receita.isEmpty() && dia >= 1 && dia <= 31) {
            const QDate mes = m_op.fim.addMonths(1);
            Registro& e116 = e.NovoRegistro(QStringLiteral("E116"));
            e116["COD_OR"] = QStringLiteral("000");   // ICMS to pay, own operations
            e116["VL_OR"] = saldo;
            // The day is capped at the length of the month after the period. For a period ending
            // on 31 January with day 31 set, the due date is the last day of February, not an
            // invalid date.
            e116["DT_VCTO"] = QDate(mes.year(), mes.month(), qMin(dia, mes.daysInMonth()));
            e116["COD_REC"] = receita;
            e116["IND_PROC"] = QString();   // no process behind it
            // The reference month is that of the period, not of the due date: January 2024 is
            // written "012024".
            e116["MES_REF"] = m_op.fim.toString(QStringLiteral("MMyyyy"));
        } else if (Mensagem) {
            // Says how much is due and which settings to fill in. The block itself goes on without
            // the E116, and without a callback nothing is said.
            Mensagem(QStringLiteral("Registro E116 (obrigação do ICMS a recolher de %1): configure o código de receita "
                                    "(ES_SPED_COD_RECEITA) e o dia do vencimento (ES_SPED_DIA_VCTO_ICMS), ou informe-os no "
                                    "programa validador antes de transmitir o arquivo.")
                         .arg(TFisTXTClass::decimalTexto(saldo, 2)));
        }
    }
    // The ICMS-ST apuration only with substitution in the month, for the company's state.
    if (m_apuracao.stEntradas > Currency() || m_apuracao.stSaidas > Currency()) {
        // Reached when either direction has ST, even if only entries do. The tally was filled
        // group by group in BlocoC.
        Registro& e200 = e.NovoRegistroE200();
        e200["UF"] = m_op.uf;
        e200["DT_INI"] = m_op.inicio;
        e200["DT_FIN"] = m_op.fim;
        e.NovoRegistroE210()["IND_MOV_ST"] = 1;
    }
}

// Writes the stock on the inventory date. The callback is told of each product as it is read.
// Bloco0 must have run with the same options, since it declares the items that H010 refers to.
void Preenchimento::BlocoH(const std::function<void(const QString&)>& linha)
{
    if (!m_op.inventario) return;
    Sped::TBloco_H& h = m_sped.Bloco_H;
    Currency total;
    {
        // The inventory is read twice: once here for the total that H005 carries, once below for
        // its lines. Both readings leave out products without a positive balance, so the total
        // covers the products that are listed.
        QSqlQuery q = dmSYS->Executa(QLatin1String(Inventario), {m_op.dataInventario});
        while (q.next())
            if (D(q.value(4)) > Currency()) total += D(q.value(4)) * D(q.value(6));
    }
    h.PegaRegistroH001()["IND_MOV"] = 0;
    Registro& h005 = h.NovoRegistroH005();
    h005["DT_INV"] = m_op.dataInventario;
    h005["VL_INV"] = total.arredondado(2);
    QSqlQuery q = dmSYS->Executa(QLatin1String(Inventario), {m_op.dataInventario});
    int n = 0;
    while (q.next()) {
        const QString codigo = QString::number(q.value(0).toLongLong()), unidade = T(q.value(3));
        // Counts the rows read, so the number shown can run ahead of the H010 records when
        // products without stock are skipped.
        if (linha) linha(codigo + QStringLiteral(" Linha:") + QString::number(++n));
        // Adds to block 0 while block H is being filled, for units the period's movement did not
        // use; the writer must still accept block 0 records at this stage. It also runs for
        // products skipped just below.
        adicionaUnidade(unidade);
        const Currency saldo = D(q.value(4)), custo = D(q.value(6));
        // Zero and negative balances are not listed.
        if (saldo <= Currency()) continue;
        // Quantity times cost, rounded to cents: 4 at 1.253 is 5.012 and is written as 5.01.
        // VL_UNIT keeps the cost as it was read.
        const Currency valor = (saldo * custo).arredondado(2);
        Registro& h010 = h.NovoRegistroH010();
        h010["COD_ITEM"] = codigo;
        h010["UNID"] = unidade;
        h010["QTD"] = saldo;
        h010["VL_UNIT"] = custo;
        h010["VL_ITEM"] = valor;
        h010["IND_PROP"] = 0;
        h010["COD_PART"] = QString();
        h010["TXT_COMPL"] = QString();
        h010["COD_CTA"] = m_conta;
        // The inventory at the end of the period (MOT_INV 01) carries no H020: that record is for the
        // other reasons of an inventory (a change of tax regime, the end of the activity...).
    }
}

// Declares in 1010 that none of the special records of block 1 applies, by answering "N" to each
// indicator.
void Preenchimento::Bloco1()
{
    Sped::TBloco_1& b = m_sped.Bloco_1;
    b.PegaRegistro1001()["IND_MOV"] = 0;
    Registro& r = b.NovoRegistro1010();
    for (const char* campo : {"IND_EXP", "IND_CCRF", "IND_COMB", "IND_USINA", "IND_VA", "IND_EE", "IND_CART", "IND_FORM", "IND_AER",
                              "IND_GIAF4", "IND_REST_RESSARC_COMPL_ICMS"})
        r[campo] = QStringLiteral("N");
    // The Pernambuco GIAF (1960 to 1980) is not kept by the system: said, never filled with sample values.
    for (const char* campo : {"IND_GIAF1", "IND_GIAF3"}) r[campo] = QStringLiteral("N");
    // For Pernambuco the user is only told; the indicators stay "N" and the message goes out when
    // a callback is set.
    if (m_op.uf == QLatin1String("PE") && Mensagem)
        Mensagem(QStringLiteral("Registros 1960, 1970 e 1980 (GIAF de Pernambuco): não são mantidos pelo sistema; informe-os no "
                                "programa validador se a empresa estiver obrigada a eles."));
}

// ---------------------------------------------------------------------------------------------
// The check list.

std::vector<ErroValidacao> Valida(const Opcoes& op, const QString& cnpjsAceitos, const std::function<void(const QString&)>& andamento)
{
    // Gathers problems instead of stopping at the first. Each document collects its faults in one
    // text, each ending in ", ", and enters the list once, if that text is not empty.
    std::vector<ErroValidacao> erros;
    QHash<qint64, std::pair<QString, QString>> fornecedores;   // CNPJ and state of each supplier read
    // The company's state and CNPJ for the comparison with the access keys. Without a
    // configuration row both are empty, and the keys of the company's own notes will not match
    // them.
    QSqlQuery cfg = dmSYS->Executa(QStringLiteral("SELECT ESTADO, CNPJ FROM ECF_CONFIGURACAO"));
    const bool temCfg = cfg.next();
    const QString ufEmitente = temCfg ? T(cfg.value(0)) : QString(), cnpjEmitente = temCfg ? T(cfg.value(1)) : QString();
    // Compares the document's type with its CFOP: type "2" needs one starting with 1 to 3, type
    // "1" one with 5 to 7. An empty CFOP fails for both types; other types are not tested.
    const auto direcao = [](const QString& tipo, const QString& cfop, QString& e) {
        if (tipo == QLatin1String("2") && !comecaCom(cfop, "123")) e += QStringLiteral("CFOP INVÁLIDO P/ENTRADA, ");
        if (tipo == QLatin1String("1") && !comecaCom(cfop, "567")) e += QStringLiteral("CFOP INVÁLIDO P/SAÍDA, ");
    };

    // The statement and parameters are those of BlocoC, so the notes checked are the ones it
    // writes.
    QSqlQuery n = dmSYS->Executa(QLatin1String(NotasC100) + QLatin1String(NotasDe) + QLatin1String(OrdemNotas),
                                 {ParametroNotaForaEstab(), op.inicio, op.fim});
    while (n.next()) {
        const QString numero = T(n.value(1)), modelo = T(n.value(20)), tipo = T(n.value(4)), cfop = T(n.value(17));
        const QString chave = T(n.value(19));
        const QDate emissao = n.value(6).toDate(), entrada = n.value(7).toDate();
        if (andamento) andamento(QStringLiteral("Checando docto ") + numero);
        QString e;
        // Only models 55 and 57 are identified by an access key; for other models the key is
        // ignored.
        if (modelo == QLatin1String("55") || modelo == QLatin1String("57")) {
            if (chave.isEmpty()) {
                e += QStringLiteral("SEM CHAVE, ");
            } else if (chave.size() != 44) {
                e += QStringLiteral("CHAVE INVÁLIDA, ");
            } else {
                // The access key has fixed positions: state code (2 digits), year and month (4),
                // issuer's CNPJ (14), model (2), series (3), then the number (9). The comparisons
                // below cut it by those offsets, which is why they run only for a key of 44
                // characters.
                const bool saida = comecaCom(cfop, "567");
                if (saida && chave.left(2) != PegaCodigoUF(ufEmitente)) e += QStringLiteral("CÓD.UF DA NF DIFERE DA CHAVE, ");
                if (chave.mid(2, 4) != emissao.toString(QStringLiteral("yyMM"))) e += QStringLiteral("MÊS/ANO NF DIFERE DA CHAVE, ");
                // Pads the number to the nine digits of the key: "123" becomes "00000000123",
                // whose last nine are "000000123". An empty number gives just eight zeros and so
                // is always reported.
                if (chave.mid(25, 9) != (QStringLiteral("00000000") + SoNumeros(numero)).right(9))
                    e += QStringLiteral("NUM.NF DIFERE DA CHAVE, ");
                const QString cnpjChave = chave.mid(6, 14);
                // On an exit the company is the issuer, so the key must carry its own CNPJ. On an
                // entry the issuer is expected to be the supplier, checked below.
                if (saida && cnpjChave != cnpjEmitente) e += QStringLiteral("CNPJ EMITENTE DIFERE DA CHAVE, ");
                if (comecaCom(cfop, "123")) {
                    const qint64 idF = n.value(2).toLongLong();
                    if (!fornecedores.contains(idF)) {
                        QSqlQuery f = dmSYS->Executa(QStringLiteral("SELECT CPFCNPJ, ESTADO FROM VW_CLIFORENDERECO WHERE ID_CLIFOR = ?"),
                                                     {idF});
                        // A supplier that is not found is stored as an empty pair, so the lookup
                        // is not repeated for its other notes.
                        fornecedores.insert(idF, f.next() ? std::pair{T(f.value(0)), T(f.value(1))} : std::pair<QString, QString>{});
                    }
                    const auto& [cnpjF, ufF] = fornecedores[idF];
                    // cnpjsAceitos is one text searched for the key's CNPJ, so it can hold several
                    // numbers with any separator between them, but each must be written without
                    // punctuation.
                    if (cnpjChave != cnpjF && !cnpjsAceitos.contains(cnpjChave)) e += QStringLiteral("CNPJ EMITENTE DIFERE DA CHAVE, ");
                    if (chave.left(2) != PegaCodigoUF(ufF)) e += QStringLiteral("CÓD.UF DA NF DIFERE DA CHAVE, ");
                }
            }
        }
        direcao(tipo, cfop, e);
        if (emissao > entrada) e += QStringLiteral("DT.MOVTO<DT.EMISSÃO, ");
        // The movement ID goes along so that the list can lead back to the document.
        if (!e.isEmpty()) erros.push_back({numero, T(n.value(21)), modelo, e, emissao, n.value(0).toLongLong()});
    }

    QSqlQuery d = dmSYS->Executa(QLatin1String(DocumentosTransporte), {op.inicio, op.fim});
    while (d.next()) {
        const Documento doc = LeDocumento(d);
        if (andamento) andamento(QStringLiteral("Checando docto ") + doc.numero);
        QString e;
        if (doc.modelo == QLatin1String("55") || doc.modelo == QLatin1String("57")) {
            // For transport documents the key is checked for presence and length; its contents are
            // not compared with the document.
            if (doc.chave.isEmpty()) e += QStringLiteral("SEM CHAVE, ");
            else if (doc.chave.size() != 44) e += QStringLiteral("CHAVE INVÁLIDA, ");
        }
        // The CFOP is the same extra column BlocoD writes to D190.
        direcao(doc.tipo, T(d.value(DocumentoColunas + 2)), e);
        if (doc.emissao > doc.entrada) e += QStringLiteral("DT.MOVTO<DT.EMISSÃO, ");
        // Type "2" is shown as an entry, any other as an exit.
        if (!e.isEmpty())
            erros.push_back({doc.numero, doc.tipo == QLatin1String("2") ? QStringLiteral("ENTRADA") : QStringLiteral("SAÍDA"), doc.modelo, e,
                             doc.emissao, doc.idMovimento});
    }

    QSqlQuery p = dmSYS->Executa(QLatin1String(ParticipantesPeriodo), {op.inicio, op.fim});
    while (p.next()) {
        const Participante pa = LeParticipante(p);
        if (andamento) andamento(QStringLiteral("Checando Destinatário ") + pa.nome);
        // Reports the missing code that would make Bloco0 throw, for participants with a city
        // registered. One with no city name is caught by the test below, so a participant can give
        // two lines. Both kinds have no date and an ID of 0, as no single document is behind them.
        if (pa.codCidade > 0 && pa.codigoIbge.isEmpty())
            erros.push_back({QStringLiteral("IBGE"), QStringLiteral("ERRO"), QString(),
                             QStringLiteral("Cidade:") + pa.cidade + QStringLiteral(" UF:") + pa.estado + QStringLiteral(" S/código IBGE, "),
                             QDate(), 0});
        QString e;
        if (pa.cpfCnpj.isEmpty()) e += QStringLiteral("CNPJ Inválido, ");
        if (pa.cidade.isEmpty()) e += QStringLiteral("CIDADE/UF Inválida, ");
        if (!e.isEmpty())
            erros.push_back({QStringLiteral("CLI/FOR"), QStringLiteral("ERRO"), QString(), pa.nome + QStringLiteral(": ") + e, QDate(), 0});
    }
    return erros;
}

} // namespace SpedFiscal
