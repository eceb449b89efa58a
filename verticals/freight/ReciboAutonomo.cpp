/*
 * Builds the payment receipts of self-employed freight owners and lays them out as a report.
 * LeitorRecibos opens a cursor over the owners matching the filter and, on each call of proximo,
 * sums one owner's freights and taxes, adds the register data and returns the copies to print.
 * DefinicaoRecibos feeds those packets to the report while the pages are laid out, and Recibos
 * collects them all in memory instead. The sums and the owner's data come from statements prepared
 * once in the constructor and run again for each owner.
 */
#include "verticals/freight/ReciboAutonomo.h"

#include "framework/Parametros.h"
#include "framework/ExecutaSql.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Formatacao.h"
#include "platform/core/ValidadorDocumento.h"
#include "platform/report/Definicao.h"
#include "platform/report/FontePacotes.h"

#include <QSqlQuery>

#include <QHash>
#include <QMap>

#include <algorithm>
#include <memory>

namespace Frete {

// Sums the earnings column; a receipt without lines gives zero.
Currency Recibo::proventos() const
{
    Currency t;
    for (const LinhaRecibo& l : linhas) t += l.provento;
    return t;
}

// The counterpart of proventos for the deductions column, which holds positive amounts.
Currency Recibo::descontos() const
{
    Currency t;
    for (const LinhaRecibo& l : linhas) t += l.desconto;
    return t;
}

namespace {

// Null sums, as SUM gives over no rows, become zero.
Currency moeda(const QVariant& v) { return v.isNull() ? Currency() : Currency::deTextoOuZero(v.toString()); }

// The owner's data printed on the receipt (the name too), by a statement prepared once per run.
const QString SqlDadosProprietario = QStringLiteral(
    "SELECT E.ENDERECO, E.NUMERORUA, E.COMPLEMENTO, E.BAIRRO, E.CIDADE, E.ESTADO, E.CPFCNPJ, E.RG, E.INSCESTADUAL, T.INSCRICAOINSS, E.NOME "
    "FROM VW_CLIFORENDERECO E LEFT JOIN TRA_CLIFOR T ON T.ID_CLIFOR = E.ID_CLIFOR WHERE E.ID_CLIFOR = ?");

// False when the owner is not in the register.
bool dadosProprietario(ComandoPreparado& consulta, Recibo& r)
{
    // The owner's key must already be in `r`; the other fields are filled from the row found.
    QSqlQuery& q = consulta.executa({r.idProprietario});
    if (!q.next()) return false;
    auto t = [&q](int i) { return q.value(i).toString().trimmed(); };
    // The name is the last column of the statement, so it has index 10; the indexes here follow
    // the SELECT list.
    r.nome = t(10);
    // A house number not filled in is not printed (it would read "0").
    r.endereco = t(0) + QLatin1Char(' ') + (q.value(1).isNull() ? QString() : t(1)) + QLatin1Char(' ') + t(2) + QStringLiteral(" - ") + t(3) + QStringLiteral(" - ") + t(4) +
                 QStringLiteral(", ") + t(5);
    const QString doc = t(6);
    // Length alone decides, so the document is expected as bare digits: 11 go to the CPF mask with
    // the RG, 14 to the CNPJ mask with the state registration. An empty document is treated as a
    // CPF.
    if (doc.size() < 12) {
        r.documento = FormataMascara(QStringLiteral("999.999.999-99;0;_"), doc);
        r.tituloDocumento = QStringLiteral("CPF:");
        r.tituloRegistro = QStringLiteral("RG:");
        r.registro = t(7);
    } else {
        r.documento = FormataMascara(QStringLiteral("99.999.999/9999-99;0;_"), doc);
        r.tituloDocumento = QStringLiteral("CNPJ:");
        r.tituloRegistro = QStringLiteral("IE:");
        r.registro = t(8);
    }
    r.inscricaoInss = t(9);
    return true;
}

// The freights of the filter, as conditions on TRA_FRETE F after the owner's (the index on owner
// and date reads just the owner's freights of the period), and their values.
struct CondicaoFretesRecibo {
    // Starts with AND, so it can only follow another condition, and its placeholders must stay in
    // the order of `valores`.
    QString sql;
    QVariantList valores;
};

CondicaoFretesRecibo condicaoFretesRecibo(const FiltroRecibo& f)
{
    // Any situation other than "A" is read as "F", so a deleted freight never enters a receipt.
    CondicaoFretesRecibo c{QStringLiteral(" AND F.DATA >= ? AND F.DATA <= ? AND F.STATUS = ?"),
                           {f.inicio, f.fim, f.situacao == QLatin1String("A") ? QStringLiteral("A") : QStringLiteral("F")}};
    // The freight's number, as the freight window presets it.
    if (f.numeroFrete > 0) {
        // Appended last, giving a fourth value after start, end and state.
        c.sql += QStringLiteral(" AND F.NUMERO = ?");
        c.valores << f.numeroFrete;
    }
    return c;
}

} // namespace

// The state of one run: the open owner cursor, the two prepared statements and the values bound
// again for each owner. It is single pass; reading again takes a new LeitorRecibos.
struct LeitorRecibos::Estado {
    FiltroRecibo filtro;
    bool liquido = false;
    int taxa1 = 0, taxa2 = 0;
    QHash<int, QString> impostos;
    QVariantList valoresFretes;
    QSqlQuery donos;
    std::unique_ptr<ComandoPreparado> somas, dados;
};

// Prepares the whole run but reads no receipt yet: settings and tax names first, then the owner
// cursor, then the statements proximo will execute.
LeitorRecibos::LeitorRecibos(const FiltroRecibo& f) : m(std::make_unique<Estado>())
{
    m->filtro = f;
    const ParametrosLidos p({QStringLiteral("TR_BC"), QStringLiteral("TR_TXADM1"), QStringLiteral("TR_TXADM2")});
    // With TR_BC at 2 the fee is already out of the tax bases, so the receipt shows the freight
    // net of it too; see the lines skipped in proximo.
    m->liquido = p.Inteiro(QStringLiteral("TR_BC")) == 2;
    m->taxa1 = p.Inteiro(QStringLiteral("TR_TXADM1"));
    m->taxa2 = p.Inteiro(QStringLiteral("TR_TXADM2"));
    {
        // The names are loaded once and looked up per line, cut to 21 characters for the printout.
        // A kind missing here is left off the receipts.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODIMPOSTO, NOME FROM TRA_TIPOIMPOSTO"));
        while (q.next()) m->impostos.insert(q.value(0).toInt(), q.value(1).toString().trimmed().left(21));
    }
    const CondicaoFretesRecibo c = condicaoFretesRecibo(f);
    m->valoresFretes = c.valores;
    // The owners with freights of the filter, in the order the receipts are filed (by name, then
    // key), read as the receipts are printed.
    QString sql = QStringLiteral("SELECT C.ID_CLIFOR FROM CLF_CLIFOR C WHERE EXISTS (SELECT 1 FROM TRA_FRETE F WHERE F.CODPROPRIETARIO = C.ID_CLIFOR") +
                  c.sql + QLatin1Char(')');
    // Values are bound by position: the freight conditions sit inside the EXISTS and come first,
    // so the owner and person values may only be appended after them.
    QVariantList v = c.valores;
    if (f.idProprietario > 0) {
        sql += QStringLiteral(" AND C.ID_CLIFOR = ?");
        v << f.idProprietario;
    }
    if (!f.pessoa.isEmpty()) {
        sql += QStringLiteral(" AND C.PESSOA = ?");
        v << f.pessoa;
    }
    // The trimmed name sets the order, and the key settles equal names so that the sequence is the
    // same on each run.
    m->donos = dmSYS->Executa(sql + QStringLiteral(" ORDER BY TRIM(C.NOME), C.ID_CLIFOR"), v);
    // One owner's freight values (code 0) and withheld taxes per kind.
    if (f.numeroFrete > 0) {
        // One freight: read from it and its tax rows. The taxes are joined from the freights (an
        // outer join keeps the freights first: the inner join made the engine read every tax row
        // of the table).
        m->somas = std::make_unique<ComandoPreparado>(
            dmSYS->SQLConn,
            QStringLiteral("SELECT 0, SUM(F.VALORTOTAL), SUM(COALESCE(F.VALORTOTAL, 0) - COALESCE(F.VALORTXADM, 0)) FROM TRA_FRETE F "
                           "WHERE F.CODPROPRIETARIO = ?") +
                c.sql +
                QStringLiteral(" UNION ALL SELECT I.CODIMPOSTO, SUM(I.VALOR), SUM(I.VALOR) FROM TRA_FRETE F "
                               "LEFT JOIN TRA_FRETE_IMPOSTO I ON I.CODFRETE = F.CODFRETE WHERE F.CODPROPRIETARIO = ?") +
                c.sql + QStringLiteral(" GROUP BY 1"));
    } else {
        // A period: the owner's sums by day (the folded rows and the changes not yet folded).
        ConsolidaPendentes(dmSYS->SQLConn, QStringLiteral("TRA_RPA_DIA_MOV"), QStringLiteral("TRA_CONSOLIDA_RPA"));
        // No freight number is set in this branch, so the stored values are exactly start, end and
        // state, which fit the three placeholders after the owner.
        const QString dias = QStringLiteral(" WHERE CODPROPRIETARIO = ? AND DATA >= ? AND DATA <= ? AND STATUS = ?");
        // Both halves take the same four values, as in the single-freight statement, so proximo
        // can bind one doubled list to either. The columns also agree: code, total, net.
        m->somas = std::make_unique<ComandoPreparado>(
            dmSYS->SQLConn, QStringLiteral("SELECT CODIGO, SUM(VALORTOTAL), SUM(VALORLIQUIDO) FROM (SELECT CODIGO, VALORTOTAL, VALORLIQUIDO "
                                           "FROM TRA_RPA_DIA") +
                                dias + QStringLiteral(" UNION ALL SELECT CODIGO, VALORTOTAL, VALORLIQUIDO FROM TRA_RPA_DIA_MOV") + dias +
                                QStringLiteral(") GROUP BY 1"));
    }
    m->dados = std::make_unique<ComandoPreparado>(dmSYS->SQLConn, SqlDadosProprietario);
}

// Defined here, where Estado is complete; a unique_ptr cannot destroy a type that is only
// declared.
LeitorRecibos::~LeitorRecibos() = default;

// Returns the copies for the next owner who has something to print, passing over the others. An
// empty list therefore means the end of the run, and callers rely on that to stop.
QList<Recibo> LeitorRecibos::proximo()
{
    while (m->donos.next()) {
        Recibo r;
        r.idProprietario = m->donos.value(0).toInt();
        // The map is sorted by code, which puts the freight (0) on the first line and the taxes
        // after it in ascending order.
        QMap<int, std::pair<QVariant, QVariant>> somas;   // code (0 the freight, else the tax kind) → total, net
        {
            // The list is doubled because both halves of the UNION repeat the owner and freight
            // conditions. For one freight that means owner, start, end, state and number, twice.
            const QVariantList valores = QVariantList{r.idProprietario} + m->valoresFretes;
            QSqlQuery& q = m->somas->executa(valores + valores);
            // A single freight without tax rows comes out of the outer join with a null code; that
            // row is dropped here, since toInt would make it 0 and overwrite the freight's own
            // sum.
            while (q.next())
                if (!q.value(0).isNull()) somas.insert(q.value(0).toInt(), {q.value(1), q.value(2)});
        }
        for (auto it = somas.cbegin(); it != somas.cend(); ++it) {
            const int codigo = it.key();
            const auto& [total, liquido] = it.value();
            // A line whose amounts sum to nothing, and a tax of no registered kind, are not printed.
            if (total.isNull() || moeda(total) <= Currency()) continue;
            if (codigo != 0 && !m->impostos.contains(codigo)) continue;
            // In net mode the fee has already been taken off the freight line. With a total of
            // 1000 and a fee of 50 the line shows 950; listing the 50 as a deduction as well would
            // take it off twice.
            if (m->liquido && codigo > 0 && (codigo == m->taxa1 || codigo == m->taxa2)) continue;
            LinhaRecibo l;
            l.codigo = codigo;
            // Code 0 is the freight and goes to the earnings; any other code is a tax and goes to
            // the deductions.
            l.descricao = codigo == 0 ? QStringLiteral("FRETE") : m->impostos.value(codigo);
            (codigo != 0 ? l.desconto : l.provento) = m->liquido ? moeda(liquido) : moeda(total);
            r.linhas << l;
        }
        // The lines are tested first, so the owner's data is not queried when there is nothing to
        // print. An owner missing from the register is skipped as well.
        if (r.linhas.isEmpty() || !dadosProprietario(*m->dados, r)) continue;
        QList<Recibo> vias;
        // A count of zero or less still gives one copy. The copies differ only in their number,
        // which is printed after the name.
        for (int via = 1; via <= std::max(1, m->filtro.vias); ++via) {
            r.via = via;
            vias << r;
        }
        return vias;
    }
    return {};
}

// Reads the whole run into memory, with an owner's copies next to each other.
QList<Recibo> Recibos(const FiltroRecibo& f)
{
    LeitorRecibos leitor(f);
    QList<Recibo> r;
    for (QList<Recibo> vias = leitor.proximo(); !vias.isEmpty(); vias = leitor.proximo()) r << vias;
    return r;
}

// Without a configuration row the fields stay empty, and the receipt prints with a blank company.
EmpresaRecibo LeEmpresaRecibo()
{
    EmpresaRecibo e;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 RAZAO, ENDERECO, NUMERO, CIDADE, TELEFONE, CNPJ FROM ECF_CONFIGURACAO"));
    if (!q.next()) return e;
    e.nome = q.value(0).toString().trimmed();
    // A company without a street number has none printed (not 0).
    e.endereco = (q.value(1).toString().trimmed() + QLatin1Char(' ') + (q.isNull(2) ? QString() : q.value(2).toString().trimmed())).trimmed();
    e.cidade = q.value(3).toString().trimmed();
    e.telefone = q.value(4).toString().trimmed();
    const QString cnpj = q.value(5).toString().trimmed();
    // Only a CNPJ of 14 characters is masked; one of another length, such as one stored with its
    // punctuation, is printed as it stands.
    e.cnpj = cnpj.size() == 14 ? FormataMascara(ValidadorDocumento::MascaraCNPJ, cnpj) : cnpj;
    return e;
}

// A balance of zero or less gives no text, since the sentence declares an amount received.
// Otherwise the amount appears both in figures and in words.
QString TextoRecibo(const EmpresaRecibo& e, Currency saldo)
{
    if (saldo <= Currency()) return QString();
    return QStringLiteral("     Recebi de empresa ") + e.nome + QStringLiteral(", inscrita no CNPJ ") + e.cnpj + QStringLiteral(", estabelecida na ") +
           e.endereco + QLatin1Char(' ') + e.cidade + QStringLiteral(", a importância líquida de R$ ") + saldo.formatado(2, true) + QStringLiteral(" (") +
           ValorExtenso(saldo, QStringLiteral("Real"), QStringLiteral("Reais"), QStringLiteral("Centavo"), QStringLiteral("Centavos")).toLower() +
           QStringLiteral(") com os descontos em conformidade com a lei, referente a Prestação de Serviços no período acima referido.");
}

namespace {

// The names the layout binds to. Their order must match the values acrescentaRecibo adds, as those
// carry no names: a new field goes in the same place in both.
const QStringList CamposRecibo = {QStringLiteral("CHAVE"), QStringLiteral("NOME"), QStringLiteral("ENDERECO"), QStringLiteral("INSS"),
                                  QStringLiteral("TITDOC"), QStringLiteral("DOC"), QStringLiteral("TITREG"), QStringLiteral("REG"),
                                  QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("PROVENTO"), QStringLiteral("DESCONTO"),
                                  QStringLiteral("TOTPROV"), QStringLiteral("TOTDESC"), QStringLiteral("SALDO"), QStringLiteral("TEXTO"),
                                  QStringLiteral("BRANCOS")};

// The printout's rows of one receipt (one per line), grouped by `chave`.
void acrescentaRecibo(Relatorio::TabelaMemoria& dados, int chave, const Recibo& r, const EmpresaRecibo& e)
{
    auto rs = [](const Currency& c) { return QStringLiteral("R$ ") + c.formatado(2, true); };
    QStringList texto;
    // An empty text yields no lines at all; otherwise each piece is justified to 103 characters,
    // the width meant for the TEXTO field.
    for (const QString& l : TextoRecibo(e, r.saldo()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) texto << JustificaTexto(l, 103);
    // Every receipt is as tall as one of seven lines.
    const int brancos = std::max<qsizetype>(0, 7 - r.linhas.size());
    // Each row repeats the receipt's heading, totals and text, because the group's header and
    // footer read their fields from the rows. Zero amounts are left blank in the line columns, but
    // the totals are always printed.
    for (const LinhaRecibo& l : r.linhas)
        dados.acrescenta({chave, r.nome + QStringLiteral(" - via ") + QString::number(r.via), r.endereco, r.inscricaoInss, r.tituloDocumento,
                          r.documento, r.tituloRegistro, r.registro, l.codigo, l.descricao,
                          l.provento > Currency() ? l.provento.formatado(2, true) : QString(),
                          l.desconto > Currency() ? l.desconto.formatado(2, true) : QString(), rs(r.proventos()), rs(r.descontos()),
                          rs(r.saldo()), texto.join(QLatin1Char('\n')), brancos});
}

} // namespace

// Builds the layout and hands over the means to read the data, not the data itself. The queries of
// the LeitorRecibos constructor do run here; the receipts are read later.
Relatorio::Definicao DefinicaoRecibos(const FiltroRecibo& f, const EmpresaRecibo& e)
{
    using namespace Relatorio;
    // The receipts are read owner by owner as the pages are laid out.
    auto leitor = std::make_shared<LeitorRecibos>(f);
    // Shared with the callback so that the numbering goes on from one packet to the next. Every
    // copy gets its own key; with one key per owner, two copies would merge into a single group.
    auto chave = std::make_shared<int>(0);
    // Each call adds one owner's copies, and false tells the source there are no more. The
    // callback owns the reader through the shared pointer, as it runs after this function has
    // returned; the company data is captured by value for the same reason.
    auto dados = std::make_shared<FontePacotes>(CamposRecibo, [leitor, chave, e](TabelaMemoria& t) {
        const QList<Recibo> vias = leitor->proximo();
        for (const Recibo& r : vias) acrescentaRecibo(t, (*chave)++, r, e);
        return !vias.isEmpty();
    });
    const QString periodo = f.inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ") + f.fim.toString(QStringLiteral("dd/MM/yyyy"));
    Definicao d;
    d.titulo = QStringLiteral("Recibo de Pagamento de Autônomo");
    d.dados = dados;
    Grupo g;
    // A change of CHAVE closes one receipt and starts the next.
    g.campoQuebra = QStringLiteral("CHAVE");
    // Positions are relative to the band: the column titles start at 40 and are 5 high, so they
    // end at 45, just inside it.
    g.cabecalho.altura = 46;
    g.cabecalho.texto({0, 0, 190, 6}, QStringLiteral("RECIBO DE PAGAMENTO DE AUTÔNOMOS")).negrito().tamanho(11).alinha(Alinhamento::Centro);
    g.cabecalho.texto({0, 7, 190, 5}, e.nome).negrito().tamanho(9);
    g.cabecalho.texto({0, 12, 190, 5}, e.endereco + QStringLiteral(" - ") + e.cidade + QStringLiteral(" - Fone: ") + e.telefone +
                                           QStringLiteral("  -  CNPJ: ") + e.cnpj)
        .tamanho(8);
    g.cabecalho.texto({0, 17, 190, 5}, QStringLiteral("Período: ") + periodo).tamanho(8);
    g.cabecalho.texto({0, 23, 18, 5}, QStringLiteral("Nome:")).negrito().tamanho(8);
    g.cabecalho.campo({18, 23, 120, 5}, QStringLiteral("NOME")).tamanho(8);
    g.cabecalho.texto({0, 28, 18, 5}, QStringLiteral("Endereço:")).negrito().tamanho(8);
    g.cabecalho.campo({18, 28, 172, 5}, QStringLiteral("ENDERECO")).tamanho(8);
    g.cabecalho.texto({0, 33, 18, 5}, QStringLiteral("Insc.INSS:")).negrito().tamanho(8);
    g.cabecalho.campo({18, 33, 40, 5}, QStringLiteral("INSS")).tamanho(8);
    g.cabecalho.campo({60, 33, 12, 5}, QStringLiteral("TITDOC")).negrito().tamanho(8);
    g.cabecalho.campo({72, 33, 45, 5}, QStringLiteral("DOC")).tamanho(8);
    g.cabecalho.campo({120, 33, 10, 5}, QStringLiteral("TITREG")).negrito().tamanho(8);
    g.cabecalho.campo({130, 33, 60, 5}, QStringLiteral("REG")).tamanho(8);
    g.cabecalho.texto({0, 40, 20, 5}, QStringLiteral("Código")).negrito().tamanho(8);
    g.cabecalho.texto({20, 40, 100, 5}, QStringLiteral("Descrição do evento")).negrito().tamanho(8);
    g.cabecalho.texto({120, 40, 35, 5}, QStringLiteral("Proventos")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    g.cabecalho.texto({155, 40, 35, 5}, QStringLiteral("Descontos")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    // The footer grows as lines are missing: 3 lines leave BRANCOS at 4, for a height of 62 + 4 *
    // 4 = 78. With seven lines or more it stays at 62.
    g.rodape.alturaDe = [](const Contexto& c) { return 62 + 4.0 * c.valor(QStringLiteral("BRANCOS")).toInt(); };
    g.rodape.altura = 62;
    g.rodape.texto({90, 2, 40, 5}, QStringLiteral("Total de Proventos:")).tamanho(8);
    g.rodape.campo({130, 2, 60, 5}, QStringLiteral("TOTPROV")).tamanho(8).alinha(Alinhamento::Direita);
    g.rodape.texto({90, 7, 40, 5}, QStringLiteral("Total de Descontos:")).tamanho(8);
    g.rodape.campo({130, 7, 60, 5}, QStringLiteral("TOTDESC")).tamanho(8).alinha(Alinhamento::Direita);
    g.rodape.texto({90, 12, 40, 5}, QStringLiteral("Saldo Líquido:")).negrito().tamanho(8);
    g.rodape.campo({130, 12, 60, 5}, QStringLiteral("SALDO")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    // The text may wrap within 18 units, from 20 to 38, which keeps it clear of the date at 44.
    g.rodape.campo({0, 20, 190, 18}, QStringLiteral("TEXTO")).tamanho(8).quebra();
    // The date printed is the one chosen in the filter, not the day of printing.
    const QString data = (e.cidade + QStringLiteral(", ") + DataExtenso(f.dataRecibo)).toUpper();
    g.rodape.texto({0, 44, 110, 5}, data).tamanho(8);
    // The line for the owner's signature, with its caption just below.
    g.rodape.linha({110, 48}, {190, 48});
    g.rodape.texto({110, 49, 80, 5}, QStringLiteral("PROPRIETÁRIO")).tamanho(8).alinha(Alinhamento::Centro);
    // The group is copied into the definition, so it has to be complete by now; later changes to
    // `g` would be lost.
    d.grupos.push_back(g);
    d.detalhe.altura = 4.5;
    // The columns start at the same offsets as their titles in the group header (0, 20, 120 and
    // 155); moving one means moving the other.
    d.detalhe.campo({0, 0, 20, 4.5}, QStringLiteral("CODIGO")).tamanho(8);
    d.detalhe.campo({20, 0, 100, 4.5}, QStringLiteral("DESCRICAO")).tamanho(8);
    d.detalhe.campo({120, 0, 35, 4.5}, QStringLiteral("PROVENTO")).tamanho(8).alinha(Alinhamento::Direita);
    d.detalhe.campo({155, 0, 35, 4.5}, QStringLiteral("DESCONTO")).tamanho(8).alinha(Alinhamento::Direita);
    return d;
}

} // namespace Frete
