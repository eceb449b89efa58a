/*
 * Converts invoices between XML and pipe-separated TXT in both directions, through a small element
 * tree. Two tables drive both ways: the version's layout gives each record's columns, and
 * kDestinos gives the group under infNFe where those columns live. Writing sorts the layout
 * records by group path and walks the tree depth first, so a group's records precede those of its
 * subgroups. Reading goes line by line, finds or creates the record's group in the current
 * document and adds the fields there. An A record must precede the others because it selects the
 * layout.
 */
#include "fiscal/nfe/document/ArquivoTXT.h"

#include "fiscal/nfe/document/Excecao.h"
#include "fiscal/nfe/document/LayoutTXT.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <memory>
#include <vector>

namespace nfe {

namespace {

// Where each record's fields stand in the XML: the group's path under infNFe, and whether the
// record starts a new occurrence of a repeated group.
struct Destino {
    const char* registro;
    const char* caminho;
    // When false, the record joins the latest occurrence of its group, which is created if there
    // is none yet.
    bool nova;
    const char* novaEm = nullptr;   // the level that starts anew, when not the record's own group
};

// Codes are in upper case, as destino() looks them up that way, and several may share a path: BA02
// and B13 both fill ide/NFref. A layout record with no row here is left out when writing and
// refused when reading, so a new layout code needs a row.
const Destino kDestinos[] = {
    {"A", "", false},
    {"B", "ide", false},
    {"BA02", "ide/NFref", true}, {"B13", "ide/NFref", true},
    {"BA03", "ide/NFref/refNF", true, "NFref"}, {"B14", "ide/NFref/refNF", true, "NFref"},
    {"BA10", "ide/NFref/refNFP", true, "NFref"}, {"B20A", "ide/NFref/refNFP", true, "NFref"},
    {"BA13", "ide/NFref/refNFP", false}, {"BA14", "ide/NFref/refNFP", false},
    {"B20D", "ide/NFref/refNFP", false}, {"B20E", "ide/NFref/refNFP", false},
    {"B20I", "ide/NFref", true},
    {"BA20", "ide/NFref/refECF", true, "NFref"}, {"B20J", "ide/NFref/refECF", true, "NFref"},
    {"C", "emit", false}, {"C02", "emit", false}, {"C02A", "emit", false},
    {"C05", "emit/enderEmit", false},
    {"D", "avulsa", false},
    {"E", "dest", false}, {"E02", "dest", false}, {"E03", "dest", false}, {"E03A", "dest", false},
    {"E05", "dest/enderDest", false},
    {"F", "retirada", false}, {"F02", "retirada", false}, {"F02A", "retirada", false}, {"F02B", "retirada", false},
    {"G", "entrega", false}, {"G02", "entrega", false}, {"G02A", "entrega", false}, {"G02B", "entrega", false},
    {"GA02", "autXML", true}, {"GA03", "autXML", true},
    {"H", "det", true},
    {"I", "det/prod", false}, {"I05A", "det/prod", false}, {"I05C", "det/prod", false}, {"LB", "det/prod", false},
    {"I18", "det/prod/DI", true}, {"I25", "det/prod/DI/adi", true},
    {"I50", "det/prod/detExport", true}, {"I52", "det/prod/detExport/exportInd", false},
    {"I80", "det/prod/rastro", true},
    {"J", "det/prod/veicProd", false}, {"JA", "det/prod/veicProd", false},
    {"K", "det/prod/med", true},
    {"L", "det/prod/arma", true},
    {"LA", "det/prod/comb", false}, {"L01", "det/prod/comb", false},
    {"LA07", "det/prod/comb/CIDE", false}, {"L105", "det/prod/comb/CIDE", false},
    {"LA11", "det/prod/comb/encerrante", false},
    {"L109", "det/prod/comb/ICMSComb", false}, {"L114", "det/prod/comb/ICMSInter", false}, {"L117", "det/prod/comb/ICMSCons", false},
    {"M", "det/imposto", false},
    {"N", "det/imposto/ICMS", false},
    {"N02", "det/imposto/ICMS/ICMS00", false}, {"N03", "det/imposto/ICMS/ICMS10", false},
    {"N04", "det/imposto/ICMS/ICMS20", false}, {"N05", "det/imposto/ICMS/ICMS30", false},
    {"N06", "det/imposto/ICMS/ICMS40", false}, {"N07", "det/imposto/ICMS/ICMS51", false},
    {"N08", "det/imposto/ICMS/ICMS60", false}, {"N09", "det/imposto/ICMS/ICMS70", false},
    {"N10", "det/imposto/ICMS/ICMS90", false}, {"N10A", "det/imposto/ICMS/ICMSPart", false},
    {"N10B", "det/imposto/ICMS/ICMSST", false}, {"N10C", "det/imposto/ICMS/ICMSSN101", false},
    {"N10D", "det/imposto/ICMS/ICMSSN102", false}, {"N10E", "det/imposto/ICMS/ICMSSN201", false},
    {"N10F", "det/imposto/ICMS/ICMSSN202", false}, {"N10G", "det/imposto/ICMS/ICMSSN500", false},
    {"N10H", "det/imposto/ICMS/ICMSSN900", false},
    {"NA", "det/imposto/ICMSUFDest", false},
    {"O", "det/imposto/IPI", false},
    {"O07", "det/imposto/IPI/IPITrib", false}, {"O10", "det/imposto/IPI/IPITrib", false}, {"O11", "det/imposto/IPI/IPITrib", false},
    {"O08", "det/imposto/IPI/IPINT", false},
    {"P", "det/imposto/II", false},
    {"Q", "det/imposto/PIS", false}, {"Q02", "det/imposto/PIS/PISAliq", false}, {"Q03", "det/imposto/PIS/PISQtde", false},
    {"Q04", "det/imposto/PIS/PISNT", false}, {"Q05", "det/imposto/PIS/PISOutr", false}, {"Q07", "det/imposto/PIS/PISOutr", false},
    {"Q10", "det/imposto/PIS/PISOutr", false},
    {"R", "det/imposto/PISST", false}, {"R02", "det/imposto/PISST", false}, {"R04", "det/imposto/PISST", false},
    {"S", "det/imposto/COFINS", false}, {"S02", "det/imposto/COFINS/COFINSAliq", false},
    {"S03", "det/imposto/COFINS/COFINSQtde", false}, {"S04", "det/imposto/COFINS/COFINSNT", false},
    {"S05", "det/imposto/COFINS/COFINSOutr", false}, {"S07", "det/imposto/COFINS/COFINSOutr", false},
    {"S09", "det/imposto/COFINS/COFINSOutr", false},
    {"T", "det/imposto/COFINSST", false}, {"T02", "det/imposto/COFINSST", false}, {"T04", "det/imposto/COFINSST", false},
    {"U", "det/imposto/ISSQN", false},
    {"UA", "det/impostoDevol", false}, {"UA3", "det/impostoDevol/IPI", false},
    {"W", "total", false}, {"W02", "total/ICMSTot", false}, {"W04C", "total/ICMSTot", false},
    {"W04E", "total/ICMSTot", false}, {"W04G", "total/ICMSTot", false},
    {"W17", "total/ISSQNtot", false}, {"W23", "total/retTrib", false},
    {"X", "transp", false}, {"X25A", "transp", false}, {"X25B", "transp", false},
    {"X03", "transp/transporta", false}, {"X04", "transp/transporta", false}, {"X05", "transp/transporta", false},
    {"X11", "transp/retTransp", false}, {"X18", "transp/veicTransp", false},
    {"X22", "transp/reboque", true},
    {"X26", "transp/vol", true}, {"X33", "transp/vol/lacres", true},
    {"Y", "cobr", false}, {"Y02", "cobr/fat", false}, {"Y07", "cobr/dup", true},
    {"YA", "pag", false}, {"YA09", "pag", false},
    {"YA01", "pag/detPag", true}, {"YA04", "pag/detPag/card", false},
    {"Z", "infAdic", false}, {"Z04", "infAdic/obsCont", true}, {"Z07", "infAdic/obsFisco", true},
    {"Z10", "infAdic/procRef", true},
    {"ZA", "exporta", false}, {"ZB", "compra", false},
    {"ZC", "cana", false}, {"ZC04", "cana/forDia", true}, {"ZC10", "cana/deduc", true},
    {"ZD01", "infRespTec", false}, {"ZD07", "infRespTec", false},
};

// Returns a pointer into kDestinos, or nullptr for a code with no row. The index is built once, on
// the first call.
const Destino* destino(const QString& registro)
{
    static const QHash<QString, const Destino*> porRegistro = [] {
        QHash<QString, const Destino*> h;
        for (const Destino& d : kDestinos)
            h.insert(QString::fromLatin1(d.registro), &d);
        return h;
    }();
    return porRegistro.value(registro.toUpper());
}

// Fields given by an attribute of the record's group rather than by an element.
QString atributoDoCampo(const QString& registro, const QString& campo)
{
    // Both sides are upper-cased because the reader passes the code as the file spells it. An
    // empty result means the field is an element.
    const QString r = registro.toUpper(), c = campo.toUpper();
    if (r == QLatin1String("H") && c == QLatin1String("NITEM")) return QStringLiteral("nItem");
    if ((r == QLatin1String("Z04") || r == QLatin1String("Z07")) && c == QLatin1String("XCAMPO")) return QStringLiteral("xCampo");
    if (r == QLatin1String("ZC04") && c == QLatin1String("DIA")) return QStringLiteral("dia");
    return {};
}

// One record of the layout: its code and its vagas (a field name, or a fixed value).
struct Registro {
    QString codigo;
    struct Slot {
        QString nome;
        // When true, nome holds the literal text to write instead of a field name.
        bool fixo = false;
    };
    std::vector<Slot> vagas;
};

// Breaks the layout text of a version into records, in table order. Both callers take an empty
// list as an unknown version.
std::vector<Registro> registrosDoLeiaute(const QString& versao)
{
    std::vector<Registro> r;
    for (const QString& linha : LayoutTXTNFe(versao).split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts)) {
        // Text up to the first ">" is the record's marker and is dropped; with no ">", indexOf
        // gives -1 and the whole line is kept. After the marker, "AB|foo¨|9" gives code AB, field
        // foo and the fixed value 9.
        const QStringList partes = linha.mid(linha.indexOf(QLatin1Char('>')) + 1).trimmed().split(QLatin1Char('|'));
        Registro reg;
        reg.codigo = partes.value(0).trimmed();
        for (int i = 1; i < partes.size(); ++i) {
            QString p = partes[i];
            const bool campo = p.endsWith(QChar(0xA8));
            if (campo)
                p.chop(1);
            reg.vagas.push_back({p, !campo});
        }
        r.push_back(reg);
    }
    return r;
}

// The code as the file writes it: the last letter of a code longer than two characters in lower case.
QString codigoNoArquivo(const QString& codigo)
{
    // I05A becomes I05a, while NA is too short and UA3 ends in a digit, so both stay as they are.
    QString c = codigo;
    if (c.size() > 2 && c.back().isLetter() && c != QLatin1String("NOTA FISCAL"))
        c[c.size() - 1] = c.back().toLower();
    return c;
}

// ---- a small element tree ----

struct No {
    QString nome;
    QList<QPair<QString, QString>> atributos;
    QString texto;
    std::vector<std::unique_ptr<No>> filhos;
    No* pai = nullptr;

    // Returns the first match among the direct children. Case is ignored by default, so a layout
    // name need not match the XML spelling.
    No* filho(const QString& n, Qt::CaseSensitivity cs = Qt::CaseInsensitive) const
    {
        for (const auto& f : filhos)
            if (f->nome.compare(n, cs) == 0)
                return f.get();
        return nullptr;
    }
    // Searches from the end, so of repeated groups it returns the occurrence opened last, the one
    // later records belong to. The match is exact in case, unlike filho().
    No* ultimo(const QString& n) const
    {
        for (auto it = filhos.rbegin(); it != filhos.rend(); ++it)
            if ((*it)->nome == n)
                return it->get();
        return nullptr;
    }
    // The returned pointer stays valid when more children are added, because a growing filhos
    // moves its unique_ptrs and not the nodes they own. TxtParaXml relies on this for inf and
    // grupo.
    No* novo(const QString& n)
    {
        filhos.push_back(std::make_unique<No>());
        filhos.back()->nome = n;
        filhos.back()->pai = this;
        return filhos.back().get();
    }
    QString atributo(const QString& n) const
    {
        for (const auto& [k, v] : atributos)
            if (k.compare(n, Qt::CaseInsensitive) == 0)
                return v;
        return {};
    }
};

// The returned root is a nameless node above the document element; atual follows the reader down
// and back up.
std::unique_ptr<No> arvore(const QString& xml)
{
    QXmlStreamReader r(xml);
    auto raiz = std::make_unique<No>();
    No* atual = raiz.get();
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            No* n = atual->novo(r.name().toString());
            for (const QXmlStreamAttribute& a : r.attributes())
                n->atributos.append({a.name().toString(), a.value().toString()});
            atual = n;
            break;
        }
        case QXmlStreamReader::EndElement:
            atual = atual->pai ? atual->pai : atual;
            break;
        case QXmlStreamReader::Characters:
            // Appended rather than assigned, because the reader may hand over one element's text
            // in several pieces.
            atual->texto += r.text();
            break;
        default:
            break;
        }
    }
    return raiz;
}

// Searches depth first, so infNFe is found under NFe as well as under an outer nfeProc.
No* achaInfNFe(No* n)
{
    if (n->nome == QLatin1String("infNFe"))
        return n;
    for (const auto& f : n->filhos)
        if (No* r = achaInfNFe(f.get()))
            return r;
    return nullptr;
}

QString escapa(const QString& v)
{
    QString r = v;
    // The ampersand goes first; done later, it would escape the ones just written, turning &lt;
    // into &amp;lt;.
    r.replace(QLatin1Char('&'), QStringLiteral("&amp;")).replace(QLatin1Char('<'), QStringLiteral("&lt;")).replace(QLatin1Char('>'), QStringLiteral("&gt;"))
        .replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return r;
}

// Appends the node and its subtree to saida. The node's text goes ahead of its children, so the
// order of mixed content is not kept.
void serializa(const No& n, QString& saida)
{
    saida += QLatin1Char('<') + n.nome;
    for (const auto& [k, v] : n.atributos)
        saida += QLatin1Char(' ') + k + QStringLiteral("=\"") + escapa(v) + QLatin1Char('"');
    saida += QLatin1Char('>');
    saida += escapa(n.texto);
    for (const auto& f : n.filhos)
        serializa(*f, saida);
    saida += QStringLiteral("</") + n.nome + QLatin1Char('>');
}

// ---- writing ----

struct Escritor {
    // Owns the records that porCaminho points to, so it must not change once porCaminho is filled.
    std::vector<Registro> leiaute;
    QHash<QString, QList<const Registro*>> porCaminho;   // the records of each group, in table order
    QString idDocumento, versao;
    QStringList linhas;

    // Fields already given by an earlier record of the group being written (records that share a
    // field, such as the tax value of the rate and the quantity forms, are written only for fields
    // of their own).
    QSet<QString> usados;

    // Builds one line from a record and a group, and adds it only if algum becomes true. Fixed
    // slots, nameless slots, non-empty attributes and elements not yet given by an earlier record
    // count towards it, as does having no slots at all. A missing element leaves an empty column,
    // so later columns keep their place.
    void registro(const Registro& reg, const No& grupo)
    {
        const QString codigo = reg.codigo.toUpper();
        // one line per NVE code
        if (codigo == QLatin1String("I05A")) {
            // The slots are bypassed here because filho() would find just the first NVE.
            for (const auto& f : grupo.filhos)
                if (f->nome.compare(QLatin1String("NVE"), Qt::CaseInsensitive) == 0)
                    linhas << codigoNoArquivo(reg.codigo) + QLatin1Char('|') + f->texto.trimmed();
            return;
        }
        QStringList valores;
        bool algum = reg.vagas.empty();
        for (const Registro::Slot& s : reg.vagas) {
            if (s.fixo) {
                valores << (s.nome.compare(QLatin1String("^ID^"), Qt::CaseInsensitive) == 0 ? idDocumento : s.nome);
                algum = true;
                continue;
            }
            if (s.nome.isEmpty()) {
                valores << QString();
                algum = true;
                continue;
            }
            const QString atributo = atributoDoCampo(reg.codigo, s.nome);
            if (!atributo.isEmpty()) {
                valores << grupo.atributo(atributo);
                algum |= !valores.last().isEmpty();
                continue;
            }
            const No* f = grupo.filho(s.nome);
            // An element that has children is a group, not a field value, so its column stays
            // empty.
            if (f && f->filhos.empty()) {
                valores << f->texto.trimmed();
                // Suppose two records list a, v and b, v. A group holding a and v writes the first
                // record; the second then has just v, already in usados, and is dropped. If b is
                // present too, the second is written with v repeated.
                if (!usados.contains(s.nome.toUpper()))
                    algum = true;
            } else {
                valores << QString();
            }
        }
        if (!algum)
            return;
        // Reached only for a record that is written, so a dropped record does not claim its
        // fields.
        for (const Registro::Slot& s : reg.vagas)
            if (!s.fixo)
                usados.insert(s.nome.toUpper());
        QString linha = codigoNoArquivo(reg.codigo);
        // A bar or line break inside a value would shift the columns or split the record, so "a|b"
        // goes out as "a b" and a line feed as ";".
        for (const QString& v : valores)
            linha += QLatin1Char('|') + QString(v).replace(QLatin1Char('|'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(';'));
        linhas << linha;
    }

    // Writes the records of one group, then descends into its children in document order. caminho
    // is the path below infNFe, empty for infNFe itself, and must match the spelling in kDestinos
    // exactly.
    void visita(const No& n, const QString& caminho)
    {
        // usados belongs to one occurrence, so a second det starts with none used. The recursion
        // below clears it too, which is why this group's records are written first.
        usados.clear();
        for (const Registro* reg : porCaminho.value(caminho))
            registro(*reg, n);
        for (const auto& f : n.filhos)
            if (!f->filhos.empty() || porCaminho.contains(caminho.isEmpty() ? f->nome : caminho + QLatin1Char('/') + f->nome))
                visita(*f, caminho.isEmpty() ? f->nome : caminho + QLatin1Char('/') + f->nome);
    }
};

} // namespace

QString XmlParaTxt(const QString& xml)
{
    const std::unique_ptr<No> raiz = arvore(xml);
    No* inf = achaInfNFe(raiz.get());
    if (!inf)
        return {};
    Escritor e;
    e.versao = inf->atributo(QStringLiteral("versao"));
    e.idDocumento = inf->atributo(QStringLiteral("Id"));
    e.leiaute = registrosDoLeiaute(e.versao);
    if (e.leiaute.empty())
        return {};
    // Records that share a path keep their table order, which becomes the order of their lines.
    for (const Registro& reg : e.leiaute) {
        const Destino* d = destino(reg.codigo);
        if (d)
            e.porCaminho[QString::fromLatin1(d->caminho)].append(&reg);
    }
    e.visita(*inf, QString());
    return e.linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Keeps one open document in raiz, with inf pointing at its infNFe. An A record closes the open
// one and starts the next, and the end of the text closes the last. An exception discards the
// documents already finished.
QStringList TxtParaXml(const QString& txt)
{
    QStringList documentos;
    std::unique_ptr<No> raiz;
    No* inf = nullptr;
    // Points into leiaute, so it has to be refilled each time leiaute is replaced.
    QHash<QString, const Registro*> doLeiaute;
    std::vector<Registro> leiaute;
    auto fecha = [&] {
        if (!raiz)
            return;
        QString x;
        serializa(*raiz, x);
        documentos << x;
        raiz.reset();
    };
    // The pair \r\n stands first so that it counts as one line end. Empty lines are kept, so n + 1
    // is the line number in the file for the messages.
    const QStringList linhas = txt.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (int n = 0; n < linhas.size(); ++n) {
        const QString linha = linhas[n];
        if (linha.trimmed().isEmpty())
            continue;
        const QStringList campos = linha.split(QLatin1Char('|'));
        const QString codigo = campos.value(0).trimmed();
        if (codigo.compare(QLatin1String("NOTAFISCAL"), Qt::CaseInsensitive) == 0 || codigo.compare(QLatin1String("NOTA FISCAL"), Qt::CaseInsensitive) == 0)
            continue;
        // A is handled apart from the layout, since the layout depends on it: column 1 is the
        // version and column 2 the Id.
        if (codigo.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0) {
            fecha();
            const QString versao = campos.value(1).trimmed();
            leiaute = registrosDoLeiaute(versao);
            if (leiaute.empty())
                throw EFisNFeException(QStringLiteral("Arquivo TXT: versão de leiaute \"%1\" desconhecida na linha %2.").arg(versao).arg(n + 1));
            doLeiaute.clear();
            // If a layout lists a code twice, the first entry counts; a plain insert() would let
            // the last one win.
            for (const Registro& r : leiaute)
                if (!doLeiaute.contains(r.codigo.toUpper()))
                    doLeiaute.insert(r.codigo.toUpper(), &r);
            raiz = std::make_unique<No>();
            raiz->nome = QStringLiteral("NFe");
            inf = raiz->novo(QStringLiteral("infNFe"));
            inf->atributos = {{QStringLiteral("versao"), versao}, {QStringLiteral("Id"), campos.value(2).trimmed()}};
            continue;
        }
        if (!raiz)
            throw EFisNFeException(QStringLiteral("Arquivo TXT: registro %1 antes do registro A, na linha %2.").arg(codigo).arg(n + 1));
        // The free issuer writes "BA|" before each referenced document: it only opens the group, whose
        // own record (BA02, BA03, ...) follows and starts the reference.
        if (codigo.compare(QLatin1String("BA"), Qt::CaseInsensitive) == 0
            && std::all_of(campos.cbegin() + 1, campos.cend(), [](const QString& c) { return c.trimmed().isEmpty(); }))
            continue;
        // A code has to be in this version's layout and in kDestinos. A BA line with any content
        // also arrives here and is refused, because kDestinos has no BA row.
        const Registro* reg = doLeiaute.value(codigo.toUpper());
        const Destino* d = destino(codigo);
        if (!reg || !d)
            throw EFisNFeException(QStringLiteral("Arquivo TXT: registro %1 fora do leiaute, na linha %2.").arg(codigo).arg(n + 1));
        // the record's group: the current occurrence of each level, a new one where the record starts it
        No* grupo = inf;
        const QStringList partes = QString::fromLatin1(d->caminho).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // For I25, the levels det, prod and DI resolve to their latest occurrences and adi, the
        // last level, is created anew. For BA03, ide is reused, NFref is new, and refNF is created
        // because the new NFref is empty. Missing levels are created on the way, so a record does
        // not need its parent's record before it.
        for (int i = 0; i < partes.size(); ++i) {
            No* existente = grupo->ultimo(partes[i]);
            const bool nova = d->nova && (d->novaEm ? partes[i] == QLatin1String(d->novaEm) : i == partes.size() - 1);
            grupo = nova || !existente ? grupo->novo(partes[i]) : existente;
        }
        if (codigo.compare(QLatin1String("I05a"), Qt::CaseInsensitive) == 0) {
            grupo->novo(QStringLiteral("NVE"))->texto = campos.value(1);
            continue;
        }
        for (size_t i = 0; i < reg->vagas.size(); ++i) {
            const Registro::Slot& s = reg->vagas[i];
            // Column 0 is the code, so slot i reads column i + 1. value() yields an empty string
            // past the end, so a line may stop before its last columns.
            const QString valor = campos.value(int(i) + 1);
            if (s.fixo || s.nome.isEmpty() || valor.isEmpty())
                continue;
            const QString atributo = atributoDoCampo(codigo, s.nome);
            if (!atributo.isEmpty())
                grupo->atributos.append({atributo, valor});
            else
                grupo->novo(s.nome)->texto = valor;
        }
    }
    fecha();
    if (documentos.isEmpty())
        throw EFisNFeException(QStringLiteral("Arquivo TXT sem documento (registro A)."));
    return documentos;
}

} // namespace nfe
