/*
 * Builds the SQL of the customer and supplier search from the user's choices and runs the lookups
 * that find, pick or refresh a record. montaSQL turns an OpcoesBuscaCliFor into a ConsultaSql with
 * its text and bound values; MontaSQL and PreparaBuscas differ only in whether the names kept in
 * memory are searched. The lookups by name share the dataset dmCLF->cdsAchaClifor, so each search
 * replaces the rows of the one before. Results pass between these functions and the windows
 * through Tag values, which must be set before a window opens and read after it closes.
 */
#include "registers/clientes/BuscaCliFor.h"

#include "framework/Busca.h"
#include "framework/Parametros.h"
#include "framework/ServicosCliFor.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Texto.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/IndiceNomesCliFor.h"
#include "registers/clientes/dmCLF.h"
#include "registers/clientes/formCliForBusca.h"
#include "registers/clientes/formCliForCad.h"
#include "registers/clientes/formCliforSeleciona.h"

#include <QLineEdit>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <limits>

namespace BuscaCliFor {

namespace {

// One row of the field list: the title shown, the SQL column behind it, and whether that column is
// compared as text or needs a cast first. The strings are UTF-8 and must be read with fromUtf8,
// because titles such as "Cód." carry accents.
struct Coluna {
    const char* titulo;
    const char* coluna;
    bool texto;
};
// Every searchable column, by its title in the field list.
const Coluna kColunas[] = {
    {"Bairro", "E.BAIRRO", true},
    {"Cidade", "E.CIDADE", true},
    {"Cód.", "VW_CADCLIFOR.CODIGO", false},
    {"CPF/CNPJ", "VW_CADCLIFOR.CPFCNPJ", true},
    {"Fone", "VW_CADCLIFOR.NUMERO", true},
    {"ID", "VW_CADCLIFOR.ID_CLIFOR", false},
    {"Mãe", "VW_CADCLIFOR.MAE", true},
    {"Nascim.", "VW_CADCLIFOR.DTNASCIMENTO", false},
    {"Nome", "VW_CADCLIFOR.NOME", true},
    {"Nome Fantasia", "VW_CADCLIFOR.NOMEFANTASIA", true},
    {"Pai", "VW_CADCLIFOR.PAI", true},
    {"Rua", "E.ENDERECO", true},
};

// Looks a title up by exact comparison. An unknown or empty title gives the name column, so
// callers get a usable column without a check. The reference points into the static table and
// stays valid.
const Coluna& coluna(const QString& titulo)
{
    for (const Coluna& c : kColunas)
        if (titulo == QString::fromUtf8(c.titulo)) return c;
    // The index counts from 0, so "Nome" is the ninth row. A row inserted above it, or a new sort
    // order, must change this number too.
    return kColunas[8];   // "Nome"
}

// Deleted records (STATUS "E") are kept for history and never listed.
const char* kNaoExcluido = " AND (VW_CADCLIFOR.STATUS IS NULL OR VW_CADCLIFOR.STATUS <> 'E')";

// The %1 right after SELECT takes the row limit, or nothing. Fields come only from VW_CADCLIFOR;
// the address view joined later serves conditions and ordering and adds no column.
const char* kSelect =
    "SELECT%1 VW_CADCLIFOR.ID_CLIFOR, VW_CADCLIFOR.CPFCNPJ, VW_CADCLIFOR.CODIGO, "
    "CASE VW_CADCLIFOR.TIPO WHEN 'F' THEN 'FORNECEDOR' WHEN 'C' THEN 'CLIENTE' WHEN 'A' THEN 'AMBOS' END AS TIPO, "
    "CASE VW_CADCLIFOR.PESSOA WHEN 'F' THEN 'FISICA' WHEN 'J' THEN 'JURIDICA' END AS PESSOA, "
    "VW_CADCLIFOR.DTCADASTRO, VW_CADCLIFOR.NOME, VW_CADCLIFOR.SITE, VW_CADCLIFOR.EMAIL, VW_CADCLIFOR.ID_FUNCIONARIO, "
    "VW_CADCLIFOR.COMISSAO, VW_CADCLIFOR.CODCATEGORIA, VW_CADCLIFOR.CATEGORIA, VW_CADCLIFOR.LIMITECREDITO, "
    "VW_CADCLIFOR.DIAFECHA, VW_CADCLIFOR.DIAVENCIMENTO, VW_CADCLIFOR.LEMBRETE, VW_CADCLIFOR.EMITIRCARTACOB, "
    "VW_CADCLIFOR.NOMEFANTASIA, VW_CADCLIFOR.INSCMUNICIPAL, VW_CADCLIFOR.INSCESTADUAL, VW_CADCLIFOR.RAMOATIVIDADE, "
    "VW_CADCLIFOR.DTNASCIMENTO, VW_CADCLIFOR.RG, VW_CADCLIFOR.ORGEXP, VW_CADCLIFOR.CTPS, VW_CADCLIFOR.SERIE, "
    "VW_CADCLIFOR.PAI, VW_CADCLIFOR.MAE, VW_CADCLIFOR.LOCALTRABALHO, VW_CADCLIFOR.DTADMISSAO, VW_CADCLIFOR.RENDA, "
    "VW_CADCLIFOR.TEMPORESIDE, VW_CADCLIFOR.VEICULO, "
    "CASE VW_CADCLIFOR.SEXO WHEN 'F' THEN 'FEMININO' WHEN 'M' THEN 'MASCULINO' END AS SEXO, "
    "VW_CADCLIFOR.ESTADOCIVIL, VW_CADCLIFOR.PROFISSAO, VW_CADCLIFOR.TIPORESIDENCIA, VW_CADCLIFOR.UF, "
    "VW_CADCLIFOR.ID_VENDEDOR_NEG, VW_CADCLIFOR.ID_VENDEDOR_ESPERA, VW_CADCLIFOR.ID_VENDEDOR ";

// The condition of one typed value on a column: text columns as typed, others compared as text
// (a date or a code begins with / contains what was typed).
QString comoTexto(const Coluna& c)
{
    // With "Cód." the result is CAST(VW_CADCLIFOR.CODIGO AS VARCHAR(20)), so typing 12 in a
    // "begins with" search finds 12, 120 and 1234.
    return c.texto ? QString::fromUtf8(c.coluna) : QStringLiteral("CAST(%1 AS VARCHAR(20))").arg(QString::fromUtf8(c.coluna));
}

} // namespace

QStringList TitulosCampos()
{
    QStringList t;
    for (const Coluna& c : kColunas) t << QString::fromUtf8(c.titulo);
    return t;
}

QString ColunaDoTitulo(const QString& titulo) { return QString::fromUtf8(coluna(titulo).coluna); }

namespace {

// The statement of `o`; with `achaChaves` off, a search in the names kept in memory gets its text
// with no keys (the index is not asked).
ConsultaSql montaSQL(const OpcoesBuscaCliFor& o, bool achaChaves)
{
    // Text, mode and field must all be filled for the text to count. If one is missing the text is
    // ignored and the list is ordered by name.
    const bool comTexto = !o.texto.isEmpty() && !o.modo.isEmpty() && !o.campo.isEmpty();
    const Coluna& col = comTexto ? coluna(o.campo) : coluna(QStringLiteral("Nome"));
    const QString nomeCol = QString::fromUtf8(col.coluna);
    // The prefix "E." is the alias of the address view, so the join below is added only for
    // "Bairro", "Cidade" and "Rua". A new address column must use the same alias.
    const bool porEndereco = nomeCol.startsWith(QLatin1String("E."));
    const bool porFone = QString::fromUtf8(col.titulo) == QLatin1String("Fone");

    // A limit of 50 gives "SELECT FIRST 50 ..."; zero or less adds nothing and leaves the rows
    // unlimited.
    const QString primeiras = o.limite > 0 ? QStringLiteral(" FIRST %1").arg(o.limite) : QString();
    QString sql = QString::fromUtf8(kSelect).arg(primeiras) + QStringLiteral("FROM VW_CADCLIFOR");
    if (porEndereco) sql += QStringLiteral(" LEFT OUTER JOIN VW_CLIFORENDERECO E ON E.ID_CLIFOR = VW_CADCLIFOR.ID_CLIFOR");

    QVariantMap v;
    // The value joins a fixed 'A' in the IN list: "C" lists customers and those that are both,
    // while an empty type becomes "A" and lists only those that are both.
    v[QStringLiteral("TIPO")] = o.tipo.isEmpty() ? QStringLiteral("A") : o.tipo;
    // The record created last joins a list that shows no typed text and no plate filter (so a
    // record just created is seen at once); a search lists only what matches it.
    const bool comUltimo = !comTexto && o.idsPlaca.isEmpty();
    // Bound only when the statement will contain :ULTIMO; the same flag decides on the condition
    // further down, and the two must stay together.
    if (comUltimo) v[QStringLiteral("ULTIMO")] = o.ultimoId;
    QString filtros;
    // This condition shuts the ordinary filter branch, leaving only what is joined with OR
    // afterwards: the last record for an empty list, or the records found by plate.
    if (o.listaVazia || !o.idsPlaca.isEmpty()) filtros += QStringLiteral("VW_CADCLIFOR.ID_CLIFOR < 0 AND ");
    filtros += QStringLiteral("VW_CADCLIFOR.TIPO IN ('A', :TIPO)");
    filtros += QString::fromLatin1(kNaoExcluido);
    if (o.vendedor > 0) {
        filtros += QStringLiteral(" AND (VW_CADCLIFOR.ID_VENDEDOR = :VENDEDOR OR VW_CADCLIFOR.ID_VENDEDOR_NEG = :VENDEDOR)");
        v[QStringLiteral("VENDEDOR")] = o.vendedor;
    }
    // The inactive category is either the only one listed or the one left out. Records without a
    // category need the IS NULL test, since a comparison with NULL is not true in SQL and would
    // drop them.
    if (o.categoriaInativa > 0) {
        filtros += o.somenteDesativados ? QStringLiteral(" AND VW_CADCLIFOR.CODCATEGORIA = :CATINATIVO")
                                        : QStringLiteral(" AND (VW_CADCLIFOR.CODCATEGORIA IS NULL OR VW_CADCLIFOR.CODCATEGORIA <> :CATINATIVO)");
        v[QStringLiteral("CATINATIVO")] = o.categoriaInativa;
    }
    if (comTexto) {
        // A phone is searched among every phone of the record, not only the main one.
        const QString alvo = porFone ? QStringLiteral("T.NUMERO") : comoTexto(col);
        // Each branch below fills cond and binds exactly the values it names. The mode is compared
        // trimmed and in upper case.
        QString cond;
        const QString modo = o.modo.trimmed().toUpper();
        if (modo == QLatin1String("COMECE COM")) {
            cond = alvo + QStringLiteral(" STARTING WITH :TEXTO");
            v[QStringLiteral("TEXTO")] = o.texto;
        } else if (modo == QLatin1String("CONTENHA")) {
            cond = alvo + QStringLiteral(" CONTAINING :TEXTO");
            v[QStringLiteral("TEXTO")] = o.texto;
        } else if (modo == QLatin1String("IGUAL")) {
            if (col.texto) {
                cond = alvo + QStringLiteral(" = :TEXTO");
                v[QStringLiteral("TEXTO")] = o.texto;
            } else {
                // Equality on a column that is not text needs a whole number. Text such as "12a"
                // does not convert, and 1 = 0 then gives an empty list instead of a conversion
                // error from the database.
                bool ok = false;
                const qlonglong n = o.texto.trimmed().toLongLong(&ok);
                cond = ok ? nomeCol + QStringLiteral(" = :NUMERO") : QStringLiteral("1 = 0");
                if (ok) v[QStringLiteral("NUMERO")] = n;
            }
        } else {
            const bool todos = modo == QLatin1String("TODOS OS TERMOS");
            QStringList partes;
            const int n = ContaPalavras(o.texto);
            for (int i = 1; i <= n; ++i) {
                const QString p = PegaPalavra(o.texto, i);
                if (p.isEmpty()) continue;
                const QString nome = QStringLiteral("TERMO%1").arg(i);
                partes << alvo + QStringLiteral(" CONTAINING :") + nome;
                v[nome] = p;
            }
            // Text without a single word sets no condition, because an empty pair of parentheses
            // would be invalid SQL. The parentheses keep the OR of the words apart from the
            // filters joined with AND.
            cond = partes.isEmpty() ? QStringLiteral("1 = 1")
                                    : QStringLiteral("(") + partes.join(todos ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) +
                                          QStringLiteral(")");
        }
        // EXISTS lists a record once even when several of its phones match. When all terms are
        // asked for, they must be in the same phone number.
        if (porFone)
            cond = QStringLiteral("EXISTS (SELECT 1 FROM VW_TELEFONE T WHERE T.ID_CLIFOR = VW_CADCLIFOR.ID_CLIFOR AND ") + cond +
                   QStringLiteral(")");
        filtros += QStringLiteral(" AND ") + cond;
    }
    // Type and status are repeated here because this part stands outside the ordinary filters. The
    // seller and category filters do not apply to it.
    const QString ultimo = QStringLiteral(" OR (VW_CADCLIFOR.TIPO IN ('A', :TIPO) AND VW_CADCLIFOR.ID_CLIFOR >= :ULTIMO") +
                           QString::fromLatin1(kNaoExcluido) + QStringLiteral(")");
    QString onde = QStringLiteral("(") + filtros + QStringLiteral(")") + (comUltimo ? ultimo : QString());
    if (!o.idsPlaca.isEmpty()) {
        QStringList marcas;
        // One marker for each record, :PLACA0, :PLACA1 and so on. Joined with OR outside the
        // parentheses, these records come whatever the type, seller or category chosen.
        for (int i = 0; i < o.idsPlaca.size(); ++i) {
            const QString nome = QStringLiteral("PLACA%1").arg(i);
            marcas << QStringLiteral(":") + nome;
            v[nome] = o.idsPlaca[i];
        }
        onde += QStringLiteral(" OR VW_CADCLIFOR.ID_CLIFOR IN (") + marcas.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    // A name that merely contains the text is found in the names kept in memory: the database
    // would have to read every record, in name order, to fill one page. The page's records are
    // then read by their keys, with every other condition of the search as it stands.
    const QString modoBusca = o.modo.trimmed().toUpper();
    // A seller filter, an empty list and a plate list stay with the database, as does a name
    // searched by its beginning or by equality. A new filter in OpcoesBuscaCliFor must either be
    // passed to Chaves or be excluded here.
    const bool naMemoria = comTexto && QString::fromUtf8(col.titulo) == QLatin1String("Nome") && o.vendedor <= 0 &&
                           !o.listaVazia && o.idsPlaca.isEmpty() && modoBusca != QLatin1String("COMECE COM") &&
                           modoBusca != QLatin1String("IGUAL");
    ListaChaves chaves;
    if (naMemoria) {
        // Compared as the database compares names: case and accents ignored.
        QStringList termos;
        // "CONTENHA" takes the whole text as one term, blanks included, while the word modes take
        // one term for each word.
        if (modoBusca == QLatin1String("CONTENHA")) termos << ChaveBusca(o.texto);
        else
            for (int i = 1; i <= ContaPalavras(o.texto); ++i)
                if (!PegaPalavra(o.texto, i).isEmpty()) termos << ChaveBusca(PegaPalavra(o.texto, i));
        const bool todos = modoBusca != QLatin1String("QUALQUER TERMO");
        // Every match, in name order, found a packet at a time as the dataset reads their rows by
        // key.
        if (achaChaves) chaves = IndiceNomesCliFor::instancia().Chaves(termos, todos, o.tipo, o.categoriaInativa, o.somenteDesativados, o.limite);
        // This replaces the conditions built above. Type, category and limit count in this case
        // through the arguments given to Chaves.
        onde = QStringLiteral("VW_CADCLIFOR.ID_CLIFOR IN (:CHAVES)");
    }
    sql += QStringLiteral("\nWHERE ") + onde;
    // Rows read by their keys come in the keys' order, the names' order already: ordered by name
    // the engine would walk the whole name index to place a page of them.
    if (!naMemoria) sql += QStringLiteral("\nORDER BY ") + nomeCol;
    ConsultaSql c(sql);
    for (auto it = v.constBegin(); it != v.constEnd(); ++it) c.valor(it.key(), it.value());
    // Links the :CHAVES marker to the keys found and to the field they are matched on. When only
    // preparing, the list of keys is empty and the text is the same.
    if (naMemoria) c.porChaves(QStringLiteral("ID_CLIFOR"), chaves);
    return c;
}

} // namespace

ConsultaSql MontaSQL(const OpcoesBuscaCliFor& o) { return montaSQL(o, true); }

// Hands over a builder that leaves the names in memory unsearched, so preparing needs only the
// statement text and does not pay for a search.
void PreparaBuscas(const OpcoesBuscaCliFor& o, int pacote)
{
    // A name contained: the rows of the keys found in memory, the same statement for every
    // contained mode.
    PreparaPrimeirasBuscas(o, pacote, [](const OpcoesBuscaCliFor& b) { return montaSQL(b, false); });
}

} // namespace BuscaCliFor

// One object for the whole program, created on the first call. What one window writes through the
// reference, the others read.
EstadoCliFor& estadoCliFor()
{
    static EstadoCliFor e;
    return e;
}

// Runs the statement directly on the program's connection, without a dataset. A failure to prepare
// or execute throws runtime_error with the database's message, so 0 means no row and never an
// error. The statement must select ID_CLIFOR.
int PegaIdCliFor(const ConsultaSql& consulta)
{
    QSqlQuery q(dmSYS->SQLConn);
    q.setForwardOnly(true);
    if (!q.prepare(consulta.texto())) throw std::runtime_error(q.lastError().text().toStdString());
    for (auto it = consulta.valores().constBegin(); it != consulta.valores().constEnd(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
    return q.next() ? q.value(QStringLiteral("ID_CLIFOR")).toInt() : 0;
}

void EsvaziaBuscaCliFor()
{
    DataSet* ds = dmCLF->cdsBuscaCliFor;
    ds->Close();
    OpcoesBuscaCliFor o;
    o.tipo = QStringLiteral("A");
    // The last-record condition is ID_CLIFOR >= :ULTIMO. The default 0 would let through every
    // record with a positive id, so the largest int is used to keep the list empty.
    o.ultimoId = std::numeric_limits<int>::max();
    o.listaVazia = true;
    ds->setConsulta(BuscaCliFor::MontaSQL(o));
}

// Compares the ALTCLIFOR number with the one remembered for this type and reopens the list only
// when they differ. If 41 was seen and 41 comes back, an open list is kept; 42 reads it again. A
// closed list is opened in either case.
void AtualizaBuscaCliFor(const QString& tipo)
{
    static QHash<QString, int> vistos;
    const int atual = dmSYS->PegaCodigo(QStringLiteral("ALTCLIFOR"));
    DataSet* ds = tipo == QLatin1String("F") ? dmCLF->cdsSelFor : dmCLF->cdsSelCliFor;
    if (vistos.value(tipo, -1) == atual && ds->Active()) return;
    vistos[tipo] = atual;
    // The statement may start with a condition that keeps the list empty. The first refresh takes
    // it out, and later ones no longer find it.
    if (ds == dmCLF->cdsSelCliFor && ds->SQL().contains(QLatin1String("AND ID_CLIFOR < 0")))
        ds->setSQL(QString(ds->SQL()).remove(QStringLiteral("AND ID_CLIFOR < 0 ")));
    ds->Close();
    ds->Open();
}

// Leaves cdsAchaClifor open on the rows found: the picker shows them and BuscaNomeCliFor looks the
// name up in them afterwards. A type other than "C" or "F" adds no type condition.
int AchaCliFor(const QString& nome, const QString& tipo)
{
    DataSet* ds = dmCLF->cdsAchaClifor;
    QString sql = QStringLiteral("SELECT * FROM VW_CLIFORENDERECO WHERE (STATUS IS NULL OR STATUS <> 'E') AND ");
    if (tipo == QLatin1String("C")) sql += QStringLiteral("TIPO IN ('C', 'A') AND ");
    else if (tipo == QLatin1String("F")) sql += QStringLiteral("TIPO IN ('F', 'A') AND ");
    sql += PegaParametro(QStringLiteral("CL_LOC_FANTASIA")).Ligado()
               ? QStringLiteral("(NOME STARTING WITH :NOME)")
               : QStringLiteral("(NOME STARTING WITH :NOME OR NOMEFANTASIA STARTING WITH :NOME)");
    sql += QStringLiteral(" ORDER BY NOME");
    ds->Close();
    ds->setSQL(sql);
    // STARTING WITH does not ignore case by itself, so the typed text is raised to capitals to
    // meet names stored that way.
    ds->setParametro(QStringLiteral("NOME"), nome.toUpper());
    ds->Open();
    if (ds->IsEmpty()) {
        Dialogos::Mensagem(tipo == QLatin1String("F") ? QStringLiteral("Fornecedor não encontrado!")
                                                      : QStringLiteral("Cliente não encontrado!"));
        return 0;
    }
    if (ds->RecordCount() == 1) return int(ds->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger());
    // 0 opens the picker to choose a record; MostraCliForMesmoNome uses 99 to only show them. The
    // choice comes back in ds->Tag.
    dmCLF->dspAchaClifor.Tag = 0;
    TformCliforSeleciona janela(nullptr);
    Dialogos::Modal(janela);
    return ds->Tag > 0 ? ds->Tag : -1;
}

// The tag holds the id found, -1 after a failed search and 0 before any. Unmodified text with a
// tag other than 0 is returned without searching again, so leaving the edit twice does not open
// the picker twice.
QString BuscaNomeCliFor(QLineEdit* edit)
{
    const QString texto = edit->text().trimmed();
    if (!edit->isModified() && dmCLF->cdsAchaCliforNOME.Tag != 0) return texto;
    const int id = AchaCliFor(texto, QStringLiteral("T"));
    dmCLF->cdsAchaCliforNOME.Tag = id > 0 ? id : -1;
    edit->setModified(false);
    if (id <= 0) return QString();
    // Relies on AchaCliFor having left its rows in cdsAchaClifor. Writing the name with setText
    // leaves the edit unmodified, which the test at the top needs.
    const QString nome = dmCLF->cdsAchaClifor->Lookup(QStringLiteral("ID_CLIFOR"), id, QStringLiteral("NOME")).toString();
    edit->setText(nome);
    return nome;
}

// An empty name is not searched. The record itself is left out through idProprio, or it would be
// reported as its own double. The rows replace those of an earlier AchaCliFor.
bool MostraCliForMesmoNome(const QString& nome, int idProprio)
{
    if (nome.trimmed().isEmpty()) return false;
    DataSet* ds = dmCLF->cdsAchaClifor;
    ds->Close();
    ds->setSQL(QStringLiteral("SELECT * FROM VW_CLIFORENDERECO WHERE NOME = :NOME AND ID_CLIFOR <> :ID "
                                 "AND (STATUS IS NULL OR STATUS <> 'E') ORDER BY NOME"));
    ds->setParametro(QStringLiteral("NOME"), nome.trimmed());
    ds->setParametro(QStringLiteral("ID"), idProprio);
    ds->Open();
    if (ds->IsEmpty()) return false;
    dmCLF->dspAchaClifor.Tag = 99;
    TformCliforSeleciona janela(nullptr);
    Dialogos::Modal(janela);
    // Back to 0, so that the next use of the picker does not inherit the show-only mode.
    dmCLF->dspAchaClifor.Tag = 0;
    return true;
}

void RegistraServicosCliFor()
{
    // The functions are matched by position, so their order here must follow the one
    // ServicosCliFor expects.
    ServicosCliFor::Registra({
        [](const QString& nome, const QString& tipo) { return AchaCliFor(nome, tipo); },
        [](QWidget* dono, int tipo, const QString& legenda, DataSet& alvo, const QString& campo) {
            DataSet* busca = dmCLF->cdsBuscaCliFor;
            // 99 tells the search window that it was opened to pick a record, and 100 afterwards
            // means that one was picked. The tag must be read before it goes back to 0.
            busca->Tag = 99;
            AbreBuscaCliFor(dono, tipo, legenda);
            const bool escolheu = busca->Tag == 100;
            RetornaBusca(alvo, campo, *busca, QStringLiteral("ID_CLIFOR"));
            busca->Tag = 0;
            return escolheu;
        },
        [](QWidget* dono, int idCliFor, const QString& tipo) {
            TformCliForCad f(dono);
            f.setProperty("Tag", 1);
            f.SetTipoCliFor(tipo);
            f.SetTipoPessoa(QStringLiteral("F"));
            f.SetIdCliFor(idCliFor);
            Dialogos::Modal(f);
        },
        [](QWidget* dono, int tipo, const QString& legenda) {
            DataSet* busca = dmCLF->cdsBuscaCliFor;
            busca->Tag = 99;
            AbreBuscaCliFor(dono, tipo, legenda);
            // The id counts only when a pick was made and the list still has a row; a cancelled
            // search gives 0.
            const int id = busca->Tag == 100 && busca->Active() && !busca->IsEmpty() ? busca->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger() : 0;
            busca->Tag = 0;
            return id;
        },
    });
}
