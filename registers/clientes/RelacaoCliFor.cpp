/*
 * Turns a customer or supplier filter into printed lists, letters and labels. The filter becomes
 * one SQL statement with positional values; its rows are checked again, shaped into a flat
 * in-memory dataset and then handed to a report definition or a label writer. The dataset's fields
 * have to be defined before it is filled, and the same reference date should go to the receivables
 * summary and to the selection, because both measure days from it. DOC1, DOC2 and NOMEFANTASIA
 * change meaning with the model, and the selection returns the heading that suits them. A single
 * process-wide callback opens the contracts list.
 */
#include "registers/clientes/RelacaoCliFor.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Formatacao.h"
#include "platform/core/Texto.h"
#include "platform/data/DataSet.h"
#include "platform/devices/DocumentoTexto.h"
#include "platform/report/FonteDados.h"

#include <QImage>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace RelacaoCliFor {

namespace {

using Relatorio::Alinhamento;
using Relatorio::Banda;
using Relatorio::Contexto;
using Relatorio::Definicao;

// Holds the one callback that DefineRelacaoContratos sets and AbreRelacaoContratos runs. The
// function-local static is built on first use, so registration works even while other static
// objects are still being initialised.
std::function<void()>& ganchoRelacaoContratos()
{
    static std::function<void()> g;
    return g;
}

// The fixed label models, by number.
const char* const kNomesEtiquetaRelacao[] = {"Matricial 89 x 23 (1 carreira)",
                                             "Matricial 89 x 23 (2 carreiras)",
                                             "Matricial 89 x 23 (3 carreiras)",
                                             "Matricial 70 x 23 (1 carreira)",
                                             "Matricial 70 x 23 (2 carreiras)",
                                             "J.Tinta/Laser 25 x 63 (3 col) - A4",
                                             "J.Tinta/Laser 25 x 66 (3 col) - Carta",
                                             "J.Tinta/Laser (2 carreiras)"};

// Month and day as one number (0101 .. 1231) for the birthday tests.
int mesDiaRelacao(const QDate& d) { return d.month() * 100 + d.day(); }

// Inside the period, both ends included; a period whose start comes after its end crosses the
// year end (20/12 to 10/01).
bool noPeriodoRelacao(int valor, int inicio, int fim)
{
    // With 20/12 to 10/01 the ends are 1220 and 110, so the second test applies: 1225 passes as at
    // or after the start, 105 passes as at or before the end, and 615 fails both.
    return inicio <= fim ? (valor >= inicio && valor <= fim) : (valor >= inicio || valor <= fim);
}

// A date as the lists print it, "dd/MM/yyyy" (empty when unknown), written out directly: the
// selection writes two a row.
QString dataRelacao(const QDate& d)
{
    // An invalid date stops here, before its parts are turned into digits; the callers append the
    // result to a label, which then stands alone.
    if (!d.isValid()) return {};
    const int dia = d.day(), mes = d.month(), ano = d.year();
    const char16_t t[] = {char16_t(u'0' + dia / 10),          char16_t(u'0' + dia % 10),        u'/',
                          char16_t(u'0' + mes / 10),          char16_t(u'0' + mes % 10),        u'/',
                          char16_t(u'0' + ano / 1000 % 10),   char16_t(u'0' + ano / 100 % 10),
                          char16_t(u'0' + ano / 10 % 10),     char16_t(u'0' + ano % 10)};
    // The array has no terminating zero, so the length of 10 must be given; the constructor copies
    // the characters, which lets the local array go. 5 March 2024 comes out as "05/03/2024".
    return QString(reinterpret_cast<const QChar*>(t), 10);
}

// The columns of the selection's statement by name, each name looked up once.
class ColunasRelacao {
public:
    // The record is taken here once, so the query must already have been executed. Only a
    // reference to the query is kept, so it must outlive this object; in return, the same object
    // reads whichever row the query currently stands on.
    explicit ColunasRelacao(const QSqlQuery& q) : m_q(q), m_registro(q.record()) {}
    QVariant valor(const char* campo)
    {
        auto it = m_indices.find(campo);
        if (it == m_indices.end()) it = m_indices.insert(campo, m_registro.indexOf(QLatin1String(campo)));
        // A name that the statement does not select has index -1 and yields an invalid value,
        // which texto turns into an empty string instead of failing.
        return m_q.value(*it);
    }
    QString texto(const char* campo)
    {
        const QVariant v = valor(campo);
        // NULL and blank both come out as an empty string, so callers test isEmpty alone; trimming
        // also removes the padding of fixed-width columns.
        return v.isNull() ? QString() : v.toString().trimmed();
    }

private:
    const QSqlQuery& m_q;
    QSqlRecord m_registro;
    // The keys are bare pointers, compared by address and not by their characters. Callers must
    // therefore pass string literals or other text that stays put and unchanged while this object
    // lives.
    QHash<const char*, int> m_indices;
};

} // namespace

QStringList NomesModelos(bool comContratos)
{
    QStringList m{QStringLiteral("Relação com Endereço/Telefone"),
                  QStringLiteral("Relação com Telefones"),
                  QStringLiteral("Relação com Endereço/Telefone/Documentos"),
                  QStringLiteral("Etiqueta"),
                  QStringLiteral("Carta"),
                  QStringLiteral("Relação com email"),
                  QStringLiteral("Relação com Dt.Nascimento/Documentos"),
                  QStringLiteral("Relação com Nome, CPF, PIS")};
    // The contracts entry goes last, so its presence or absence does not shift the positions of
    // the eight names before it.
    if (comContratos) m << QStringLiteral("Relação Cliente/Contrato");
    return m;
}

// Number of labels side by side in one printed row for the matrix writers: 1 for models 1 and 4, 3
// for model 3, and 2 for any other number.
int ModeloEtiqueta::etiquetasPorLinha() const
{
    switch (numero) {
    case 1:
    case 4: return 1;
    case 3: return 3;
    default: return 2;
    }
}

// Label width in characters, not millimetres: the matrix writers pad each text to it, 57 for the
// 89 x 23 models (1 to 3) and 46 otherwise.
int ModeloEtiqueta::largura() const { return numero >= 1 && numero <= 3 ? 57 : 46; }

// Used by MontaSelecao to turn a starting position on the sheet into a number of blank records. A
// configured model brings its own row count; the fixed ones use 11.
int ModeloEtiqueta::limiteLinhas() const { return idConfigurado > 0 ? linhas : 11; }

int ModeloEtiqueta::limiteColunas() const
{
    if (idConfigurado > 0) return colunas;
    return numero == 8 ? 2 : 3;
}

std::vector<ModeloEtiqueta> ModelosEtiqueta()
{
    // The list opens with one default-constructed, nameless entry. As the eight fixed models
    // follow in order, model n sits at index n, and the configured ones come after index 8.
    std::vector<ModeloEtiqueta> v(1);
    for (int i = 0; i < 8; ++i) {
        ModeloEtiqueta m;
        m.numero = i + 1;
        m.nome = QString::fromUtf8(kNomesEtiquetaRelacao[i]);
        v.push_back(m);
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_ETIQUETA, NOME, PAGINA_LARGURA, PAGINA_ALTURA, MARGEM_ESQUERDA, MARGEM_DIREITA, "
                                                "MARGEM_SUPERIOR, MARGEM_INFERIOR, ESPACO_COLUNAS, ALTURA_COLUNAS, NUMERO_LINHAS, "
                                                "NUMERO_COLUNAS FROM GER_CONFIGURA_ETIQUETA WHERE TIPO = 'C' AND ATIVO = 'S' "
                                                "ORDER BY ID_ETIQUETA"));
    while (q.next()) {
        ModeloEtiqueta m;
        m.idConfigurado = q.value(0).toInt();
        // The id is padded to three digits, so id 7 is listed as "Modelo 007: " followed by its
        // name.
        m.nome = QStringLiteral("Modelo %1: %2").arg(m.idConfigurado, 3, 10, QLatin1Char('0')).arg(q.value(1).toString().trimmed());
        m.paginaLargura = q.value(2).toDouble();
        m.paginaAltura = q.value(3).toDouble();
        m.margemEsquerda = q.value(4).toDouble();
        m.margemDireita = q.value(5).toDouble();
        m.margemSuperior = q.value(6).toDouble();
        m.margemInferior = q.value(7).toDouble();
        m.espacoColunas = q.value(8).toDouble();
        m.alturaColunas = q.value(9).toDouble();
        // A NULL or zero count reads as 0 and is raised to 1 here, because the column count later
        // divides the sheet's usable width and both counts multiply into the labels per page.
        m.linhas = std::max(1, q.value(10).toInt());
        m.colunas = std::max(1, q.value(11).toInt());
        v.push_back(m);
    }
    return v;
}

// Builds the text and its values side by side. The placeholders are positional, so each piece that
// adds a "?" must append its value at the same point; moving one without the other binds values to
// the wrong conditions. The date comes in as a parameter so that this statement and the checks in
// MontaSelecao measure from the same day.
Consulta MontaConsulta(const Filtro& f, const QDate& hoje)
{
    // The telephone list joins all of a record's phones and gets a row for each, while the other
    // models take just the main phone.
    const bool telefones = f.modelo == Telefones;
    Consulta c;
    QString& s = c.sql;
    // Each record with its person or company data and its main address and phone, joined by the
    // keys kept in CLF_CLIFORPRINCIPAL (the phone from the person's or the company's list, as the
    // record's kind says).
    s = QStringLiteral(
        "SELECT C.ID_CLIFOR, C.CODCF AS CODIGO, C.NOME, C.PESSOA, C.DTCADASTRO, C.SITE, C.EMAIL, "
        "CASE WHEN C.PESSOA = 'J' THEN TRIM(J.CNPJ) ELSE TRIM(F.CPF) END AS CPFCNPJ, CAT.NOME AS CATEGORIA, "
        "J.NOMEFANTASIA, J.INSCESTADUAL, F.RG, F.DTNASCIMENTO, EN.LOGRADOURO AS ENDERECO, EN.NUMERO AS NUMERORUA, EN.COMPLEMENTO, "
        "EN.CEP, B.NOME AS BAIRRO, CI.NOME AS CIDADE, CI.SIGLAESTADO AS ESTADO, ");
    // The transport member's INSS registration only for the list that prints it.
    const bool inss = f.modelo == CpfPis;
    // The column keeps its name in both cases, with a typed NULL when the table is not joined, so
    // the reader can ask for INSCRICAOINSS whatever the model. The contact columns below follow
    // the same pattern.
    s += inss ? QStringLiteral("TC.INSCRICAOINSS, ") : QStringLiteral("CAST(NULL AS VARCHAR(20)) AS INSCRICAOINSS, ");
    s += telefones ? QStringLiteral("T.DDD, T.NUMERO AS TELEFONE, T.TIPOTELEFONE, ")
                   : QStringLiteral("COALESCE(TF.DDD, TJ.DDD) AS DDD, COALESCE(TF.NUMERO, TJ.NUMERO) AS TELEFONE, TT.NOME AS TIPOTELEFONE, ");
    // The companies' contacts give rows of their own only for a birthday list that asked for them.
    const bool contatos = f.incluirContatos && f.aniversarioInicio.isValid() && f.aniversarioFim.isValid();
    s += contatos ? QStringLiteral("CT.NOME AS CONTATO, CT.DTNASCIMENTO AS DTNASC_CONTATO\n")
                  : QStringLiteral("CAST(NULL AS VARCHAR(50)) AS CONTATO, CAST(NULL AS DATE) AS DTNASC_CONTATO\n");
    s += QStringLiteral(
        "FROM CLF_CLIFOR C\n"
        "LEFT JOIN CLF_PESSOAFISICA F ON F.ID_CLIFOR = C.ID_CLIFOR\n"
        "LEFT JOIN CLF_PESSOAJURIDICA J ON J.ID_CLIFOR = C.ID_CLIFOR\n"
        "LEFT JOIN CLF_CLIFORPRINCIPAL P ON P.ID_CLIFOR = C.ID_CLIFOR\n"
        "LEFT JOIN CLF_CLIFORENDERECO EN ON EN.CODCLIFORENDERECO = P.CODCLIFORENDERECO\n"
        "LEFT JOIN CLF_BAIRRO B ON B.CODBAIRRO = EN.CODBAIRRO\n"
        "LEFT JOIN CLF_CIDADE CI ON CI.CODCIDADE = EN.CODCIDADE\n");
    // A record with three phones gives three rows here. One without phones still gives one row,
    // since the join is a left join, unless comTelefone removes it further down.
    if (telefones) s += QStringLiteral("LEFT JOIN VW_TELEFONE T ON T.ID_CLIFOR = C.ID_CLIFOR\n");
    else
        s += QStringLiteral("LEFT JOIN CLF_TELEFONE TF ON C.PESSOA = 'F' AND TF.CODTELEFONE = P.CODTELEFONE\n"
                            "LEFT JOIN CLF_TELEFONEJURIDICA TJ ON C.PESSOA = 'J' AND TJ.CODTELEFONEJURIDICA = P.CODTELEFONEJURIDICA\n"
                            "LEFT JOIN CLF_TIPOTELEFONE TT ON TT.CODTIPOTELEFONE = COALESCE(TF.CODTIPO, TJ.CODTIPO)\n");
    s += QStringLiteral("LEFT JOIN CLF_CATEGORIA CAT ON CAT.CODCATEGORIA = C.CODCATEGORIA\n");
    if (inss) s += QStringLiteral("LEFT JOIN TRA_CLIFOR TC ON TC.ID_CLIFOR = C.ID_CLIFOR\n");
    // The birth date test belongs in the join, not in the WHERE: there it merely leaves out
    // contacts without a date, while in the WHERE it would drop every record that has no such
    // contact, private persons included.
    if (contatos) s += QStringLiteral("LEFT JOIN CLF_TELEFONEJURIDICA CT ON CT.ID_CLIFOR = C.ID_CLIFOR AND CT.DTNASCIMENTO IS NOT NULL\n");
    // A comparison with NULL is not true in SQL, so records without a status need their own test
    // or they would vanish from the list.
    s += QStringLiteral("WHERE (C.STATUS <> 'E' OR C.STATUS IS NULL)");
    QVariantList& v = c.valores;
    // Type 'A' is accepted in both modes, so such a record appears among the customers and among
    // the suppliers.
    s += f.modo == 2 ? QStringLiteral(" AND C.TIPO IN ('A', 'F')") : QStringLiteral(" AND C.TIPO IN ('A', 'C')");
    if (f.comTelefone) s += telefones ? QStringLiteral(" AND T.NUMERO IS NOT NULL") : QStringLiteral(" AND COALESCE(TF.NUMERO, TJ.NUMERO) IS NOT NULL");
    if (f.naoSairDesativados) {
        // Records without a category are not deactivated ones.
        const int inativo = PegaParametroInteiro(QStringLiteral("CL_CATCLI_INATIVO"));
        if (inativo > 0) {
            s += QStringLiteral(" AND (C.CODCATEGORIA IS NULL OR C.CODCATEGORIA <> ?)");
            v << inativo;
        }
    }
    if (f.naoSairSpc)
        s += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM CLF_SPC S WHERE S.ID_CLIFOR = C.ID_CLIFOR AND S.INCEXC = 'I' "
                            "AND S.DTEXCLUSAO IS NULL)");
    switch (f.tipoCliente) {
    case 1: s += QStringLiteral(" AND C.PESSOA = 'J'"); break;
    case 2: s += QStringLiteral(" AND C.PESSOA = 'F'"); break;
    case 3: s += QStringLiteral(" AND F.SEXO = 'M'"); break;
    case 4: s += QStringLiteral(" AND F.SEXO = 'F'"); break;
    default: break;
    }
    const QString op = f.categoriaDiferente ? QStringLiteral("<>") : QStringLiteral("=");
    if (f.categoria1 > 0 && f.categoria2 > 0) {
        s += QStringLiteral(" AND (C.CODCATEGORIA %1 ? OR C.CODCATEGORIA %1 ?)").arg(op);
        v << f.categoria1 << f.categoria2;
    } else if (f.categoria1 > 0 || f.categoria2 > 0) {
        s += QStringLiteral(" AND C.CODCATEGORIA %1 ?").arg(op);
        // In this branch at most one of the two is positive, so the larger is the one that was
        // chosen, whichever of the two boxes it came from.
        v << std::max(f.categoria1, f.categoria2);
    }
    if (f.classificacao > 0) {
        s += QStringLiteral(" AND C.CODCLASSIFICACAOCF = ?");
        v << f.classificacao;
    }
    if (!f.cidade.isEmpty()) {
        s += QStringLiteral(" AND CI.NOME = ?");
        v << f.cidade;
    }
    if (!f.estado.isEmpty()) {
        s += QStringLiteral(" AND CI.SIGLAESTADO = ?");
        v << f.estado;
    }
    // Alternatives inside one list are joined by OR and the list as a whole by AND: two districts
    // give " AND (B.NOME = ? OR B.NOME = ?)" and two values. An empty list adds nothing, which
    // means no restriction.
    auto lista = [&](const QStringList& nomes, const QString& coluna) {
        if (nomes.isEmpty()) return;
        QStringList partes;
        for (const QString& n : nomes) {
            partes << coluna + QStringLiteral(" = ?");
            v << n;
        }
        s += QStringLiteral(" AND (") + partes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    };
    lista(f.bairros, QStringLiteral("B.NOME"));
    lista(f.clientes, QStringLiteral("C.NOME"));
    if (f.novosDesde.isValid()) {
        s += QStringLiteral(" AND C.DTCADASTRO >= ?");
        v << f.novosDesde;
    }
    if (f.aniversarioInicio.isValid() && f.aniversarioFim.isValid()) {
        const int m1 = f.aniversarioInicio.month(), m2 = f.aniversarioFim.month();
        // A period that crosses the year end takes the months from the first to December and from
        // January to the last.
        auto meses = [&](const QString& coluna) {
            // Each call returns text with two placeholders, so each call must also append the
            // pair; used for both the person and the contact, 20/12 to 10/01 binds 12, 1, 12, 1.
            v << m1 << m2;
            // Only months are compared here, which is coarser than the period asked for;
            // MontaSelecao applies the exact days afterwards. For 20/12 to 10/01 this reads month
            // >= 12 OR month <= 1, so 5 December still gets through and is dropped there.
            return QStringLiteral("(EXTRACT(MONTH FROM %1) %2 EXTRACT(MONTH FROM %1) <= ?)")
                .arg(coluna, m1 <= m2 ? QStringLiteral(">= ? AND") : QStringLiteral(">= ? OR"));
        };
        if (f.incluirContatos) {
            const QString pessoa = meses(QStringLiteral("F.DTNASCIMENTO"));
            s += QStringLiteral(" AND (") + pessoa + QStringLiteral(" OR ") + meses(QStringLiteral("CT.DTNASCIMENTO")) + QLatin1Char(')');
        } else {
            s += QStringLiteral(" AND ") + meses(QStringLiteral("F.DTNASCIMENTO"));
        }
    }
    // The last-purchase and largest-delay options read the customer's own receivables before any
    // look-up is joined, so that only the records they keep have their address, phones and the
    // rest looked up. The selection pass checks them again against the figures it was given.
    const QString receber = QStringLiteral("SELECT 1 FROM CNT_CONTA R WHERE R.ID_CLIFOR = C.ID_CLIFOR AND R.TIPO = 'R' "
                                           "AND (R.STATUS IS NULL OR R.STATUS <> 'E')");
    QStringList barram;   // any receivable that holds one of these leaves the record out
    QVariantList valoresBarram;
    if (f.atraso > 0) {
        // An open instalment is measured up to today. With a limit of 30, one due on 1 March and
        // unpaid on 31 March is 30 days late and already leaves the record out, because the limit
        // itself counts as too late.
        barram << QStringLiteral("(R.DTVENCIMENTO IS NOT NULL AND DATEDIFF(DAY FROM R.DTVENCIMENTO TO COALESCE(R.DTPAGAMENTO, CAST(? AS DATE))) >= ?)");
        valoresBarram << hoje << f.atraso;
    }
    if (f.dias > 0 && !f.ativos) {
        // Inactive: no purchase in the last days.
        barram << QStringLiteral("R.DTEMISSAO > ?");
        // With 30 days and today 31 March the limit is 1 March: a purchase on 2 March leaves the
        // record out, one on 1 March itself does not, which agrees with the day count in
        // MontaSelecao.
        valoresBarram << hoje.addDays(-f.dias);
    }
    // The barring conditions share one NOT EXISTS, so a single matching receivable of either kind
    // is enough to reject the record. Their values are appended together here, where the text that
    // uses them is added.
    if (!barram.isEmpty()) {
        s += QStringLiteral(" AND NOT EXISTS (") + receber + QStringLiteral(" AND (") + barram.join(QStringLiteral(" OR ")) + QStringLiteral("))");
        v << valoresBarram;
    }
    if (f.dias > 0 && f.ativos) {
        s += QStringLiteral(" AND EXISTS (") + receber + QStringLiteral(" AND R.DTEMISSAO >= ?)");
        // A purchase inside the period already proves that the customer bought, so the
        // new-customer test below is needed only when this one was not added.
        v << hoje.addDays(-f.dias);
    } else if (f.novosDesde.isValid()) {
        // New customers are listed only once they bought.
        s += QStringLiteral(" AND EXISTS (") + receber + QStringLiteral(" AND R.DTEMISSAO IS NOT NULL)");
    }
    if (f.somenteContratosAtivos)
        s += QStringLiteral(" AND EXISTS (SELECT 1 FROM TRB_CONTRATO K WHERE K.ID_CLIFOR = C.ID_CLIFOR AND K.SITUACAO = 'A')");
    // The record's own address is enough, and so is one held by any of its contacts; blank
    // addresses count as missing.
    if (f.somenteComEmail)
        s += QStringLiteral(" AND (COALESCE(TRIM(C.EMAIL), '') <> '' OR EXISTS (SELECT 1 FROM CLF_TELEFONEJURIDICA X "
                            "WHERE X.ID_CLIFOR = C.ID_CLIFOR AND COALESCE(TRIM(X.EMAIL), '') <> ''))");
    if (f.rota > 0) {
        QSqlQuery r = dmSYS->Executa(QStringLiteral("SELECT TIPOROTA FROM USR_ROTA WHERE CODROTA = ?"), {f.rota});
        // The route's kind decides what is compared: 'C' matches by city, 'B' by city and
        // district. Districts are compared by name, so one registered under two codes still
        // matches. A route that is not found, or of another kind, adds no condition.
        const QString tipo = r.next() ? r.value(0).toString().trimmed() : QString();
        if (tipo == QLatin1String("C")) {
            s += QStringLiteral(" AND EXISTS (SELECT 1 FROM USR_ROTA_DETALHE R WHERE R.CODROTA = ? AND R.CODCIDADE = EN.CODCIDADE)");
            v << f.rota;
        } else if (tipo == QLatin1String("B")) {
            s += QStringLiteral(" AND EXISTS (SELECT 1 FROM USR_ROTA_DETALHE R JOIN CLF_BAIRRO RB ON RB.CODBAIRRO = R.CODBAIRRO "
                                "WHERE R.CODROTA = ? AND R.CODCIDADE = EN.CODCIDADE AND R.CODCIDADE <> 0 AND R.CODBAIRRO <> 0 "
                                "AND RB.NOME = B.NOME)");
            v << f.rota;
        }
    }
    static const char* const ordens[] = {"C.CODCF",
                                         "C.NOME",
                                         "J.NOMEFANTASIA",
                                         "B.NOME, EN.LOGRADOURO",
                                         "EXTRACT(MONTH FROM F.DTNASCIMENTO), EXTRACT(DAY FROM F.DTNASCIMENTO)",
                                         "CI.NOME, B.NOME, EN.LOGRADOURO"};
    // An order outside 0 to 5 falls back to 1, the name. The text comes from the fixed table above
    // because column names cannot be bound as values.
    const int ordem = f.ordem >= 0 && f.ordem < 6 ? f.ordem : 1;
    // The record's id, so that the rows of one record (its contacts, its phones) follow it. Then
    // its address key, which orders nothing more (one main address a record) but names a looked-up
    // table: ordered by the record's own columns alone, the engine sorts the records first and then
    // looks up their addresses and phones in name order, a page read for almost every row once those
    // tables outgrow its cache; this way it looks them up in the record's order and sorts the rows.
    s += QStringLiteral("\nORDER BY ") + QLatin1String(ordens[ordem]) + QStringLiteral(", C.ID_CLIFOR, EN.CODCLIFORENDERECO");
    return c;
}

// Summarises the receivables once for all customers, so that the selection loop needs no query per
// record. A customer missing from a map is meaningful: no known purchase in one, no delay in the
// other.
Situacao CarregaSituacao(const QDate& hoje)
{
    Situacao s;
    // In one reading of the receivables: the last purchase (the latest issue of an instalment) and
    // the largest delay (days between due date and payment, or today for what is still open).
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR, MAX(DTEMISSAO), "
                                                "MAX(IIF(DTVENCIMENTO IS NULL, NULL, DATEDIFF(DAY FROM DTVENCIMENTO TO COALESCE(DTPAGAMENTO, CAST(? AS DATE))))) "
                                                "FROM CNT_CONTA WHERE TIPO = 'R' AND ID_CLIFOR IS NOT NULL "
                                                "AND (STATUS IS NULL OR STATUS <> 'E') GROUP BY ID_CLIFOR"),
                                 {hoje});
    while (q.next()) {
        const int id = q.value(0).toInt();
        const QDate ultima = q.value(1).toDate();
        // Receivables without any issue date give a NULL maximum and are not stored; looking the
        // id up later returns an invalid date, read as "never bought".
        if (ultima.isValid()) s.ultimaCompra.insert(id, ultima);
        const int d = q.value(2).toInt();
        // A NULL delay reads as 0 and payment ahead of time gives a negative number; neither is
        // stored, so the lookup's default of 0 stands for both.
        if (d > 0) s.maiorAtraso.insert(id, d);
    }
    return s;
}

// Must run before MontaSelecao, which fetches these fields by name. The text sizes are more than a
// declaration: they are the lengths at which the selection cuts its values.
void DefineCamposSelecao(DataSet& selecao)
{
    struct C {
        const char* nome;
        TipoCampo tipo;
        int tamanho;
    };
    const C campos[] = {{"CODIGO", TipoCampo::Inteiro, 0},   {"NOME", TipoCampo::Texto, 100},        {"NOMEFANTASIA", TipoCampo::Texto, 50},
                        {"ENDERECO", TipoCampo::Texto, 80},  {"BAIRRO", TipoCampo::Texto, 80},       {"CATEGORIA", TipoCampo::Texto, 50},
                        {"CIDADE", TipoCampo::Texto, 70},    {"CONTATO", TipoCampo::Texto, 50},      {"DTCADASTRO", TipoCampo::Texto, 20},
                        {"DTNASCIMENTO", TipoCampo::Data, 0}, {"DOC1", TipoCampo::Texto, 30},        {"DOC2", TipoCampo::Texto, 30},
                        {"FONE", TipoCampo::Texto, 25},      {"TIPOTELEFONE", TipoCampo::Texto, 30}, {"ATRASO", TipoCampo::Inteiro, 0},
                        {"ATIVO", TipoCampo::Inteiro, 0},    {"ID_CLIFOR", TipoCampo::Inteiro, 0}};
    for (const C& c : campos) selecao.adicionaCampo(QLatin1String(c.nome), c.tipo, c.tamanho);
    selecao.CreateDataSet();
    // Affects the display only: code 42 shows as 00042 while the field still holds the number.
    selecao.FieldByName(QStringLiteral("CODIGO")).setDisplayFormat(QStringLiteral("00000"));
}

// Fills the dataset with one record per row to print and returns the heading for the DOC1/DOC2
// column. That text belongs in the outrosDados that DefinicaoLista receives, where it also selects
// a column title. The statement narrows the rows; the loop then applies the figures of the
// receivables summary and the exact birthday period.
QString MontaSelecao(const Filtro& f, const Situacao& s, const QDate& hoje, DataSet& selecao,
                     const std::function<void(const QString&)>& andamento)
{
    selecao.EmptyDataSet();
    // The label positions already used on the first sheet are left blank.
    if (f.modelo == Etiqueta && !f.etiqueta.vazio()) {
        const int linha = std::max(1, f.linhaEtiqueta), coluna = std::max(1, f.colunaEtiqueta);
        // Sheets fill downwards, so on model 6 a start at column 2, row 3 gives (2 - 1) * 11 + (3
        // - 1) = 13 blanks. FolhaEtiquetas then places record 13 in column 13 / 11 = 1 and row 13
        // % 11 = 2, counted from zero, which is the requested place.
        const int brancos = f.etiqueta.matricial() ? (linha - 1) * f.etiqueta.limiteColunas() + (coluna - 1)
                                                   : (coluna - 1) * f.etiqueta.limiteLinhas() + (linha - 1);
        for (int i = 0; i < brancos; ++i) {
            // A record with no values still takes up a label position; the sheet writer skips its
            // empty texts.
            selecao.Append();
            selecao.Post();
        }
    }
    const bool aniversario = f.aniversarioInicio.isValid();
    const int anivIni = aniversario ? mesDiaRelacao(f.aniversarioInicio) : 0;
    const int anivFim = f.aniversarioFim.isValid() ? mesDiaRelacao(f.aniversarioFim) : 1230;
    // Repeats the condition under which MontaConsulta joins the contacts; in other cases the
    // contact columns are NULL and must not replace the person's data.
    const bool contatos = f.incluirContatos && aniversario && f.aniversarioFim.isValid();
    QString outros = QStringLiteral("Outros Dados");
    QSqlQuery emails(dmSYS->SQLConn);
    // Prepared once, outside the loop, and executed again with a new id for each record.
    if (f.modo == 1 && f.modelo == Email)
        emails.prepare(QStringLiteral("SELECT T.EMAIL FROM CLF_TELEFONEJURIDICA T WHERE T.ID_CLIFOR = ? AND NOT T.EMAIL IS NULL "
                                      "ORDER BY T.CODTELEFONEJURIDICA"));
    const Consulta c = MontaConsulta(f, hoje);
    QSqlQuery q = dmSYS->Executa(c.sql, c.valores);
    // Grids and reports see the list once it is whole.
    selecao.DisableControls();
    // Turns the controls back on when the function is left by any path, an exception included;
    // without it a failure in the loop would leave the bound views frozen.
    struct Religa {
        DataSet& d;
        ~Religa() { d.EnableControls(); }
    } religa{selecao};
    ColunasRelacao col(q);
    QString nomeAnterior, fantasiaAnterior;
    // The result list's fields, each looked up once.
    QHash<const char*, Campo*> campos;
    auto campo = [&](const char* nome) -> Campo& {
        // The reference points into the hash, where a new name starts as a null pointer, so the
        // field found is stored there and later rows skip the search by name.
        Campo*& c = campos[nome];
        if (!c) c = &selecao.FieldByName(QLatin1String(nome));
        return *c;
    };
    // Texts longer than the list's column (a long street with its number and complement) are cut.
    auto poe = [&](const char* nome, const QString& valor) {
        Campo& c = campo(nome);
        c.SetValue(valor.left(c.Size()));
    };
    while (q.next()) {
        const QString nome = col.texto("NOME");
        // Rows without a name are dropped before progress is reported, so the callback receives
        // only non-empty names.
        if (nome.isEmpty()) continue;
        if (andamento) andamento(nome);
        const int id = col.valor("ID_CLIFOR").toInt();
        const QDate ultima = s.ultimaCompra.value(id);
        // A customer with no known purchase counts as 999999 days, so it passes as inactive and
        // fails as active for any ordinary number of days.
        const int dias = ultima.isValid() ? int(ultima.daysTo(hoje)) : 999999;
        const int atraso = s.maiorAtraso.value(id, 0);
        const QString contato = col.texto("CONTATO");
        const bool temContato = contatos && !contato.isEmpty();
        // On a contact's row the birthday that counts is the contact's, and the period test, the
        // age and the printed date below all follow from it.
        const QDate nascimento = temContato ? col.valor("DTNASC_CONTATO").toDate() : col.valor("DTNASCIMENTO").toDate();
        if (f.atraso > 0 && atraso >= f.atraso) continue;
        // The limit itself satisfies both options: with 30 days, a last purchase exactly 30 days
        // ago is kept as active and also as inactive.
        if (f.dias > 0 && (f.ativos ? dias > f.dias : dias < f.dias)) continue;
        if (f.novosDesde.isValid() && !ultima.isValid()) continue;
        // This is where days are compared, after the statement has compared months. An unknown
        // birth date is not rejected here; when both ends of the period are given, the month
        // conditions have already removed such rows.
        if (aniversario && nascimento.isValid() && !noPeriodoRelacao(mesDiaRelacao(nascimento), anivIni, anivFim)) continue;

        selecao.Append();
        // Despite its name this field holds the number of days since the last purchase, with
        // 999999 for none, and not a yes or no.
        campo("ATIVO").SetAsInteger(dias);
        campo("ATRASO").SetAsInteger(atraso);
        campo("CODIGO").SetValue(col.valor("CODIGO"));
        campo("ID_CLIFOR").SetAsInteger(id);
        poe("NOME", nome);
        poe("CATEGORIA", col.texto("CATEGORIA"));
        // The contact's name borrows the trade name column, so the layouts need no column of their
        // own for contacts.
        QString fantasia = temContato ? contato : col.texto("NOMEFANTASIA");
        poe("ENDERECO", 
            (col.texto("ENDERECO") + QLatin1Char(' ') + col.texto("NUMERORUA") + QLatin1Char(' ') +
             col.texto("COMPLEMENTO"))
                .trimmed());
        // The parts a record lacks leave no separators behind ("," without a city, "CEP:" without a postcode).
        const QString cidade = col.texto("CIDADE"), uf = col.texto("ESTADO");
        // The state is appended only when there is one, giving "city, state" or the city alone.
        poe("CIDADE", uf.isEmpty() ? cidade : cidade + QStringLiteral(", ") + uf);
        const QString cep = col.texto("CEP");
        poe("BAIRRO", 
            (col.texto("BAIRRO") + (cep.isEmpty() ? QString() : QStringLiteral("  CEP: ") + FormataMascara(QStringLiteral("99999-999;0;_"), cep)))
                .trimmed());
        poe("TIPOTELEFONE", col.texto("TIPOTELEFONE"));
        campo("DTNASCIMENTO").SetAsDate(nascimento);
        const QString fone = col.texto("TELEFONE");
        poe("FONE", fone.isEmpty() ? QString() : QLatin1Char('(') + col.texto("DDD") + QLatin1Char(')') + fone);

        // These are the defaults. The blocks below overwrite them in turn, birthday first, then
        // site and email, then documents, and the last one that applies wins: a birthday list
        // printed with documents shows the documents. Changing their order changes what is
        // printed.
        QString doc1 = QStringLiteral("ULT.COMPRA.: ") + dataRelacao(ultima);
        QString doc2 = f.dias > 0 ? QStringLiteral("QTE. DIAS..: ") + (ultima.isValid() ? QString::number(dias) : QStringLiteral("NAO CONSTA"))
                                        : QStringLiteral("DT.CADASTRO: ") + dataRelacao(col.valor("DTCADASTRO").toDate());
        bool semNome = false;
        if (aniversario) {
            // The age the person completes in this year's birthday.
            const int idade = nascimento.isValid() ? hoje.year() - nascimento.year() : 0;
            const QString data = dataRelacao(nascimento);
            doc1 = QStringLiteral("NASCIMENTO.: ") + data;
            doc2 = QStringLiteral("IDADE......: %1 anos").arg(idade);
            if (f.modelo == Telefones) {
                // DefinicaoLista compares against this exact text to title the column, so the two
                // literals must stay equal.
                outros = QStringLiteral("Aniversário");
                fantasia = temContato ? contato + QStringLiteral(" - Aniv:") + data
                                      : (nascimento.isValid() ? data + QStringLiteral(" (%1 anos)").arg(idade) : QString());
            }
            // The contacts of one company follow its first row without repeating it.
            semNome = nome == nomeAnterior;
            // A repeated text is blanked. Because fantasiaAnterior is updated only with non-empty
            // texts, a third equal row is still compared with the first and is blanked as well.
            if (!fantasia.isEmpty() && fantasia == fantasiaAnterior) fantasia.clear();
        }
        // Supplier mode is tested first, so a supplier list shows site and email under DOC1 and
        // DOC2 even when the email model was chosen.
        if (f.modo == 2) {
            outros = QStringLiteral("Site/email");
            doc1 = col.texto("SITE");
            doc2 = col.texto("EMAIL");
        } else if (f.modelo == Email) {
            outros = QStringLiteral("email");
            QStringList lista;
            // The record's own address comes first, then its contacts' in key order, skipping
            // repeats. The two printed places take the first two; value() gives an empty string
            // when there are fewer.
            if (!col.texto("EMAIL").isEmpty()) lista << col.texto("EMAIL");
            emails.addBindValue(id);
            if (emails.exec())
                while (emails.next()) {
                    const QString e = emails.value(0).toString().trimmed();
                    if (!e.isEmpty() && !lista.contains(e)) lista << e;
                }
            doc1 = lista.value(0);
            doc2 = lista.value(1);
        }
        if (f.modelo == CpfPis) {
            outros = QStringLiteral("Documentos");
            const QString cpf = col.texto("CPFCNPJ");
            // An empty number is kept away from the mask, which is applied only when there are
            // digits to format.
            doc1 = cpf.isEmpty() ? QString() : FormataMascara(QStringLiteral("999.999.999-99;0;_"), cpf);
            doc2 = col.texto("INSCRICAOINSS");
        }
        if (f.modelo == EnderecoDocumentos || f.modelo == NascimentoDocumentos) {
            outros = QStringLiteral("Documentos");
            const QString doc = col.texto("CPFCNPJ");
            if (col.texto("PESSOA") == QLatin1String("J")) {
                doc1 = QStringLiteral("CNPJ: ") + (doc.isEmpty() ? QString() : FormataMascara(QStringLiteral("99.999.999/9999-99;0;_"), doc));
                doc2 = QStringLiteral("IE: ") + col.texto("INSCESTADUAL");
            } else {
                doc1 = QStringLiteral("CPF: ") + (doc.isEmpty() ? QString() : FormataMascara(QStringLiteral("999.999.999-99;0;_"), doc));
                doc2 = QStringLiteral("RG: ") + col.texto("RG");
            }
        }
        poe("DOC1", doc1);
        poe("DOC2", doc2);
        // The name and code are cleared after being filled, so follow-up rows print blank there
        // while ID_CLIFOR still ties them to their record.
        if (semNome) {
            campo("NOME").Clear();
            campo("CODIGO").Clear();
        }
        // Written this late because the birthday block may have replaced or blanked the text.
        poe("NOMEFANTASIA", fantasia);
        selecao.Post();
        nomeAnterior = nome;
        if (!fantasia.isEmpty()) fantasiaAnterior = fantasia;
    }
    return outros;
}

// Describes the chosen options for the line under the title. Each part brings its own trailing " -
// ", so parts can be present or absent in any combination without special cases.
QString TituloOpcoes(const Filtro& f, const QString& tipoCliente)
{
    QString t;
    const QString dd = QStringLiteral("dd/MM");
    if (f.dias > 0)
        t += (f.ativos ? QStringLiteral("Ativos no(s) último(s) %1 dia(s) - ") : QStringLiteral("Inativos no(s) último(s) %1 dia(s) - ")).arg(f.dias);
    if (f.novosDesde.isValid()) t += QStringLiteral("Novos clientes à partir de ") + f.novosDesde.toString(QStringLiteral("dd/MM/yy")) + QStringLiteral(" - ");
    if (f.aniversarioInicio.isValid() && f.aniversarioFim.isValid())
        t += QStringLiteral("Aniversariantes entre ") + f.aniversarioInicio.toString(dd) + QStringLiteral(" e ") + f.aniversarioFim.toString(dd) +
             QStringLiteral(" - ");
    if (f.atraso > 0) t += QStringLiteral("Com atraso menor que %1 dia(s) - ").arg(f.atraso);
    if (f.tipoCliente > 0) t += tipoCliente.trimmed() + QStringLiteral(" - ");
    // Removes the last separator, three characters long: "Com atraso menor que 30 dia(s) - " loses
    // its ending, and with no options the text stays empty.
    if (t.size() >= 3) t.chop(3);
    return t;
}

QString Cabecalho(const Filtro& f)
{
    if (f.modelo == CpfPis) {
        const QString a = f.nomeCategoria1.toUpper(), b = f.nomeCategoria2.toUpper();
        if (a.contains(QLatin1String("MOTORISTA")) && b.contains(QLatin1String("MOTORISTA"))) return QStringLiteral("Relação dos Motoristas");
        // The stem stops before the accented letter, so spellings with and without the accent both
        // match. Both categories must contain it; otherwise the general title is used.
        if (a.contains(QLatin1String("PROPRIET")) && b.contains(QLatin1String("PROPRIET"))) return QStringLiteral("Relação dos Proprietários");
    }
    return f.modo == 2 ? QStringLiteral("Relação dos Fornecedores") : QStringLiteral("Relação dos Clientes");
}

namespace {

// The sheet is 215.9 mm wide, less 10 mm on each side.
constexpr double kLarguraRelacao = 195.9;   // Letter, 10 mm margins

// The logo at the header's left when asked for and readable; returns where the texts begin.
double logomarcaRelacao(Banda& b, bool sair, const QString& arquivo)
{
    if (!sair || arquivo.isEmpty()) return 0;
    const QImage logo(arquivo);
    if (logo.isNull()) return 0;
    b.imagem({0, 0, 30, 14}, logo);
    // The image's 30 mm plus a 2 mm gap; without a logo the texts start at 0 and use the full
    // width.
    return 32;
}

// Sets the page, header, footer and closing total shared by all the list layouts. The column
// titles and the detail band are left to DefinicaoLista.
void cabecalhoListaRelacao(Definicao& d, const Cabecalhos& c)
{
    d.papel.tamanho = QPageSize::Letter;
    d.titulo = c.titulo;
    Banda& b = d.cabecalhoPagina;
    const double x = logomarcaRelacao(b, c.sairLogomarca, c.logomarca);
    b.texto({x, 0, kLarguraRelacao - x, 6}, c.empresa).negrito().tamanho(12);
    b.texto({x, 7, kLarguraRelacao - x, 6}, c.titulo).negrito().tamanho(11);
    b.texto({0, 15, kLarguraRelacao, 5}, c.opcoes).tamanho(8);
    b.linha({0, 20.5}, {kLarguraRelacao, 20.5});
    b.altura = 22;
    Banda& r = d.rodapePagina;
    r.altura = 6;
    r.linha({0, 0.5}, {kLarguraRelacao, 0.5});
    r.texto({0, 1, 90, 4}, QStringLiteral("CORVANE SOFTWARE - Sistema Balcora")).tamanho(7);
    r.sistema({90, 1, 60, 4}, QStringLiteral("Impresso em: {data} {hora}")).tamanho(7);
    r.sistema({150, 1, kLarguraRelacao - 150, 4}, QStringLiteral("Página - {pagina}")).tamanho(7).alinha(Alinhamento::Direita);
    d.resumo.altura = 7;
    d.resumo.linha({0, 1}, {kLarguraRelacao, 1});
    d.resumo.texto({0, 2, 40, 5}, QStringLiteral("Total de Clientes:")).negrito().tamanho(9);
    d.resumo.contagem({40, 2, 25, 5}, Relatorio::Escopo::Relatorio).negrito().tamanho(9);
}

} // namespace

// Picks one of three layouts by model: telephones, documents on one line, or the two-line list
// used for the remaining models. The first two return early, so anything added after them reaches
// just the last.
Relatorio::Definicao DefinicaoLista(const Filtro& f, const Cabecalhos& c, const Relatorio::FonteDados* dados)
{
    Definicao d;
    cabecalhoListaRelacao(d, c);
    // The empty deleter makes this a borrowed pointer: the definition does not own the data, so
    // the caller must keep it alive until the report has been produced.
    d.dados = std::shared_ptr<const Relatorio::FonteDados>(dados, [](const Relatorio::FonteDados*) {});
    Banda& h = d.cabecalhoColunas;
    Banda& b = d.detalhe;
    h.altura = 5;
    auto titulo = [&](double x, double w, const QString& t) { h.texto({x, 0, w, 4.5}, t).negrito().tamanho(8); };
    auto coluna = [&](double x, double y, double w, const char* campo, const QString& mascara = {}) {
        b.campo({x, y, w, 4.2}, QLatin1String(campo), mascara).tamanho(8);
    };
    if (f.modelo == Telefones) {
        titulo(0, 14, QStringLiteral("Código"));
        titulo(15, 65, QStringLiteral("Nome do Cliente"));
        // The same column holds the trade name or the birthday text; the heading returned by
        // MontaSelecao tells which one.
        titulo(81, 50, c.outrosDados == QLatin1String("Aniversário") ? c.outrosDados : QStringLiteral("Nome Fantasia"));
        titulo(132, 30, QStringLiteral("Telefone"));
        titulo(163, 33, QStringLiteral("Tipo Telefone"));
        b.altura = 4.5;
        coluna(0, 0, 14, "CODIGO", QStringLiteral("00000"));
        coluna(15, 0, 65, "NOME");
        coluna(81, 0, 50, "NOMEFANTASIA");
        coluna(132, 0, 30, "FONE");
        coluna(163, 0, 33, "TIPOTELEFONE");
        return d;
    }
    if (f.modelo == NascimentoDocumentos || f.modelo == CpfPis) {
        // The two models share their positions and differ in the titles and in the birth date
        // column, which the CPF and INSS list does without.
        const bool nascimento = f.modelo == NascimentoDocumentos;
        const QString narrow = QStringLiteral("Arial Narrow");
        titulo(0, 14, QStringLiteral("Código"));
        titulo(15, 80, QStringLiteral("Nome"));
        titulo(96, 40, nascimento ? QStringLiteral("CPF/CNPJ") : QStringLiteral("CPF"));
        titulo(137, 35, nascimento ? QStringLiteral("RG/IE") : QStringLiteral("INSS"));
        if (nascimento) titulo(173, 23, QStringLiteral("Dt.Nascimento"));
        b.altura = 4.5;
        coluna(0, 0, 14, "CODIGO", QStringLiteral("00000"));
        coluna(15, 0, 80, "NOME");
        b.campo({96, 0, 40, 4.2}, QStringLiteral("DOC1")).tamanho(8).familia(narrow);
        b.campo({137, 0, 35, 4.2}, QStringLiteral("DOC2")).tamanho(8).familia(narrow);
        if (nascimento) coluna(173, 0, 23, "DTNASCIMENTO", QStringLiteral("dd/mm/yyyy"));
        return d;
    }
    // Two lines a row (three with the vehicle plates).
    titulo(0, 14, QStringLiteral("Código"));
    titulo(15, 47, QStringLiteral("Nome/Nome Fantasia"));
    titulo(63, 54, QStringLiteral("Endereço/Bairro"));
    titulo(118, 34, QStringLiteral("Cidade/Telefone"));
    titulo(153, 43, c.outrosDados);
    coluna(0, 0, 14, "CODIGO", QStringLiteral("00000"));
    coluna(15, 0, 47, "NOME");
    coluna(63, 0, 54, "ENDERECO");
    coluna(118, 0, 34, "CIDADE");
    b.campo({153, 0, 43, 4.2}, QStringLiteral("DOC1")).tamanho(7);
    coluna(15, 4.2, 47, "NOMEFANTASIA");
    coluna(63, 4.2, 54, "BAIRRO");
    coluna(118, 4.2, 34, "FONE");
    b.campo({153, 4.2, 43, 4.2}, QStringLiteral("DOC2")).tamanho(7);
    // Two lines of 4.2 mm plus 0.2 mm of space. With plates y becomes 12.8, putting the rule at
    // 13.4 and the band's height at 14.0; without them these are 9.2 and 9.8.
    double y = 8.6;
    if (f.placas) {
        // Evaluated while the report is produced, with a query for each row, so the database
        // connection must still be open then and the data must supply ID_CLIFOR. Vehicles with a
        // departure date are left out.
        b.expressao({15, y, 180, 4.2}, [](const Contexto& ctx) {
            QStringList placas;
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT TV.PLACA FROM TRA_VEICULO TV WHERE TV.ID_CLIFOR = ? AND TV.DTSAIDA IS NULL "
                                                        "ORDER BY TV.PLACA"),
                                         {ctx.valor(QStringLiteral("ID_CLIFOR"))});
            while (q.next()) placas << FormataMascara(QStringLiteral("AAA-9999;0;_"), q.value(0).toString().trimmed()) + QLatin1Char(' ');
            return QStringLiteral("Placas:  ") + placas.join(QString());
        }).tamanho(8);
        y += 4.2;
    }
    b.linha({0, y + 0.6}, {kLarguraRelacao, y + 0.6}, 0.1);
    b.altura = y + 1.2;
    return d;
}

// The detail band is a whole letter and repeats for each record. Name and address are fields read
// from the record, while the date, body and signature are fixed texts laid out once here.
Relatorio::Definicao DefinicaoCarta(const DadosCarta& c, const Relatorio::FonteDados* dados)
{
    // Characters per line, not millimetres. Courier New at 12 points takes 2.54 mm a character, so
    // 62 need about 157.5 mm and fit in the 175.9 mm between the margins.
    constexpr int largura = 62;
    Definicao d;
    d.titulo = QStringLiteral("Carta");
    d.papel.tamanho = QPageSize::Letter;
    d.papel.margemEsquerda = d.papel.margemDireita = 20;
    d.papel.margemTopo = d.papel.margemBase = 15;
    // Sheet width less the two 20 mm side margins set above; if those change, the 40 must follow.
    const double w = 215.9 - 40;
    d.dados = std::shared_ptr<const Relatorio::FonteDados>(dados, [](const Relatorio::FonteDados*) {});
    Banda& cab = d.cabecalhoPagina;
    const double x = logomarcaRelacao(cab, c.sairLogomarca, c.logomarca);
    cab.texto({x, 3, w - x, 7}, c.empresa).negrito().tamanho(13);
    cab.linha({0, 16}, {w, 16});
    cab.altura = 18;
    Banda& rod = d.rodapePagina;
    rod.altura = 7;
    rod.linha({0, 0.5}, {w, 0.5});
    rod.texto({0, 1.5, w, 4.5},
              c.empresa + QStringLiteral(" - ") + c.enderecoEmpresa + QStringLiteral(" - ") + c.cidadeEmpresa + QStringLiteral(" - Fone: ") +
                  c.foneEmpresa)
        .tamanho(7)
        .alinha(Alinhamento::Centro);

    Banda& b = d.detalhe;
    b.novaPaginaAntes = true;
    double y = 0;
    const double linha = 5.2;
    b.texto({0, y, w, linha}, c.cidadeEmpresa + QStringLiteral(", ") + DataExtenso(c.hoje)).tamanho(11);
    y += 3 * linha;
    b.texto({0, y, w, linha}, QStringLiteral("À")).tamanho(11);
    y += linha;
    b.campo({0, y, w, linha}, QStringLiteral("NOME")).tamanho(11).negrito();
    y += linha;
    if (c.sairEndereco) {
        for (const char* campo : {"ENDERECO", "BAIRRO", "CIDADE"}) {
            b.campo({0, y, w, linha}, QLatin1String(campo)).tamanho(11);
            y += linha;
        }
    }
    // Leaves two blank lines before the body, which starts at 52.0 mm with the three address lines
    // and at 36.4 mm without them.
    y += 2 * linha;
    QStringList linhas;
    for (const QString& l : c.texto.split(QLatin1Char('\n'))) {
        QString t = l;
        // Text with CR LF line ends keeps its CR after the split, and it would otherwise count as
        // a character when the line is justified.
        if (t.endsWith(QLatin1Char('\r'))) t.chop(1);
        linhas << JustificaTexto(t, largura);
    }
    linhas << QString() << QString() << QString() << QString();
    // The signature rule is four characters longer than the company name, so centring both on the
    // same width leaves about two characters over at each side.
    linhas << CentralizaTexto(QString(c.empresa.size() + 4, QLatin1Char('_')), largura);
    linhas << CentralizaTexto(c.empresa, largura);
    const double linhaTexto = 5.0;
    for (const QString& l : linhas) {
        // The justification is done with spaces, so a fixed-pitch font is required; in a
        // proportional one the right edge would be ragged.
        b.texto({0, y, w, linhaTexto}, l).familia(QStringLiteral("Courier New")).tamanho(12);
        y += linhaTexto;
    }
    // The band grows with the text, so the height can be set only after the last line is placed.
    b.altura = y;
    return d;
}

// Prints labels across the carriage, each group taking six lines: four of text and two blank. That
// constant pitch keeps the print aligned with the labels, so a change in the number of fields must
// be balanced in the blank lines.
void EscreveEtiquetasMatriciais(DocumentoTexto& doc, const ModeloEtiqueta& m, const Relatorio::FonteDados& dados)
{
    const int porLinha = m.etiquetasPorLinha(), largura = m.largura();
    const int total = dados.linhas();
    static const char* const campos[] = {"NOME", "ENDERECO", "BAIRRO", "CIDADE"};
    const QString espacos(5, QLatin1Char(' '));
    doc.controle(EscP::Condensado);
    for (int inicio = 0; inicio < total; inicio += porLinha) {
        // The last group may be short: with 7 records and 3 across, the groups hold 3, 3 and 1.
        const int fim = std::min(total, inicio + porLinha);
        for (int l = 0; l < 4; ++l) {
            QString texto;
            // Padding to the label's width plus five spaces makes neighbours start at fixed
            // columns, every 62 characters for the 57-wide models. Empty fields are padded too, so
            // a missing address does not pull the next label to the left.
            for (int i = inicio; i < fim; ++i)
                texto += PreencheEspacosDireita(TiraAcentos(dados.valor(i, QLatin1String(campos[l])).toString().trimmed()).toUpper(), largura) +
                         espacos;
            // On the very last text line the condensed mode is switched off before the line break,
            // so the printer is back in normal pitch for what follows.
            if (l == 3 && fim == total) {
                doc.escreve(texto);
                doc.controle(EscP::FimCondensado);
                doc.linha();
            } else {
                doc.linha(texto);
            }
        }
        doc.linha(QStringLiteral(" "));
        doc.linha(QStringLiteral(" "));
    }
}

// Prints one row of asterisks in the labels' own geometry, four lines and two blank ones, so paper
// alignment can be checked without real data.
void EscreveTestePosicionamento(DocumentoTexto& doc, const ModeloEtiqueta& m)
{
    const int porLinha = m.etiquetasPorLinha(), largura = m.largura();
    QString texto;
    for (int i = 0; i < porLinha; ++i) texto += QString(largura, QLatin1Char('*')) + QString(5, QLatin1Char(' '));
    // Drops the gap after the last label; model 2 gives 57 + 5 + 57 = 119 characters.
    texto = texto.trimmed();
    doc.controle(EscP::Esc + EscP::Condensado);
    doc.linha(texto);
    doc.linha(texto);
    doc.linha(texto);
    doc.escreve(texto);
    doc.controle(EscP::Esc + EscP::FimCondensado);
    doc.linha();
    doc.linha(QStringLiteral(" "));
    doc.linha(QStringLiteral(" "));
}

// Places the records on sheets directly, in millimetres, without going through a report
// definition. Position follows from the record's index alone, so blank records at the start shift
// all the others.
Relatorio::Documento FolhaEtiquetas(const ModeloEtiqueta& m, const Relatorio::FonteDados& dados)
{
    struct Folha {
        QSizeF pagina;
        double topo, base, esquerda, direita, espaco, altura, largura;
        int colunas;
    } folha{};
    constexpr double unidade = 25.4 / 96.0;   // screen units of 1/96 inch
    switch (m.numero) {
    case 6: folha = {QSizeF(210, 297), 15, 0, 2, 5, 3, 23.8, 65.6, 3}; break;
    case 7: folha = {QSizeF(215.9, 279.4), 18, 10, 5, 2, 2, 25.1, 68.3, 3}; break;
    case 8: folha = {QSizeF(205, 290), 1, 1, 10, 10, 0, 25.1, 92.3, 2}; break;
    default:
        // A matrix or empty model has no sheet geometry, so the result is an empty document
        // without even a title.
        if (m.idConfigurado == 0) return {};
        folha.pagina = QSizeF(m.paginaLargura, m.paginaAltura);
        folha.topo = m.margemSuperior;
        folha.base = m.margemInferior;
        folha.esquerda = m.margemEsquerda;
        folha.direita = m.margemDireita;
        folha.espaco = m.espacoColunas;
        folha.colunas = std::max(1, m.colunas);
        // The height is rounded to whole screen units: 25 mm gives 95 units, or about 25.14 mm.
        // The small difference adds up down the column.
        folha.altura = std::round(m.alturaColunas * 3.8) * unidade;
        // What is left after the margins and the gaps between columns is shared equally: a 210 mm
        // page with 5 mm margins, 3 mm gaps and 3 columns gives (210 - 10 - 6) / 3, about 64.7 mm.
        folha.largura = (m.paginaLargura - m.margemEsquerda - m.margemDireita - m.espacoColunas * (folha.colunas - 1)) / folha.colunas;
        break;
    }
    Relatorio::Documento doc;
    doc.titulo = QStringLiteral("Etiquetas");
    // Guards the division by the label height below. With no records the result has a title and no
    // pages.
    if (folha.altura <= 0 || folha.pagina.height() <= 0 || dados.linhas() == 0) return doc;
    // Whole labels only: model 6 has (297 - 15 - 0) / 23.8 = 11.8, so 11. The tiny addend keeps an
    // exact fit from being rounded down by one through floating-point error.
    int porColuna = std::max(1, int(std::floor((folha.pagina.height() - folha.topo - folha.base) / folha.altura + 1e-9)));
    // A configured model may ask for fewer rows than would fit, but not for more.
    if (m.idConfigurado > 0) porColuna = std::min(porColuna, std::max(1, m.linhas));
    const int porPagina = porColuna * folha.colunas;
    static const char* const campos[] = {"NOME", "ENDERECO", "BAIRRO", "CIDADE"};
    for (int i = 0; i < dados.linhas(); ++i) {
        const int naPagina = i % porPagina;
        if (naPagina == 0) {
            Relatorio::Pagina p;
            p.tamanho = folha.pagina;
            p.numero = int(doc.paginas.size()) + 1;
            doc.paginas.push_back(std::move(p));
        }
        Relatorio::Pagina& pagina = doc.paginas.back();
        // Labels run down a column before moving to the next, the order on which the blank count
        // in MontaSelecao relies for sheets.
        const double x0 = folha.esquerda + (naPagina / porColuna) * (folha.largura + folha.espaco);
        const double y0 = folha.topo + (naPagina % porColuna) * folha.altura;
        // Lines are 4.5 mm apart, or closer on low labels so that four still fit: an 18 mm label
        // gets 4 mm lines.
        const double alturaLinha = std::min(4.5, folha.altura / 4.5);
        for (int l = 0; l < 4; ++l) {
            const QString texto = dados.valor(i, QLatin1String(campos[l])).toString().trimmed();
            if (texto.isEmpty()) continue;
            Relatorio::ItemPagina t;
            t.tipo = Relatorio::ItemPagina::Tipo::Texto;
            t.area = QRectF(x0 + 2, y0 + 1.5 + l * alturaLinha, folha.largura - 4, alturaLinha);
            t.texto = texto;
            t.fonte.familia = QStringLiteral("Arial");
            t.fonte.pontos = 8;
            t.fonte.negrito = l == 0;
            pagina.itens.push_back(std::move(t));
        }
    }
    // The number of pages is known only once all records are placed, so the totals are filled in
    // afterwards.
    for (Relatorio::Pagina& p : doc.paginas) p.total = int(doc.paginas.size());
    return doc;
}

// Replaces any callback set earlier; passing an empty function removes it.
void DefineRelacaoContratos(std::function<void()> abre) { ganchoRelacaoContratos() = std::move(abre); }

bool AbreRelacaoContratos()
{
    // Calling an empty std::function would throw, so the missing callback is reported as false and
    // the caller can tell that nothing was opened.
    if (!ganchoRelacaoContratos()) return false;
    ganchoRelacaoContratos()();
    return true;
}

} // namespace RelacaoCliFor
