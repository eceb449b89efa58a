/*
 * Carries register tables from one installation to another in a text file with ";" between the
 * values. Exporta goes through the tables of Tabelas in order, asks the database for their columns
 * and writes for each a header line, whose key column is marked with "#", followed by one line per
 * row. Importa reads such a file back, checks the tables named in it and then inserts or updates
 * row by row, by key, in one transaction. Both sides depend on two matching pairs: Escapa with
 * Divide for the line, textoDoValor with valorDoTexto for the value. A change to one half of a
 * pair needs the same change in the other.
 */
#include "fiscal/listagens/TransferenciaCadastros.h"

#include "fiscal/listagens/CopiaFiscal.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/ArquivoAtomico.h"
#include "platform/core/Codificacao.h"
#include "platform/data/Transacao.h"

#include <QFile>
#include <QHash>

#include <memory>
#include <QSqlQuery>
#include <QSqlRecord>

namespace TransferenciaCadastros {

namespace {

// The third name is the column Exporta shows next to the key in its progress text; it has no part
// in the file's format.
Tabela t(const char* nome, const char* chave, const char* rotulo)
{
    return {QLatin1String(nome), QLatin1String(chave), QLatin1String(rotulo)};
}

// The columns of a table in this database with their kind, in column order; the moment of a row's
// last change is this installation's own (written by its triggers), neither exported nor imported.
enum class Tipagem { Texto, Inteiro, Decimal, Data, Hora, Momento, Blob };
// The kind chooses the text format on export and the parsing on import, so both sides must get it
// from colunas().
struct Coluna {
    QString nome;
    Tipagem tipo;
};

// Asks Firebird's system tables, so the file follows the columns this database really has. The
// order by position matters: Exporta marks the first column as the key. A table that does not
// exist gives an empty list.
QList<Coluna> colunas(const QString& tabela)
{
    QSqlQuery q = ExecutaSql(dmSYS->SQLConn,
                             QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SCALE, 0), "
                                            "F.RDB$COMPUTED_SOURCE FROM RDB$RELATION_FIELDS RF "
                                            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                            "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION"),
                             {tabela});
    QList<Coluna> r;
    while (q.next()) {
        // A computed column cannot be written, so it is of no use in a file meant for import.
        if (!q.value(3).isNull() || q.value(0).toString() == CopiaFiscal::ColunaMomentoAlteracao) continue;
        const int tipo = q.value(1).toInt();
        const int escala = q.value(2).toInt();
        Tipagem k = Tipagem::Texto;
        // Firebird keeps NUMERIC and DECIMAL as whole numbers with a negative scale: type 8 with
        // scale -2 becomes Decimal, with scale 0 Inteiro. A type not listed here stays Texto.
        if (tipo == 7 || tipo == 8 || tipo == 16) k = escala < 0 ? Tipagem::Decimal : Tipagem::Inteiro;
        else if (tipo == 10 || tipo == 27) k = Tipagem::Decimal;
        else if (tipo == 12) k = Tipagem::Data;
        else if (tipo == 13) k = Tipagem::Hora;
        else if (tipo == 35) k = Tipagem::Momento;
        else if (tipo == 261) k = Tipagem::Blob;
        r.append({q.value(0).toString(), k});
    }
    return r;
}

// Asked when Importa builds its column lookup: these columns are missing there, so a value the
// file brings for them is passed over and an existing row keeps its own.
bool protegida(const QString& coluna) { return coluna == QLatin1String("SALDO") || coluna.startsWith(QLatin1String("SENHA")); }

// A null becomes an empty text, which Importa takes as "no value given" for columns other than the
// key. The formats are fixed and independent of the machine's regional settings, as valorDoTexto
// expects exactly these.
QString textoDoValor(const QVariant& v, Tipagem tipo)
{
    if (v.isNull()) return {};
    switch (tipo) {
    case Tipagem::Data:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case Tipagem::Hora:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case Tipagem::Momento:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case Tipagem::Decimal: {
        // Fifteen significant digits hide the binary remainder of a double: 0.1 + 0.2 is written
        // as "0,3" and not "0,30000000000000004". Other types already come as text and only change
        // their decimal point.
        QString s = v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15) : v.toString();
        return s.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    default:
        return v.toString();
    }
}

// The way back from textoDoValor. A text that does not fit the column's kind throws Recusa with
// the value and the column, which ends the whole import.
QVariant valorDoTexto(const QString& texto, Tipagem tipo, const QString& coluna)
{
    // Throws, so the code after each check runs only with a valid value.
    auto falha = [&] { throw Recusa(QStringLiteral("Valor inválido \"") + texto + QStringLiteral("\" na coluna ") + coluna + QLatin1Char('.')); };
    switch (tipo) {
    case Tipagem::Data: {
        const QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid()) falha();
        return d;
    }
    case Tipagem::Hora: {
        QTime h = QTime::fromString(texto, QStringLiteral("HH:mm:ss"));
        // A time without seconds is accepted too: "08:30" becomes 08:30:00.
        if (!h.isValid()) h = QTime::fromString(texto, QStringLiteral("HH:mm"));
        if (!h.isValid()) falha();
        return h;
    }
    case Tipagem::Momento: {
        QDateTime m = QDateTime::fromString(texto, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        // A date alone stands for its midnight. If the date is invalid as well, the moment stays
        // invalid and is refused below.
        if (!m.isValid()) m = QDateTime(QDate::fromString(texto, QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
        if (!m.isValid()) falha();
        return m;
    }
    case Tipagem::Inteiro: {
        bool ok = false;
        const qlonglong n = texto.toLongLong(&ok);
        if (!ok) falha();
        return n;
    }
    case Tipagem::Decimal: {
        QString s = texto;
        // Points are taken as thousands separators and dropped before the comma becomes the
        // decimal point: "1.234,56" turns into "1234.56".
        s.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        // Only the check counts; the double is discarded so that no rounding reaches the database.
        s.toDouble(&ok);
        if (!ok) falha();
        return s;   // as exact decimal text
    }
    default:
        return texto;
    }
}

} // namespace

// The order is part of the behaviour: Exporta writes the sections in it and Importa applies lines
// in file order. The small tables thus come before EST_MERCADORIA, and CLF_CLIFOR before the
// tables tied to it by ID_CLIFOR. The lists are built on the first call and live until the program
// ends, so the reference may be kept.
const std::vector<Tabela>& Tabelas(Tipo tipo)
{
    static const std::vector<Tabela> produtos{
        t("EST_ALIQUOTA", "CODALIQUOTA", "NOME"),       t("EST_CST", "CODCST", "DESCRICAO"),
        t("EST_COR", "CODCOR", "NOME"),                 t("EST_GRUPO", "CODGRUPO", "NOME"),
        t("EST_SUBGRUPO", "CODSUBGRUPO", "NOME"),       t("EST_CLASSIFICACAO", "CODCLASSIFICACAOMER", "DESCRICAO"),
        t("EST_FABRICANTE", "CODFABRICANTE", "NOME"),   t("EST_TIPOCODIGOMERCADORIA", "CODTIPOCODIGOMERCADORIA", "NOME"),
        t("EST_TIPOGRADE", "CODTIPOGRADE", "DESCRICAO"), t("EST_TIPOPRECO", "CODTIPOPRECO", "NOME"),
        t("EST_UNIDADE", "CODUNIDADE", "NOME"),         t("EST_TAMANHO", "CODTAMANHO", "NOME"),
        t("EST_GRADE", "CODGRADE", "NOME"),             t("EST_LOCALIZACAO", "CODLOCALIZACAO", "NOME"),
        t("EST_MERCADORIA", "ID_MERCADORIA", "DESCRICAO")};
    static const std::vector<Tabela> fornecedores{
        t("CLF_CATEGORIA", "CODCATEGORIA", "NOME"),           t("CLF_CIDADE", "CODCIDADE", "NOME"),
        t("CLF_TIPOENDERECO", "CODTIPOENDERECO", "NOME"),     t("CLF_TIPOTELEFONE", "CODTIPOTELEFONE", "NOME"),
        t("CLF_BAIRRO", "CODBAIRRO", "NOME"),                 t("CLF_CLIFOR", "ID_CLIFOR", "NOME"),
        t("CLF_CLIFORENDERECO", "CODCLIFORENDERECO", "LOGRADOURO"), t("CLF_PESSOAFISICA", "ID_CLIFOR", "CPF"),
        t("CLF_PESSOAJURIDICA", "ID_CLIFOR", "CNPJ"),         t("CLF_TELEFONE", "CODTELEFONE", "NUMERO"),
        t("CLF_TELEFONEJURIDICA", "CODTELEFONEJURIDICA", "NUMERO")};
    return tipo == Tipo::Produtos ? produtos : fornecedores;
}

// Keeps a record on one line and its values apart. The backslash is escaped as well, otherwise a
// value holding a real backslash followed by "n" would come back as a line break. The value A;B is
// written as A\;B.
QString Escapa(const QString& valor)
{
    QString r;
    r.reserve(valor.size());
    for (const QChar c : valor) {
        if (c == QLatin1Char('\\')) r += QStringLiteral("\\\\");
        else if (c == QLatin1Char(';')) r += QStringLiteral("\\;");
        else if (c == QLatin1Char('\n')) r += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r')) r += QStringLiteral("\\r");
        else r += c;
    }
    return r;
}

// Undoes Escapa while splitting, in one pass, since splitting at ";" first would also cut at the
// escaped ones. "T;1;A\;B;" gives "T", "1", "A;B" and an empty last piece. The result has at least
// one piece, even for an empty line.
QStringList Divide(const QString& linha)
{
    QStringList pecas;
    QString atual;
    for (int i = 0; i < linha.size(); ++i) {
        const QChar c = linha[i];
        // A backslash that ends the line has nothing to escape and falls through to be kept as a
        // plain character.
        if (c == QLatin1Char('\\') && i + 1 < linha.size()) {
            const QChar s = linha[i + 1];
            if (s == QLatin1Char('\\') || s == QLatin1Char(';')) { atual += s; ++i; continue; }
            if (s == QLatin1Char('n')) { atual += QLatin1Char('\n'); ++i; continue; }
            if (s == QLatin1Char('r')) { atual += QLatin1Char('\r'); ++i; continue; }
            atual += c;   // not an escape of ours (a file of an older installation): kept as written
            continue;
        }
        if (c == QLatin1Char(';')) {
            pecas << atual;
            atual.clear();
            continue;
        }
        atual += c;
    }
    pecas << atual;   // the text after the last ";" (empty on a well-formed line)
    return pecas;
}

// Builds the whole file in memory, writes it in one go and returns the number of rows, headers not
// counted. `desde` limits only the tables filtered by DT_INC_ALT below; the others go out complete
// on each export.
int Exporta(Tipo tipo, const QDate& desde, const QString& arquivo, const std::function<void(const QString&)>& registra)
{
    const int idMinimo = PegaParametroInteiro(QStringLiteral("ES_ID_TRANSF_FOR"));
    static const QStringList doFornecedor{QStringLiteral("CLF_CLIFOR"), QStringLiteral("CLF_CLIFORENDERECO"), QStringLiteral("CLF_PESSOAFISICA"),
                                          QStringLiteral("CLF_PESSOAJURIDICA"), QStringLiteral("CLF_TELEFONE"), QStringLiteral("CLF_TELEFONEJURIDICA")};
    QByteArray conteudo;
    int linhas = 0;
    for (const Tabela& tab : Tabelas(tipo)) {
        const QList<Coluna> cols = colunas(tab.nome);
        // A table this database does not have is left out instead of failing the export.
        if (cols.isEmpty()) continue;
        QStringList selecao;
        // Names carry their table because the join below brings a second table with an ID_CLIFOR.
        // The selection follows `cols`, so value i of a row belongs to cols[i].
        for (const Coluna& c : cols) selecao << tab.nome + QLatin1Char('.') + c.nome;
        QString sql = QStringLiteral("SELECT ") + selecao.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + tab.nome;
        QVariantList valores;
        const bool produto = tab.nome == QLatin1String("EST_MERCADORIA");
        const bool fornecedor = doFornecedor.contains(tab.nome);
        // The conditions added below on CLF_CLIFOR are not met by nulls, so despite the outer join
        // a row without its supplier does not go out.
        if (fornecedor && tab.nome != QLatin1String("CLF_CLIFOR"))
            sql += QStringLiteral(" LEFT OUTER JOIN CLF_CLIFOR ON CLF_CLIFOR.ID_CLIFOR = ") + tab.nome + QStringLiteral(".ID_CLIFOR");
        if (produto || fornecedor || tab.nome == QLatin1String("CLF_BAIRRO") || tab.nome == QLatin1String("CLF_CIDADE")) {
            // The joined tables follow the change date of their supplier.
            const QString coluna = (fornecedor ? QStringLiteral("CLF_CLIFOR") : tab.nome) + QStringLiteral(".DT_INC_ALT");
            sql += QStringLiteral(" WHERE ") + coluna + QStringLiteral(" IS NOT NULL AND ") + coluna + QStringLiteral(" >= ?");
            // Values are bound by position: the date must be added before the minimum id, as their
            // markers appear in the SQL.
            valores << desde;
            if (fornecedor) {
                sql += QStringLiteral(" AND (CLF_CLIFOR.TIPO = 'F' OR CLF_CLIFOR.TIPO = 'A') AND CLF_CLIFOR.ID_CLIFOR >= ?");
                valores << idMinimo;
            }
        }
        sql += QStringLiteral(" ORDER BY ") + tab.nome + QLatin1Char('.') + tab.chave;
        QSqlQuery q = ExecutaSql(dmSYS->SQLConn, sql, valores);
        const int iChave = q.record().indexOf(tab.chave);
        const int iRotulo = q.record().indexOf(tab.rotulo);
        bool primeira = true;
        while (q.next()) {
            // The header waits for the first row, so a table with nothing to send leaves no
            // section in the file.
            if (primeira) {
                primeira = false;
                if (!(q.value(iChave).toLongLong() > 0)) break;
                // Importa recognises a header by ";#". With the columns CODCOR and NOME the line
                // reads "EST_COR;#CODCOR;NOME;".
                QString cabecalho = tab.nome + QStringLiteral(";#") + cols.first().nome + QLatin1Char(';');
                for (int i = 1; i < cols.size(); ++i) cabecalho += cols[i].nome + QLatin1Char(';');
                conteudo += Codificacao::paraWindows1252(cabecalho) + "\r\n";
            }
            QString linha = tab.nome + QLatin1Char(';');
            // The last value is closed by ";" too, which is where the empty last piece of Divide
            // comes from.
            for (int i = 0; i < cols.size(); ++i) linha += Escapa(textoDoValor(q.value(i), cols[i].tipo)) + QLatin1Char(';');
            conteudo += Codificacao::paraWindows1252(linha) + "\r\n";
            ++linhas;
            if (registra) registra(q.value(iChave).toString() + QStringLiteral(" - ") + (iRotulo >= 0 ? q.value(iRotulo).toString() : QString()));
        }
    }
    try {
        ArquivoAtomico a(arquivo);
        a.abre();
        a.escreve(conteudo);
        a.confirma();
    } catch (const std::exception& e) {
        throw Recusa(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo + QStringLiteral(": ") + QString::fromStdString(e.what()));
    }
    // Comes after the file is confirmed: if writing fails, the date of the last transfer stays as
    // it was. The server's date is used, not this machine's.
    dmSYS->MudaValorParametro(tipo == Tipo::Produtos ? QStringLiteral("UT_DT_TRANSF_PRO") : QStringLiteral("UT_DT_TRANSF_FOR"),
                              DataServidor().toString(QStringLiteral("dd/MM/yyyy")));
    return linhas;
}

// Returns the number of data lines applied, inserted or updated. A Recusa on any line leaves
// before the commit, so a file is not committed in part.
int Importa(const QString& arquivo, const std::function<void(const QString&)>& registra)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) throw Recusa(QStringLiteral("Não foi possível abrir o arquivo ") + arquivo + QLatin1Char('.'));
    const QString texto = Codificacao::deWindows1252(f.readAll());
    f.close();

    // Table and column names from the file end up in SQL text, where they cannot be bound as
    // values. Each is looked up here first, and only names known to this database and not
    // protected are used.
    QHash<QString, QHash<QString, Coluna>> permitidas;
    for (Tipo tp : {Tipo::Produtos, Tipo::Fornecedores})
        for (const Tabela& tab : Tabelas(tp)) {
            QHash<QString, Coluna> cols;
            for (const Coluna& c : colunas(tab.nome))
                if (!protegida(c.nome)) cols.insert(c.nome, c);
            permitidas.insert(tab.nome, cols);
        }

    // A first pass checks every section's table before anything is written.
    QStringList linhas = texto.split(QLatin1Char('\n'));
    // Line ends are "\r\n" and the split took only the "\n". A carriage return inside a value was
    // written as an escape, so this removes just the line end.
    for (QString& l : linhas)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    for (const QString& l : linhas) {
        if (!l.contains(QLatin1String(";#"))) continue;
        const QString tabela = Divide(l).value(0).trimmed();
        if (!permitidas.contains(tabela))
            throw Recusa(QStringLiteral("O arquivo traz a tabela ") + tabela + QStringLiteral(", que não faz parte da transferência. Nada foi importado."));
    }

    Transacao tr(dmSYS->SQLConn);
    // Rows of a section repeat the same statements: each is prepared once for the whole file.
    QHash<QString, std::shared_ptr<ComandoPreparado>> preparados;
    // Hands back a reference, so a result has to be read before the same SQL runs again. The
    // shared_ptr keeps a command in its place when the hash grows.
    auto executa = [&](const QString& sql, const QVariantList& valores) -> QSqlQuery& {
        auto& c = preparados[sql];
        if (!c) c = std::make_shared<ComandoPreparado>(dmSYS->SQLConn, sql);
        return c->executa(valores);
    };
    QString tabela;
    QStringList cabecalho;
    int aplicadas = 0;
    for (const QString& l : linhas) {
        if (registra) registra(l.left(60));
        if (l.trimmed().isEmpty()) continue;
        if (l.contains(QLatin1String(";#"))) {
            QStringList p = Divide(l);
            // Drops the empty piece after the final ";", leaving the table at 0, the key at 1 and
            // the other columns from 2 on, the same positions the values have in a data line.
            p.removeLast();
            for (QString& c : p) c = c.trimmed();
            tabela = p.value(0);
            cabecalho = p;
            continue;
        }
        if (tabela.isEmpty()) throw Recusa(QStringLiteral("Linha de dados antes do cabeçalho da tabela: ") + l.left(60));
        const QStringList p = Divide(l);
        // Each data line repeats its table, so a line that strayed into another section is refused
        // before its values could be matched with the wrong columns.
        if (p.value(0).trimmed() != tabela) throw Recusa(QStringLiteral("Linha de outra tabela na seção de ") + tabela + QStringLiteral(": ") + l.left(60));
        const QHash<QString, Coluna>& cols = permitidas[tabela];
        // Skips the "#" mark. A key that is unknown here or protected is refused below, as the row
        // could not be identified without it.
        const QString chave = cabecalho.value(1).mid(1);
        const auto itChave = cols.constFind(chave);
        if (itChave == cols.constEnd()) throw Recusa(QStringLiteral("A chave ") + chave + QStringLiteral(" não existe na tabela ") + tabela + QLatin1Char('.'));
        // Unlike the other columns, an empty key is not passed over: for a number or a date the
        // conversion refuses it.
        const QVariant valorChave = valorDoTexto(p.value(1), itChave->tipo, chave);
        QStringList nomes;
        QVariantList valores;
        // Stops at the shorter of the two lists, so a short line simply leaves its last columns
        // out and the empty piece at the end of a full line is not read.
        for (int i = 2; i < cabecalho.size() && i < p.size(); ++i) {
            const QString coluna = cabecalho[i].startsWith(QLatin1Char('#')) ? cabecalho[i].mid(1) : cabecalho[i];
            const auto it = cols.constFind(coluna);
            // Columns this installation does not have are passed over, which lets databases of
            // different structure exchange files. A blank value is passed over too: an update
            // never clears a filled column, and an insert leaves it to the database.
            if (it == cols.constEnd() || p[i].trimmed().isEmpty()) continue;
            nomes << coluna;
            valores << valorDoTexto(p[i], it->tipo, coluna);
        }
        QSqlQuery& existe = executa(QStringLiteral("SELECT COUNT(*) FROM ") + tabela + QStringLiteral(" WHERE ") + chave + QStringLiteral(" = ?"),
                                    {valorChave});
        const bool achou = existe.next() && existe.value(0).toInt() > 0;
        if (!achou) {
            // One marker per column plus one for the key, which leads both the column list and the
            // values: two columns give "?, ?, ?".
            QStringList marcas(nomes.size() + 1, QStringLiteral("?"));
            executa(QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (") + chave + (nomes.isEmpty() ? QString() : QStringLiteral(", ")) +
                           nomes.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marcas.join(QStringLiteral(", ")) + QLatin1Char(')'),
                       QVariantList{valorChave} + valores);
        } else if (!nomes.isEmpty()) {
            QStringList atribuicoes;
            for (const QString& n : nomes) atribuicoes << n + QStringLiteral(" = ?");
            // The text lists only the columns filled in this row, so rows with different blanks
            // use different prepared statements. The key's marker comes last in the SQL and its
            // value is therefore bound last.
            executa(QStringLiteral("UPDATE ") + tabela + QStringLiteral(" SET ") + atribuicoes.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                           chave + QStringLiteral(" = ?"),
                       valores + QVariantList{valorChave});
        }
        // A row that exists and brings nothing to change runs no statement but is counted as well.
        ++aplicadas;
    }
    tr.commit();
    return aplicadas;
}

} // namespace TransferenciaCadastros
