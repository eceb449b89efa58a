// Every register of both SPED layouts against the register and field tables of the official
// practical guides (EFD ICMS/IPI layout 015, EFD-Contribuições layout 006), kept as data beside this
// test in leiautes/ (the register lists) and shipped with the writers in fiscal/files/sped/dados/ (the
// field tables the writers check their values against). Each register's description in the writer is
// checked against the guide's table (field count in the file's version, decimals of every number);
// then one file per layout is written holding every register once, each field filled with a value
// that shows its decimals, and when the file's own rules let it through each line is checked the same
// way (and, for integers, no decimals and the fixed width).
#include "EmpresaPequena.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using namespace Sped;

namespace {

struct CampoGuia {
    QString nome;
    QChar tipo;          // 'C' text, 'N' number
    int tamanho = 0;     // 0: not fixed by the guide
    bool exato = false;
    int decimais = -1;   // -1: an integer (or not a number)
};

struct RegistroGuia {
    QString codigo;
    int campos = 0;
    bool campoACampo = false;   // every field checked against the guide; else only the count is certain
    std::vector<CampoGuia> lista;
};

// Field names of the guide as identifiers: without accents and the guide's marks.
QString semAcento(const QString& nome)
{
    QString r;
    for (QChar c : nome.normalized(QString::NormalizationForm_D))
        if (c.isLetterOrNumber() && c.unicode() < 128) r += c;
        else if (c == u'_' || c == u'-') r += c;
    return r;
}

QList<QStringList> leCsv(const QString& nome)
{
    const QString pasta = nome.endsWith(QLatin1String("-campos.csv")) ? QStringLiteral("/fiscal/files/sped/dados/")
                                                                         : QStringLiteral("/tests/fiscal/sped/leiautes/");
    QFile f(QStringLiteral(BALCORA_FONTES) + pasta + nome);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << qPrintable(f.fileName());
    QList<QStringList> linhas;
    f.readLine();   // header
    while (!f.atEnd()) {
        const QString l = QString::fromUtf8(f.readLine()).trimmed();
        if (!l.isEmpty()) linhas << l.split(u',');
    }
    return linhas;
}

// The guide's registers in file order, with their fields.
std::vector<RegistroGuia> guia(const QString& prefixo)
{
    std::vector<RegistroGuia> regs;
    std::map<QString, size_t> indice;
    for (const QStringList& l : leCsv(prefixo + QStringLiteral("-registros.csv"))) {
        // Registers listed only by later layouts have no field count here: not part of this layout.
        if (l.at(3).isEmpty()) continue;
        indice[l.at(0)] = regs.size();
        regs.push_back({l.at(0), l.at(3).toInt(), true, {}});
    }
    for (const QStringList& l : leCsv(prefixo + QStringLiteral("-campos.csv"))) {
        auto it = indice.find(l.at(0));
        if (it == indice.end()) continue;
        RegistroGuia& r = regs[it->second];
        if (!l.at(8).startsWith(QLatin1String("campo_a_campo"))) r.campoACampo = false;
        CampoGuia c{semAcento(l.at(2)), l.at(3).isEmpty() ? QChar(u'C') : l.at(3).at(0), l.at(4).toInt(), l.at(5) == QLatin1String("S"),
                    l.at(6).isEmpty() ? -1 : l.at(6).toInt()};
        const size_t n = size_t(l.at(1).toInt());
        if (r.lista.size() < n) r.lista.resize(n);
        r.lista[n - 1] = c;
    }
    return regs;
}

const double kValor = 1.2345678;   // its rounding shows the decimals a field was written with
const QDate kDia(2021, 3, 15);

// A value for every field of a record, by the guide's type of the field of the same name.
void preenche(Registro& r, const RegistroGuia* g)
{
    for (const QString& nome : r.def().campos) {
        int codigo = -1;   // an enumeration: its first code
        for (const ItemLayout& it : r.def().itens)
            if (codigo < 0 && it.slot == r.def().slot(nome) && it.fmt == ItemLayout::Codigo)
                for (qsizetype i = 0; i < it.codigos.size() && codigo < 0; ++i)
                    if (!it.codigos.at(i).isEmpty()) codigo = int(i);
        if (codigo >= 0) {
            r[nome] = codigo;
            continue;
        }
        const CampoGuia* c = nullptr;
        if (g)
            for (const CampoGuia& x : g->lista)
                if (x.nome == nome) { c = &x; break; }
        if (nome.startsWith(QLatin1String("DT_")) || (c && c->tipo == u'N' && c->tamanho == 8 && c->exato && nome.contains(QLatin1String("DT"))))
            r[nome] = kDia;
        else if (c && c->tipo == u'N' && c->decimais >= 0)
            r[nome] = kValor;
        else if (c && c->tipo == u'N' && c->exato && c->tamanho > 1)
            r[nome] = QString(c->tamanho, u'1');   // identifiers (CNPJ, keys, periods) have their full width
        else if (nome == QLatin1String("UF") || nome.startsWith(QLatin1String("UF_")))
            r[nome] = QStringLiteral("SP");
        else if (nome.startsWith(QLatin1String("COD_MUN")))
            r[nome] = c && c->tipo == u'C' ? QVariant(QStringLiteral("3550308")).toString() : QStringLiteral("3550308");
        else if (nome == QLatin1String("COD_MOD"))
            r[nome] = QStringLiteral("55");
        else if (c && c->tipo == u'C' && c->exato && c->tamanho > 1)
            r[nome] = QString(c->tamanho, u'1');   // codes of a fixed size
        else if (c && c->tipo == u'C')
            r[nome] = QStringLiteral("1");   // texts of the guide are often codes written with digits
        else
            r[nome] = 1;
    }
}

// The record of `codigo` in `b`: the opening record, a record created with its parent, or a new one
// under the latest parent.
Registro& registro(BlocoSped& b, const QString& codigo)
{
    const RegistroDef* d = b.layout().def(codigo);
    if (!d) throw EFisSPEDException(QStringLiteral("registro desconhecido pelo escritor"));
    if (codigo == b.Abertura().codigo()) return b.Abertura();
    if (d->unico) {
        Registro* pai = d->pai == b.Abertura().codigo() ? &b.Abertura() : b.Ultimo(d->pai);
        if (!pai) throw EFisSPEDException(QStringLiteral("sem o registro pai %1").arg(d->pai));
        return pai->filho(codigo);
    }
    return b.NovoRegistro(codigo);
}

// Fields whose row in the guide's table is plainly a slip of the table (kept as published).
bool erroDoGuia(const QString& reg, int campo)
{
    // B440 IND_OPER is the one-character indicator of the operation (0 or 1), not a number with decimals.
    return reg == QLatin1String("B440") && campo == 2;
}

// What is wrong in the written lines against the guide's tables (one text per fault).
QStringList confere(const QStringList& linhas, const std::vector<RegistroGuia>& regs)
{
    QStringList faltas;
    std::map<QString, const RegistroGuia*> porCodigo;
    for (const RegistroGuia& r : regs) porCodigo[r.codigo] = &r;
    std::map<QString, int> vistos;
    static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
    for (const QString& linha : linhas) {
        const QStringList p = linha.split(u'|');
        const QString reg = p.value(1);
        auto it = porCodigo.find(reg);
        if (it == porCodigo.end()) {
            faltas << QStringLiteral("%1: registro fora do leiaute").arg(reg);
            continue;
        }
        const RegistroGuia& g = *it->second;
        if (vistos[reg]++ > 0) continue;
        const int n = int(p.size()) - 2;
        if (n != g.campos) {
            faltas << QStringLiteral("%1: %2 campos, o guia tem %3").arg(reg).arg(n).arg(g.campos);
            continue;
        }
        if (!g.campoACampo) continue;
        for (int i = 2; i <= n && i <= int(g.lista.size()); ++i) {
            const CampoGuia& c = g.lista[size_t(i - 1)];
            const QString v = p.at(i);
            const QString onde = QStringLiteral("%1 campo %2 (%3) = \"%4\": ").arg(reg).arg(i, 2, 10, QLatin1Char('0')).arg(c.nome, v);
            if (c.tipo != u'N' || v.isEmpty() || erroDoGuia(reg, i)) continue;
            if (c.decimais > 0) {
                const QString esperado = QString::number(kValor, 'f', c.decimais).replace(u'.', u',');
                const qsizetype virgula = v.indexOf(u',');
                if (virgula < 0 || v.size() - virgula - 1 != c.decimais)
                    faltas << onde + QStringLiteral("%1 casas decimais esperadas").arg(c.decimais);
                else if (v.startsWith(QLatin1String("1,")) && v != esperado && v != QStringLiteral("1,") + QString(c.decimais, u'0'))
                    faltas << onde + QStringLiteral("valor perdido, esperado %1").arg(esperado);
            } else if (!digitos.match(v).hasMatch()) {
                faltas << onde + QStringLiteral("campo inteiro com outros caracteres que dígitos");
            } else if (c.exato && c.tamanho > 0 && v.size() != c.tamanho) {
                faltas << onde + QStringLiteral("tamanho fixo %1").arg(c.tamanho);
            }
        }
    }
    for (const RegistroGuia& r : regs)
        if (!vistos.count(r.codigo)) faltas << QStringLiteral("%1: registro não gravado").arg(r.codigo);
    return faltas;
}

// Every register of the guide against the writer's own description of it, register by register,
// whatever a whole file's rules would say: its fields written in the file's version, period and state
// (the code included) are as many as the guide's, and each number has the guide's decimals.
QStringList confereDescricoes(const std::vector<RegistroGuia>& regs, const std::function<BlocoSped&(QChar)>& bloco, Contexto ctx)
{
    QStringList faltas;
    ctx.ini = QDate(2021, 3, 1);
    ctx.fin = QDate(2021, 3, 31);
    for (const RegistroGuia& g : regs) {
        // Block 9 (the file's totals) is written by the component itself, not from a description.
        if (g.codigo.startsWith(u'9')) continue;
        const RegistroDef* d = bloco(g.codigo.at(0)).layout().def(g.codigo);
        if (!d) {
            faltas << QStringLiteral("%1: registro desconhecido pelo escritor").arg(g.codigo);
            continue;
        }
        if (!d->condicoes.empty() && !todasValem(d->condicoes, ctx)) {
            faltas << QStringLiteral("%1: fora do leiaute do escritor nesta versão").arg(g.codigo);
            continue;
        }
        std::vector<const ItemLayout*> itens;
        for (const ItemLayout& it : d->itens)
            if (it.condicoes.empty() || todasValem(it.condicoes, ctx)) itens.push_back(&it);
        if (int(itens.size()) + 1 != g.campos) {
            faltas << QStringLiteral("%1: %2 campos descritos, o guia tem %3").arg(g.codigo).arg(itens.size() + 1).arg(g.campos);
            continue;
        }
        if (!g.campoACampo) continue;
        for (size_t i = 0; i < itens.size() && i + 1 < g.lista.size(); ++i) {
            const ItemLayout& it = *itens[i];
            const CampoGuia& c = g.lista[i + 1];
            if (c.tipo != u'N' || erroDoGuia(g.codigo, int(i) + 2)) continue;
            const bool decimal = it.fmt == ItemLayout::Decimal || it.fmt == ItemLayout::Dinheiro;
            if (c.decimais > 0 && (!decimal || it.decimais != c.decimais))
                faltas << QStringLiteral("%1 campo %2 (%3): %4 casas decimais descritas, o guia tem %5")
                              .arg(g.codigo).arg(i + 2, 2, 10, QLatin1Char('0')).arg(c.nome).arg(decimal ? it.decimais : 0).arg(c.decimais);
            else if (c.decimais < 0 && decimal && it.decimais > 0)
                faltas << QStringLiteral("%1 campo %2 (%3): número com %4 casas decimais, o guia tem um inteiro")
                              .arg(g.codigo).arg(i + 2, 2, 10, QLatin1Char('0')).arg(c.nome).arg(it.decimais);
        }
    }
    return faltas;
}

// Registers of one state only (block B: Federal District; 1960 to 1980: Pernambuco).
QString estadoDoRegistro(const QString& codigo)
{
    if (codigo.startsWith(u'B') && codigo != QLatin1String("B001") && codigo != QLatin1String("B990")) return QStringLiteral("DF");
    if (codigo >= QLatin1String("1960") && codigo <= QLatin1String("1980")) return QStringLiteral("PE");
    return QString();
}

// Values a register needs so that its own rules write it (beside the filled ones).
void ajusta(Registro& r)
{
    const QString c = r.codigo();
    if (c == QLatin1String("C100") || c == QLatin1String("D100") || c == QLatin1String("C800")) r["COD_SIT"] = 0;
    if (c == QLatin1String("C100")) r["COD_MOD"] = QStringLiteral("55");
    if (c == QLatin1String("K280")) r["DT_EST"] = QDate(2021, 2, 28);
    if (c == QLatin1String("0110")) { r["COD_INC_TRIB"] = 0; r["IND_APRO_CRED"] = 1; }
    if (c == QLatin1String("1101")) r["CST_PIS"] = 53;
    if (c == QLatin1String("1501")) r["CST_COFINS"] = 53;
}

template <typename Writer>
QStringList geraEConfere(Writer& sped, const QString& prefixo, const QString& uf, const std::function<BlocoSped&(QChar)>& bloco,
                         const std::function<void(Writer&)>& cabecalho)
{
    const std::vector<RegistroGuia> regs = guia(prefixo);
    std::vector<RegistroGuia> doEstado;
    for (const RegistroGuia& g : regs) {
        const QString estado = estadoDoRegistro(g.codigo);
        if (!prefixo.startsWith(QLatin1String("efd-icms")) || estado.isEmpty() || estado == uf) doEstado.push_back(g);
    }
    QTemporaryDir dir;
    QStringList faltas, avisos;
    sped.SetOnError([&](const QString& m) { avisos << m; });
    sped.SetArquivo(dir.filePath(QStringLiteral("sped.txt")));
    sped.SetDT_INI(QDate(2021, 3, 1));
    sped.SetDT_FIN(QDate(2021, 3, 31));
    sped.IniciaGeracao();
    cabecalho(sped);
    for (const RegistroGuia& g : regs) {
        const QString& cod = g.codigo;
        if (cod == QLatin1String("0000") || cod == QLatin1String("0002") || cod.startsWith(u'9') || cod.endsWith(QLatin1String("990"))) continue;
        const QString estado = estadoDoRegistro(cod);
        if (prefixo.startsWith(QLatin1String("efd-icms")) && !estado.isEmpty() && estado != uf) continue;
        try {
            Registro& r = registro(bloco(cod.at(0)), cod);
            if (cod.endsWith(QLatin1String("001"))) {
                r["IND_MOV"] = 0;
                continue;
            }
            preenche(r, &g);
            ajusta(r);
        } catch (const std::exception& e) {
            faltas << QStringLiteral("%1: %2").arg(cod, QString::fromUtf8(e.what()));
        }
    }
    faltas += confereDescricoes(doEstado, bloco, sped.Bloco_0.contexto0000());
    try {
        sped.GeraArquivoTXT();
    } catch (const std::exception& e) {
        // A file holding every register at once breaks the profile and content rules (a C120 of an exit note,
        // invented CNPJs...), which stop it; what must not happen is any field of any register refused by the
        // guide's table, which would raise before those rules are counted.
        const QString msg = QString::fromUtf8(e.what());
        if (avisos.isEmpty() || !msg.startsWith(avisos.first()))
            faltas << QStringLiteral("arquivo não gerado: %1").arg(msg);
        return faltas;
    }
    const QStringList linhas = EmpresaPequena::lerLinhas(dir.filePath(QStringLiteral("sped.txt")));
    EXPECT_EQ(EmpresaPequena::confereEstrutura(linhas), QString());
    return faltas + confere(linhas, doEstado);
}

} // namespace

TEST(SpedLeiautesOficiais, TodosOsRegistrosConferemComOGuia)
{
    struct Caso { const char* leiaute; const char* uf; } casos[] = {
        {"efd-icms-ipi-015", "PE"},
        {"efd-icms-ipi-015", "DF"},
        {"efd-contribuicoes-006", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.leiaute) + " " + caso.uf);
        const QString prefixo = QString::fromLatin1(caso.leiaute);
        const QString uf = QString::fromLatin1(caso.uf);
        QStringList faltas;
        if (prefixo.startsWith(QLatin1String("efd-icms"))) {
            TFisSPEDFiscal sped;
            auto bloco = [&](QChar c) -> BlocoSped& {
                switch (c.unicode()) {
                case '0': return sped.Bloco_0;
                case 'B': return sped.Bloco_B;
                case 'C': return sped.Bloco_C;
                case 'D': return sped.Bloco_D;
                case 'E': return sped.Bloco_E;
                case 'G': return sped.Bloco_G;
                case 'H': return sped.Bloco_H;
                case 'K': return sped.Bloco_K;
                default: return sped.Bloco_1;
                }
            };
            faltas = geraEConfere<TFisSPEDFiscal>(sped, prefixo, uf, bloco, [&](TFisSPEDFiscal& s) {
                Registro& r = s.Bloco_0.PegaRegistro0000();
                preenche(r, nullptr);
                r["COD_VER"] = QStringLiteral("015");
                r["COD_FIN"] = 0;
                r["NOME"] = QStringLiteral("Empresa");
                r["UF"] = uf;
                r["CNPJ"] = QStringLiteral("11222333000181");
                r["COD_MUN"] = 3550308;
                r["SUFRAMA"] = QString();
                r["IE"] = QString();
                r["CPF"] = QString();
                r["IND_PERFIL"] = QStringLiteral("B");
                r["IND_ATIV"] = 0;
                preenche(s.Bloco_0.PegaRegistro0002(), nullptr);
            });
        } else {
            EPC::TFisSPEDPisCofins sped;
            auto bloco = [&](QChar c) -> BlocoSped& {
                switch (c.unicode()) {
                case '0': return sped.Bloco_0;
                case 'A': return sped.Bloco_A;
                case 'C': return sped.Bloco_C;
                case 'D': return sped.Bloco_D;
                case 'F': return sped.Bloco_F;
                case 'I': return sped.Bloco_I;
                case 'M': return sped.Bloco_M;
                case 'P': return sped.Bloco_P;
                default: return sped.Bloco_1;
                }
            };
            faltas = geraEConfere<EPC::TFisSPEDPisCofins>(sped, prefixo, uf, bloco, [&](EPC::TFisSPEDPisCofins& s) {
                Registro& r = s.Bloco_0.PegaRegistro0000();
                preenche(r, nullptr);
                r["COD_VER"] = QStringLiteral("006");
                r["TIPO_ESCRIT"] = 0;
                r["NOME"] = QStringLiteral("Empresa");
                r["UF"] = QStringLiteral("SP");
                r["CNPJ"] = QStringLiteral("11222333000181");
                r["COD_MUN"] = 3550308;
                r["SUFRAMA"] = QString();
                r["IND_NAT_PJ"] = 1;
            });
        }
        EXPECT_EQ(faltas.size(), 0) << qPrintable(faltas.join(u'\n'));
    }
}
