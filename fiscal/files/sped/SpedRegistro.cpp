/*
 * Turns the compact text descriptions of registers into layout definitions, and stores the records
 * built from them. A layout is filled register by register, each field token becoming one or two
 * items that point to a value slot; conclui then links parents to children and works out what
 * unset fields write. aplicaGuia must run after conclui, which would overwrite the text limits
 * taken from the table. Records then look up slots by field name through their definition, keep a
 * value only for the slots set, and own their child lists by the position the layout gave each
 * child. Reads convert whatever type a slot holds; writes go through a Campo bound to a record.
 */
#include "fiscal/files/sped/SpedRegistro.h"

#include "fiscal/files/sped/FisEFDTabelas.h"
#include "fiscal/files/sped/FisTXTClass.h"

#include <QFile>

#include <cmath>
#include <cstring>

namespace Sped {

namespace {

[[noreturn]] void erroLayout(const QString& msg)
{
    throw EFisSPEDException(QStringLiteral("Descrição de registro inválida: %1").arg(msg));
}

// Reads a target, an operator and a value from left to right; comeca moves i past each prefix it
// recognises, so what is left at the end is the value.
Condicao parseCondicao(const QString& s)
{
    Condicao c;
    qsizetype i = 0;
    auto comeca = [&](const char* p) {
        const QLatin1String l(p);
        if (s.mid(i).startsWith(l)) { i += l.size(); return true; }
        return false;
    };
    bool ordinal = false;
    // The longer prefix has to be tried first: were "v" tested before "vo", "vo>=3" would leave
    // "o>=3", which matches no operator and raises. The same holds for ">=" before ">" and "<="
    // before "<" below.
    if (comeca("vo")) { c.alvo = Condicao::Versao; ordinal = true; }
    else if (comeca("v")) c.alvo = Condicao::Versao;
    else if (comeca("ini")) c.alvo = Condicao::Inicio;
    else if (comeca("fin")) c.alvo = Condicao::Fim;
    else if (comeca("uf")) c.alvo = Condicao::UF;
    else erroLayout(s);
    if (comeca(">=")) c.op = Condicao::MaiorIgual;
    else if (comeca("<=")) c.op = Condicao::MenorIgual;
    else if (comeca("!=")) c.op = Condicao::Diferente;
    else if (comeca(">")) c.op = Condicao::Maior;
    else if (comeca("<")) c.op = Condicao::Menor;
    else if (comeca("=")) c.op = Condicao::Igual;
    else erroLayout(s);
    const QString v = s.mid(i);
    switch (c.alvo) {
    // Versions are kept as ordinals, one less than the code, to match Contexto::codVer: "v>=013"
    // stores 12, while "vo>=3" stores 3 as it stands.
    case Condicao::Versao: c.versao = ordinal ? v.toInt() : v.toInt() - 1; break;
    case Condicao::Inicio:
    case Condicao::Fim:
        c.data = QDate::fromString(v, Qt::ISODate);
        if (!c.data.isValid()) erroLayout(s);
        break;
    case Condicao::UF: c.texto = v; break;
    }
    return c;
}

template <typename T>
bool compara(const T& a, Condicao::Op op, const T& b)
{
    switch (op) {
    case Condicao::Maior: return a > b;
    case Condicao::MaiorIgual: return a >= b;
    case Condicao::Menor: return a < b;
    case Condicao::MenorIgual: return a <= b;
    case Condicao::Igual: return a == b;
    case Condicao::Diferente: return a != b;
    }
    return false;
}

// One "name:format@cond..." token.
void parseItem(RegistroDef& def, const QString& token)
{
    QStringList partes = token.split(u'@');
    const QString cabeca = partes.takeFirst();
    const qsizetype dois = cabeca.indexOf(u':');
    // Refuses both a token without a colon (-1) and one with an empty name (0).
    if (dois <= 0) erroLayout(def.codigo + u' ' + token);
    const QString nome = cabeca.left(dois);
    QString f = cabeca.mid(dois + 1);
    ItemLayout it;
    for (const QString& c : partes) it.condicoes.push_back(parseCondicao(c));

    if (nome == QLatin1String("$INI")) it.fmt = ItemLayout::InicioPeriodo;
    else if (nome == QLatin1String("$FIN")) it.fmt = ItemLayout::FimPeriodo;
    else {
        const std::string chave = nome.toStdString();
        // A name seen again in the same register reuses its slot, so a field can be described
        // twice with different formats and conditions and still hold one value. Period dates never
        // get here and keep slot -1, as they store nothing in the record.
        if (def.indiceCampo.find(chave) == def.indiceCampo.end()) {
            def.indiceCampo.emplace(chave, int(def.campos.size()));
            def.campos << nome;
            def.nomes.push_back(chave);
        }
        it.slot = def.indiceCampo.find(chave)->second;
    }
    if (f.isEmpty()) erroLayout(token);
    const QChar tipo = f.at(0);
    f.remove(0, 1);
    // Trailing flags.
    auto pegaSufixos = [&] {
        // Flags are peeled off the end one at a time until none matches, so their order is free.
        // For "M2c2?" the type is already gone: "2c2?" gives nulo, then "c2" sets bitSituacao to
        // 2, and "2" is left as the number of decimals.
        for (;;) {
            if (f.endsWith(u'?')) { it.nulo = true; f.chop(1); continue; }
            if (f.endsWith(u'!')) { it.obrigatorio = true; f.chop(1); continue; }
            if (f.endsWith(u'-')) { it.comSinal = true; f.chop(1); continue; }
            if (f.endsWith(u'~')) { it.variante = true; f.chop(1); continue; }
            bool achou = false;
            for (QChar letra : {QChar(u'c'), QChar(u'x')}) {
                const qsizetype c = f.lastIndexOf(letra);
                // A "c" or "x" followed later by "]" belongs to the code list of an enumeration
                // and is not a flag. After the letter there must be nothing, which means bit 1, or
                // a positive number.
                if (c >= 0 && !f.mid(c + 1).contains(u']') && (c + 1 == f.size() || f.mid(c + 1).toInt() > 0)) {
                    (letra == u'c' ? it.bitSituacao : it.bitVazio) = c + 1 == f.size() ? 1 : f.mid(c + 1).toInt();
                    f.truncate(c);
                    achou = true;
                    break;
                }
            }
            if (achou) continue;
            break;
        }
    };
    pegaSufixos();
    bool q = false;
    switch (tipo.unicode()) {
    // A period date keeps the format set from its name; the type letter does not replace it here
    // or under D.
    case 'T': if (it.fmt == ItemLayout::Texto) it.fmt = ItemLayout::Texto; it.largura = f.toInt(); break;
    case 'N': it.fmt = ItemLayout::Inteiro; it.largura = f.toInt(); break;
    case 'D': if (it.fmt != ItemLayout::InicioPeriodo && it.fmt != ItemLayout::FimPeriodo) it.fmt = ItemLayout::Data; break;
    case 'V':
        it.fmt = ItemLayout::Decimal;
        if (f == QLatin1String("q")) q = true;
        else it.decimais = f.toInt();
        break;
    case 'M':
        // Money and other numbers given by a picture or a count of decimals: written with exactly the
        // decimals they declare.
        it.fmt = ItemLayout::Decimal;
        it.decimais = 2;
        // A picture counts the characters after its point: "#0.000" has 6 characters with the
        // point at index 2, so 6 - 2 - 1 = 3 decimals. A lone "0" is not a picture but a count,
        // meaning no decimals; "15.2" below takes the 2 after the point.
        if (f.startsWith(u'#') || (f.startsWith(u'0') && f.size() > 1)) {
            const qsizetype ponto = f.indexOf(u'.');
            it.decimais = ponto < 0 ? 0 : int(f.size() - ponto - 1);
        } else if (f.contains(u'.')) {
            it.decimais = f.section(u'.', 1).toInt();
        } else if (!f.isEmpty()) {
            it.decimais = f.toInt();
        }
        break;
    case 'E': {
        it.fmt = ItemLayout::Codigo;
        if (!f.startsWith(u'[') || !f.endsWith(u']')) erroLayout(token);
        QString corpo = f.mid(1, f.size() - 2);
        // For "[a,b,,c|x]" the fallback "x" is cut off first, then the list is split keeping empty
        // entries, so ordinal 2 has an empty code and ordinal 3 is "c". A fallback that starts
        // with "!" becomes the name for the error message instead.
        const qsizetype barra = corpo.indexOf(u'|');
        if (barra >= 0) { it.codigoOutro = corpo.mid(barra + 1); corpo.truncate(barra); }
        if (it.codigoOutro.startsWith(u'!')) { it.erroCodigo = it.codigoOutro.mid(1); it.codigoOutro.clear(); }
        it.codigos = corpo.split(u',');
        break;
    }
    default: erroLayout(token);
    }
    // One token yields two items on the same slot, with opposite version conditions added to those
    // it already had, so at most one of them holds for a given context. Ordinal 12 is layout 013.
    if (q) {
        // Quantities with 3 decimals before layout 013 and 6 from it.
        ItemLayout a = it, b = it;
        a.decimais = 3;
        a.condicoes.push_back(Condicao{Condicao::Versao, Condicao::Menor, 12, {}, {}});
        b.decimais = 6;
        b.condicoes.push_back(Condicao{Condicao::Versao, Condicao::MaiorIgual, 12, {}, {}});
        def.itens.push_back(a);
        def.itens.push_back(b);
        return;
    }
    def.itens.push_back(it);
}

// Register codes have four characters: they fit one integer key.
uint64_t chave(const QString& codigo)
{
    if (codigo.size() != 4) return 0;
    uint64_t k = 0;
    for (QChar ch : codigo) k = (k << 16) | ch.unicode();
    return k;
}

// Free texts whose longest length the guides fix, whatever the register.
int tamanhoDoTexto(const QString& campo)
{
    static const QHash<QString, int> tamanhos{
        {"NOME", 100}, {"COD_PART", 60}, {"COD_ITEM", 60}, {"UNID", 6}, {"UNID_INV", 6}, {"UNID_CONV", 6}, {"COD_NAT", 10},
        {"END", 60}, {"COMPL", 60}, {"BAIRRO", 60}, {"FANTASIA", 60}, {"NOME_CTA", 60}, {"COD_INF", 6}, {"COD_OBS", 6},
        {"UF", 2}, {"IE", 14}, {"SUFRAMA", 9}, {"CRC", 15}, {"FONE", 11}, {"FAX", 11}, {"COD_NCM", 8}, {"EX_IPI", 3},
        {"COD_ANT_ITEM", 60}, {"CCUS", 60}, {"NUM_ACDRAW", 20}};
    return tamanhos.value(campo, 0);
}

} // namespace

// An unset period date makes its condition false whatever the operator, "!=" included.
bool Condicao::vale(const Contexto& c) const
{
    switch (alvo) {
    case Versao: return compara(c.codVer, op, versao);
    case Inicio: return c.ini.isValid() && compara(c.ini, op, data);
    case Fim: return c.fin.isValid() && compara(c.fin, op, data);
    case UF: return compara(c.uf, op, texto);
    }
    return false;
}

// An empty list holds, so a field or register without conditions is always written as far as
// conditions go.
bool todasValem(const std::vector<Condicao>& conds, const Contexto& c)
{
    for (const Condicao& x : conds)
        if (!x.vale(c)) return false;
    return true;
}

// Packs the low 48 bits of the address and the slot into one word, so a reader gets both from a
// single atomic load and relaxed order is enough. The slot fits the low 8 bits because conclui
// limits a register to 64 fields. Names that fall in the same cell replace each other, which costs
// only another lookup. A name not found is not remembered.
int RegistroDef::slotLembrando(const char* nome) const
{
    const uintptr_t endereco = reinterpret_cast<uintptr_t>(nome) & 0xFFFFFFFFFFFFull;
    // The explicit string_view picks the hash lookup; passing the pointer itself would call the
    // remembering overload, which comes back here.
    const int s = slot(std::string_view(nome));
    if (s >= 0) lembrados[lugar(endereco)].store((uint64_t(endereco) << 8) | uint64_t(s), std::memory_order_relaxed);
    return s;
}

int RegistroDef::slot(std::string_view nome) const
{
    auto it = indiceCampo.find(nome);
    return it == indiceCampo.end() ? -1 : it->second;
}

// Tokens that begin with "@" are conditions of the whole register; the others are fields.
// Definitions sit behind unique_ptr, so the returned reference stays valid while more registers
// are added.
RegistroDef& LayoutBloco::adiciona(const QString& codigo, const QString& pai, const QString& campos, bool unico)
{
    auto d = std::make_unique<RegistroDef>();
    d->codigo = codigo;
    d->pai = pai;
    d->unico = unico;
    d->indice = int(m_defs.size());
    for (const QString& t : campos.split(u' ', Qt::SkipEmptyParts))
        if (!t.startsWith(u'@')) parseItem(*d, t);
        else d->condicoes.push_back(parseCondicao(t.mid(1)));
    if (chave(codigo) == 0) erroLayout(codigo);
    m_indice.emplace(chave(codigo), d->indice);
    m_defs.push_back(std::move(d));
    return *m_defs.back();
}

void LayoutBloco::conclui()
{
    // Prepares the text an unset field writes: T3 and N3 give "000", N gives "0", a decimal with 2
    // places gives "0,00" and with none "0". Nullable ones stay empty. Enumerations and period
    // dates are left without temVazio. The field limit is checked here because a record has a
    // fixed array of 64 slot positions.
    for (auto& d : m_defs) {
        if (d->campos.size() > Registro::kMaxCampos) erroLayout(d->codigo + QStringLiteral(" com campos demais"));
        for (ItemLayout& it : d->itens) {
            switch (it.fmt) {
            case ItemLayout::Texto:
                it.vazio = it.largura > 0 && !it.nulo ? QString(it.largura, u'0') : QString();
                it.temVazio = true;
                break;
            case ItemLayout::Inteiro:
                it.vazio = it.nulo ? QString() : QString(std::max(it.largura, 1), u'0');
                it.temVazio = true;
                break;
            case ItemLayout::Data:
                it.temVazio = true;
                break;
            case ItemLayout::Decimal:
                if (!it.nulo && !it.variante)
                    it.vazio = it.decimais > 0 ? QStringLiteral("0,") + QString(it.decimais, u'0') : QStringLiteral("0");
                it.temVazio = true;
                break;
            default:
                break;
            }
            if (it.fmt == ItemLayout::Texto && it.slot >= 0) {
                const QString& nome = d->campos.at(it.slot);
                if (it.largura == 0) it.tamanhoMaximo = tamanhoDoTexto(nome);
                // An operation code is never left out: an empty one would be written as 0000.
                if (nome == QLatin1String("CFOP") && it.largura == 4 && !it.nulo) it.obrigatorio = true;
            }
        }
    }
    // Runs after the whole list is known, so a child may be added before its parent. The position
    // stored in posicaoNoPai is the index that records use for their child lists.
    for (auto& d : m_defs) {
        if (d->pai.isEmpty()) continue;
        const RegistroDef* pai = def(d->pai);
        if (!pai) erroLayout(d->codigo + QStringLiteral(" sem pai ") + d->pai);
        const int p = pai->indice;
        d->defPai = m_defs[size_t(p)].get();
        auto& filhos = m_defs[size_t(p)]->filhos;
        // Children already placed, by ordemFilhos or an earlier call, keep their order; only
        // missing ones are appended.
        if (std::find(filhos.begin(), filhos.end(), d->indice) == filhos.end()) {
            d->posicaoNoPai = int(filhos.size());
            filhos.push_back(d->indice);
        }
    }
    marcaFilhosUnicos();
}

// Reads the table into a map first, then matches it to the stored fields. Fields without a row
// keep their defaults for the guide's values, and a file that cannot be opened raises.
void LayoutBloco::aplicaGuia(const QString& arquivo, bool referencias)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) erroLayout(QStringLiteral("tabela de campos %1 não encontrada").arg(arquivo));
    struct CampoGuia {
        char tipo;
        int tamanho;
        bool exato;
        char obrigatorio;
    };
    QHash<QString, CampoGuia> campos;   // "REG NOME": the first row of that name in the register
    f.readLine();
    while (!f.atEnd()) {
        const QStringList c = QString::fromUtf8(f.readLine()).trimmed().split(u',');
        // Short rows, blank ones included, are skipped; the last column used is the eighth.
        if (c.size() < 8) continue;
        const QString chave = c.at(0) + u' ' + c.at(2);
        if (campos.contains(chave)) continue;
        const QString& ob = c.at(7);
        // "O" and "S" both count as required and anything beginning with "N" as optional; other
        // marks leave 0, not stated. A size that is not a number becomes 0, which means not fixed.
        campos.insert(chave, {c.at(3).startsWith(u'N') ? 'N' : 'C', c.at(4).toInt(), c.at(5) == QLatin1String("S"),
                              ob == QLatin1String("O") || ob == QLatin1String("S") ? 'S'
                              : ob.startsWith(u'N')                                 ? 'N'
                                                                                    : char(0)});
    }
    for (auto& d : m_defs) {
        for (ItemLayout& it : d->itens) {
            if (it.slot < 0) continue;
            const QString& nome = d->campos.at(it.slot);
            // These marks depend on the field name alone, so they are set before the table lookup
            // and also reach fields the table does not list. For COD_MOD the address of the table
            // is kept, so that table must live as long as the layout.
            it.cidade = nome.startsWith(QLatin1String("COD_MUN"));
            if (referencias && nome == QLatin1String("COD_ITEM")) it.referencia = 'I';
            if (referencias && nome == QLatin1String("COD_PART")) it.referencia = 'P';
            if (nome == QLatin1String("COD_MOD")) it.validos = &FisEFD::TabelaModelos();
            const auto g = campos.constFind(d->codigo + u' ' + nome);
            if (g == campos.constEnd()) continue;
            it.tipoGuia = g->tipo;
            it.tamanhoGuia = g->tamanho;
            it.exatoGuia = g->exato;
            it.obrigatorioGuia = g->obrigatorio;
            // For a free text without a width, the table's size for this register replaces the
            // general limit by name that conclui gave. Exact sizes are left to exatoGuia, and
            // widths in the description win.
            if (it.fmt == ItemLayout::Texto && g->tipo == 'C' && !g->exato && g->tamanho > 0 && it.largura == 0)
                it.tamanhoMaximo = g->tamanho;
        }
    }
}

// Recomputed in full after each change of the child lists; a stale false would make the Registro
// constructor skip children that must exist from the start.
void LayoutBloco::marcaFilhosUnicos()
{
    for (auto& d : m_defs) {
        d->temFilhoUnico = false;
        for (int f : d->filhos) d->temFilhoUnico = d->temFilhoUnico || m_defs[size_t(f)]->unico;
    }
}

// Replaces the list instead of merging, so after conclui it should name all the children: one left
// out is no longer reached by its code from a parent record. Positions are renumbered, so call it
// before creating records, whose child arrays are sized and indexed by the old ones.
void LayoutBloco::ordemFilhos(const QString& pai, const QStringList& filhos)
{
    RegistroDef& p = altera(pai);
    p.filhos.clear();
    for (const QString& f : filhos) {
        RegistroDef& filho = altera(f);
        filho.posicaoNoPai = int(p.filhos.size());
        p.filhos.push_back(filho.indice);
    }
    marcaFilhosUnicos();
}

const RegistroDef* LayoutBloco::def(const QString& codigo) const
{
    auto it = m_indice.find(chave(codigo));
    return it == m_indice.end() ? nullptr : m_defs[size_t(it->second)].get();
}

RegistroDef& LayoutBloco::altera(const QString& codigo)
{
    const RegistroDef* d = def(codigo);
    if (!d) erroLayout(codigo);
    return *m_defs[size_t(d->indice)];
}

const Valor& Campo::valor() const
{
    // as_const selects the reading form of Registro::valor; the other one would create an empty
    // value for a field that is merely read.
    return m_r ? std::as_const(*m_r).valor(m_slot) : *m_v;
}

void Campo::semRegistro()
{
    throw EFisSPEDException(QStringLiteral("Valor sem registro não pode ser alterado."));
}

// Money and doubles come out with 2 decimals here, whatever the layout declares for the field. A
// null value or an invalid date gives an empty text.
QString Campo::texto() const
{
    return std::visit([](const auto& v) -> QString {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, QString>) return v;
        else if constexpr (std::is_same_v<T, int64_t>) return QString::number(v);
        else if constexpr (std::is_same_v<T, Currency>) return TFisTXTClass::decimalTexto(v, 2);
        else if constexpr (std::is_same_v<T, double>) return TFisTXTClass::decimalTexto(v, 2);
        else if constexpr (std::is_same_v<T, QDate>) return v.isValid() ? v.toString(QStringLiteral("ddMMyyyy")) : QString();
        else return QString();
    }, valor());
}

// Money is cut towards zero while a double is rounded: 12.99 gives 12 as Currency and 13 as
// double. Text that is not a whole number, such as "12,5", gives 0, as do dates, null values and
// non-finite doubles.
int64_t Campo::inteiro() const
{
    return std::visit([](const auto& v) -> int64_t {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, QString>) return v.trimmed().toLongLong();
        else if constexpr (std::is_same_v<T, int64_t>) return v;
        else if constexpr (std::is_same_v<T, Currency>) return v.raw() / Currency::Escala;
        else if constexpr (std::is_same_v<T, double>) return std::isfinite(v) ? int64_t(std::llround(v)) : 0;
        else return 0;
    }, valor());
}

Currency Campo::dinheiro() const
{
    return std::visit([](const auto& v) -> Currency {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, QString>) return Currency::deTextoOuZero(v);
        else if constexpr (std::is_same_v<T, int64_t>) return Currency::deRaw(v * Currency::Escala);
        else if constexpr (std::is_same_v<T, Currency>) return v;
        else if constexpr (std::is_same_v<T, double>) return Currency::deDouble(v);
        else return Currency();
    }, valor());
}

// A decimal comma is accepted: "12,5" becomes "12.5" on a copy, leaving the stored text unchanged.
// Text that does not parse gives 0.
double Campo::real() const
{
    return std::visit([](const auto& v) -> double {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, QString>) return QString(v).replace(u',', u'.').toDouble();
        else if constexpr (std::is_same_v<T, int64_t>) return double(v);
        else if constexpr (std::is_same_v<T, Currency>) return v.toDouble();
        else if constexpr (std::is_same_v<T, double>) return v;
        else return 0.0;
    }, valor());
}

// Does not parse: a date stored as text, a number or a null value returns an invalid QDate.
QDate Campo::data() const
{
    if (const QDate* d = std::get_if<QDate>(&valor())) return *d;
    return QDate();
}

namespace {

// Freed records of this thread, kept for the next ones (never given back: the list lives as long as the
// program, so that no record outlives it).
std::vector<void*>& registrosLivres()
{
    thread_local std::vector<void*>* livres = new std::vector<void*>();
    return *livres;
}

} // namespace

void* Registro::operator new(size_t tamanho)
{
    std::vector<void*>& livres = registrosLivres();
    // Only blocks of exactly this size are reused, since a derived class would ask for another
    // size. The list belongs to the thread, so no lock is needed.
    if (tamanho == sizeof(Registro) && !livres.empty()) {
        void* p = livres.back();
        livres.pop_back();
        return p;
    }
    return ::operator new(tamanho);
}

void Registro::operator delete(void* p, size_t tamanho)
{
    std::vector<void*>& livres = registrosLivres();
    // Keeps at most 65536 blocks per thread; beyond that memory goes back to the heap. A record
    // deleted on another thread than the one that created it joins the list of the deleting
    // thread.
    if (tamanho == sizeof(Registro) && livres.size() < 65536) livres.push_back(p);
    else ::operator delete(p);
}

Registro::~Registro()
{
    // The first 16 values were built by placement new in raw storage, so they must be destroyed by
    // hand. With 20 values set, this loop ends 16 and the vector m_extras destroys the other 4.
    for (uint8_t i = 0; i < std::min(m_quantos, kInternos); ++i) std::destroy_at(std::launder(reinterpret_cast<Valor*>(interno(i))));
}

// Creates the children marked unico along with the record, and their own unique children in turn,
// since each one runs this constructor. The layout must be concluded by then, as the child lists
// and flags come from it. With no unique child no list is allocated, which keeps plain records
// small.
Registro::Registro(const RegistroDef& def, Registro* pai, const LayoutBloco& layout)
    : m_def(&def), m_pai(pai), m_layout(&layout)
{
    // Fills each byte with 0xFF, the mark of a slot never set; positions of real values stay below
    // 64.
    std::memset(m_posicao, kSemValor, sizeof m_posicao);
    if (!def.temFilhoUnico) return;
    for (size_t i = 0; i < def.filhos.size(); ++i) {
        const RegistroDef& f = layout.def(def.filhos[i]);
        if (f.unico) lista(int(i)).push_back(std::make_unique<Registro>(f, this, layout));
    }
}

void Registro::semCampo(const char* nome) const
{
    throw EFisSPEDException(QStringLiteral("O registro %1 não tem o campo %2.").arg(m_def->codigo, QLatin1String(nome)));
}

// Returns a reference bound to the record without creating the value; that happens at the first
// assignment.
Campo Registro::operator[](const QString& nome)
{
    const int s = m_def->slot(nome);
    if (s < 0) throw EFisSPEDException(QStringLiteral("O registro %1 não tem o campo %2.").arg(m_def->codigo, nome));
    return Campo(*this, s);
}

// Unlike operator[], an unknown name does not raise here: it reads as a null value, so the typed
// readers below return an empty text, zero or an invalid date for it. A misspelled name therefore
// goes unnoticed.
const Valor& Registro::valorPorNome(const char* nome) const
{
    static const Valor vazio;
    const int s = m_def->slot(nome);
    return s < 0 ? vazio : valor(s);
}

QString Registro::texto(const char* nome) const { return Campo(valorPorNome(nome)).texto(); }
int64_t Registro::inteiro(const char* nome) const { return Campo(valorPorNome(nome)).inteiro(); }
Currency Registro::dinheiro(const char* nome) const { return Campo(valorPorNome(nome)).dinheiro(); }
double Registro::real(const char* nome) const { return Campo(valorPorNome(nome)).real(); }
QDate Registro::data(const char* nome) const { return Campo(valorPorNome(nome)).data(); }

ListaRegistros& Registro::lista(const QString& codigo)
{
    for (size_t i = 0; i < m_def->filhos.size(); ++i)
        if (m_layout->def(m_def->filhos[i]).codigo == codigo) return lista(int(i));
    throw EFisSPEDException(QStringLiteral("O registro %1 não é filho do registro %2.").arg(codigo, m_def->codigo));
}

// Returns the first record of the list and creates one if the list is empty, so callers get a
// record even where the register is not marked unico.
Registro& Registro::filho(const QString& codigo)
{
    ListaRegistros& l = lista(codigo);
    if (l.empty()) return novo(codigo);
    return *l.front();
}

Registro& Registro::novo(const QString& codigo)
{
    const RegistroDef* d = m_layout->def(codigo);
    if (!d || d->defPai != m_def) lista(codigo);   // raises: not a child of this register
    return novo(*d);
}

// The list owns the records through pointers, so a reference returned earlier stays valid when the
// list grows. The first use reserves 8 places to avoid the early regrowths. The new record keeps
// this one as its parent, so it must not outlive it.
Registro& Registro::novo(const RegistroDef& d)
{
    ListaRegistros& l = lista(d.posicaoNoPai);
    if (l.capacity() == 0) l.reserve(8);
    l.push_back(std::make_unique<Registro>(d, this, *m_layout));
    return *l.back();
}

} // namespace Sped
