/*
 * Holds one block of a SPED file as a tree of records and writes it as lines in the order the
 * layout sets. Callers add records with NovoRegistro, parents before children, then call
 * EscreveAbertura, which may run again as records are added, and last EscreveFechamento. Writing
 * goes down the tree: escreveLista picks the records, escreveLinha builds a line field by field
 * through anexaItem, and adicionaRegistro stores and counts it. These counts feed the closing
 * record and Entradas9900. A field that breaks its layout rule raises an exception that stops the
 * writing.
 */
#include "fiscal/files/sped/SpedBloco.h"

#include <algorithm>
#include <cmath>

namespace Sped {

// The layout is held by address, so it must outlive the block. CriaRegistros is virtual, but
// called from here it runs this class's version even when a derived block is being built.
BlocoSped::BlocoSped(const LayoutBloco& layout, const QString& abertura, const QString& fechamento)
    : m_layout(&layout), m_codAbertura(abertura), m_codFechamento(fechamento)
{
    CriaRegistros();
}

BlocoSped::~BlocoSped() = default;

void BlocoSped::CriaRegistros()
{
    // The opening record is the root of the tree: the other records hang from it, except the
    // closing one, which stands alone.
    m_abertura = std::make_unique<Registro>(*m_layout->def(m_codAbertura), nullptr, *m_layout);
    // A new block starts as having no data. Unless this is set to 0 before writing,
    // EscreveAbertura writes the opening line and leaves the records out.
    SetIND_MOV(1);
    m_fechamento = std::make_unique<Registro>(*m_layout->def(m_codFechamento), nullptr, *m_layout);
    // Both vectors are indexed by RegistroDef::indice, so they need one place per register of the
    // layout.
    m_contadores.assign(size_t(m_layout->quantidade()), 0);
    m_escritos.assign(size_t(m_layout->quantidade()), 0);
    m_extras.clear();
    m_qtdLinhas = 0;
    m_aberturaEscrita = false;
}

// Frees both trees and leaves null pointers behind. CriaRegistros must run before the block is
// used again, as LimpaRegistros does.
void BlocoSped::LiberaRegistros()
{
    m_abertura.reset();
    m_fechamento.reset();
}

// Finds the parent's last record first, by recursion up to the opening record, then takes the last
// of its list. The result is the newest record on the current branch, not in the whole block: when
// the newest parent has no such child, it is null even if an earlier parent has one.
Registro* BlocoSped::ultimo(const RegistroDef& d)
{
    if (!d.defPai) return nullptr;
    Registro* pai = d.defPai == &m_abertura->def() ? m_abertura.get() : ultimo(*d.defPai);
    if (!pai) return nullptr;
    ListaRegistros& l = pai->lista(d.posicaoNoPai);
    return l.empty() ? nullptr : l.back().get();
}

Registro* BlocoSped::Ultimo(const QString& codigo)
{
    const RegistroDef* d = m_layout->def(codigo);
    return d ? ultimo(*d) : nullptr;
}

// The new record goes under the newest record of its parent register, so a child must be added
// before the next parent is. The opening and closing records have no parent definition and cannot
// be made here.
Registro& BlocoSped::NovoRegistro(const QString& codigo)
{
    const RegistroDef* d = m_layout->def(codigo);
    if (!d || !d->defPai) throw EFisSPEDException(QStringLiteral("Registro %1 desconhecido neste bloco.").arg(codigo));
    Registro* pai = d->defPai == &m_abertura->def() ? m_abertura.get() : ultimo(*d->defPai);
    if (!pai)
        throw EFisSPEDFiscalException(
            QStringLiteral("O registro %1 deve ser filho do registro %2, e não existe nenhum %2 pai!").arg(codigo, d->pai));
    return pai->novo(*d);
}

// Codes outside the layout, written by hooks as free lines, are counted by code in m_extras; a
// code never written gives 0.
int BlocoSped::Contador(const QString& codigo) const
{
    if (const RegistroDef* d = m_layout->def(codigo)) return m_contadores[size_t(d->indice)];
    auto it = m_extras.find(codigo);
    return it == m_extras.end() ? 0 : it->second;
}

// Entries follow the layout's order, not the order of writing.
std::vector<std::pair<QString, int>> BlocoSped::Entradas9900() const
{
    std::vector<std::pair<QString, int>> r;
    for (int i = 0; i < m_layout->quantidade(); ++i) {
        const RegistroDef& d = m_layout->def(i);
        if (d.codigo == m_codFechamento) {
            // Registers unknown to the layout go just before the closing one, since the layout
            // gives them no place of their own.
            for (const auto& [cod, n] : m_extras) r.emplace_back(cod, n);
        }
        const int n = m_contadores[size_t(i)];
        // Only registers present in the file: an entry with no line would contradict the file.
        if (n > 0) r.emplace_back(d.codigo, n);
    }
    return r;
}

// Must run before any line is written: it sets the context that the conditions are tested against
// and the hook table that escreveLinha indexes.
void BlocoSped::atualizaContexto()
{
    m_ctx = fonteContexto ? fonteContexto() : Contexto{};
    // The hook pointers are fetched once and kept. Their targets are tested again on each pass
    // below, so a handler set between two passes is still noticed.
    if (m_ganchos.empty()) {
        m_ganchos.resize(size_t(m_layout->quantidade()));
        if (fonteGanchos)
            for (int i = 0; i < m_layout->quantidade(); ++i) m_ganchos[size_t(i)] = fonteGanchos(m_layout->def(i).codigo);
    }
    m_ganchoLista.assign(m_ganchos.size(), false);
    for (size_t i = 0; i < m_ganchos.size(); ++i)
        m_ganchoLista[i] = (m_ganchos[i].antes && *m_ganchos[i].antes) || (m_ganchos[i].depois && *m_ganchos[i].depois);
    // The block's own dates replace whatever period the context source gave.
    m_ctx.ini = DT_INI;
    m_ctx.fin = DT_FIN;
}

namespace {

// Largest count of integer digits a number of the layouts carries (fields without a size in the guide).
constexpr int kDigitosMaximos = 15;

// Text of a number given as text, as the file's callers write it ("1234,56" or "1234.56"); false
// when it is not a number.
bool numeroDeTexto(const QString& s, double& v)
{
    // Blank text counts as zero.
    QString t = s.trimmed();
    if (t.isEmpty()) { v = 0; return true; }
    // One separator at most, comma or point, is taken as the decimal mark. "1.234,56" has two and
    // is refused, since grouping is not supported.
    if (t.count(u',') + t.count(u'.') > 1) return false;
    t.replace(u',', u'.');
    bool ok = false;
    v = t.toDouble(&ok);
    return ok && std::isfinite(v);
}

// The dates of a document of the period (issue, entry or exit): never after the period's end.
bool ehDataDoDocumento(const Registro& r, const ItemLayout& it)
{
    // Only records directly under a register ending in 001 or 010 qualify, so dates with the same
    // names in deeper records are not held to this rule.
    const Registro* pai = r.pai();
    if (!pai || !(pai->codigo().endsWith(QLatin1String("001")) || pai->codigo().endsWith(QLatin1String("010")))) return false;
    const QString& nome = r.def().campos.at(it.slot);
    return nome == QLatin1String("DT_DOC") || nome == QLatin1String("DT_E_S") || nome == QLatin1String("DT_A_P") ||
           nome == QLatin1String("DT_ENT");
}

// Empty or only spaces and control characters.
bool ehBranco(const QString& s)
{
    // A no-break space (160) is above 32 and so counts as content.
    for (QChar c : s)
        if (c.unicode() > 32) return false;
    return true;
}

// Counts the digits before the decimal mark by dividing by ten: 1234.5 takes three divisions and
// gives 4, while 0.5 gives 1. The limit of 400 ends the loop for infinity, which division never
// reduces.
int digitosInteiros(double v)
{
    v = std::fabs(v);
    int n = 1;
    while (v >= 10.0 && n <= 400) { v /= 10.0; ++n; }
    return n;
}

// Dates that lie within the file's month: the apuration periods of block E and the date of a
// participant's change (0175).
bool ehDataDoPeriodo(const Registro& r, const ItemLayout& it)
{
    const QString& cod = r.codigo();
    const QString& nome = r.def().campos.at(it.slot);
    if (cod == QLatin1String("0175")) return nome == QLatin1String("DT_ALT");
    static const QStringList apuracoes{"E100", "E200", "E300", "E500"};
    return apuracoes.contains(cod) && (nome == QLatin1String("DT_INI") || nome == QLatin1String("DT_FIN"));
}

} // namespace

// Builds the part of an error message that lets the user find the record. Nearness wins over the
// order of the keys: each key is tried on the record itself before its parent is looked at, and
// the first one that is not blank is used. With none found, the register code alone is given.
QString BlocoSped::documentoDe(const Registro& r)
{
    // The nearest record (the register itself or a parent) that names a document, item or participant.
    static const char* const chaves[] = {"NUM_DOC", "NUM_CFE", "NUM_DOC_INI", "CHV_NFE", "CHV_CTE", "COD_ITEM", "COD_PART", "CNPJ"};
    for (const Registro* p = &r; p; p = p->pai()) {
        for (const char* chave : chaves) {
            if (p->def().slot(std::string_view(chave)) < 0) continue;
            const QString v = p->texto(chave).trimmed();
            if (v.isEmpty()) continue;
            QString d = QStringLiteral("%1 %2 %3").arg(p->codigo(), QLatin1String(chave), v);
            if (p->def().slot(std::string_view("SER")) >= 0 && !p->texto("SER").trimmed().isEmpty())
                d += QStringLiteral(" série ") + p->texto("SER").trimmed();
            if (const QDate dt = p->data("DT_DOC"); dt.isValid()) d += QStringLiteral(" de ") + dt.toString(QStringLiteral("dd/MM/yyyy"));
            return d;
        }
    }
    return QStringLiteral("registro %1").arg(r.codigo());
}

// Never returns, so the code after each check may rely on the check having held.
void BlocoSped::recusa(const Registro& r, const ItemLayout& it, const QString& motivo) const
{
    const QString campo = it.slot >= 0 ? r.def().campos.value(it.slot) : QString();
    throw EFisSPEDFiscalException(QStringLiteral("Registro %1, campo %2: %3 (%4). Nenhum arquivo foi gravado.")
                                      .arg(r.codigo(), campo, motivo, documentoDe(r)));
}

// Checks a text against the guide's rules for the field: digits, length, table of codes and
// declared references. Blank text passes, because whether a field may be empty is decided in
// anexaItem.
void BlocoSped::confereTexto(const Registro& r, const ItemLayout& it, const QString& valor) const
{
    const QString v = valor.trimmed();
    if (v.isEmpty()) return;
    if (it.tipoGuia == 'N')
        for (QChar ch : v)
            if (ch < u'0' || ch > u'9')
                recusa(r, it, QStringLiteral("\"%1\" não é numérico: o campo admite só dígitos, sem pontuação").arg(v));
    // With guide size and width both 8, "1310100" (7 characters) passes because zeros complete it
    // later. A longer text fails, and so does a short city code, where a missing digit cannot be
    // made up with zeros.
    if (it.exatoGuia && it.tamanhoGuia > 0 && v.size() != it.tamanhoGuia) {
        // A shorter code that the layout completes with zeros to its fixed width (CEP, CST...) is sound; a
        // city code never is.
        const bool completa = v.size() < it.tamanhoGuia && it.largura == it.tamanhoGuia && !it.cidade;
        if (!completa)
            recusa(r, it, QStringLiteral("\"%1\" tem %2 caracteres; o campo exige exatamente %3").arg(v).arg(v.size()).arg(it.tamanhoGuia));
    } else if (!it.exatoGuia && it.tamanhoGuia > 0 && v.size() > it.tamanhoGuia) {
        recusa(r, it, QStringLiteral("\"%1\" tem %2 caracteres, o leiaute admite %3").arg(v).arg(v.size()).arg(it.tamanhoGuia));
    }
    if (it.validos && !it.validos->contains(v))
        recusa(r, it, QStringLiteral("o código \"%1\" não está na tabela de modelos de documento").arg(v));
    // References are checked only when the owner has supplied existeReferencia; without it any
    // code is accepted here.
    if (it.referencia != 0 && existeReferencia && !existeReferencia(it.referencia, v))
        recusa(r, it, it.referencia == 'I' ? QStringLiteral("o item \"%1\" não está declarado no registro 0200").arg(v)
                                           : QStringLiteral("o participante \"%1\" não está declarado no registro 0150").arg(v));
}

// Measures the number as it will be written, after rounding and with its decimals, leaving out
// comma and sign: "1234,56" uses 6 digits.
void BlocoSped::confereLargura(const Registro& r, const ItemLayout& it, const QString& numero) const
{
    int digitos = 0;
    for (QChar ch : numero) digitos += ch >= u'0' && ch <= u'9';
    if (digitos > it.tamanhoGuia)
        recusa(r, it, QStringLiteral("o número %1 não cabe nos %2 dígitos do campo").arg(numero).arg(it.tamanhoGuia));
}

// Used for error messages only; empty and repeated codes are left out, since several ordinals may
// share one code.
QString BlocoSped::listaCodigos(const ItemLayout& it)
{
    QStringList l;
    for (const QString& c : it.codigos)
        if (!c.isEmpty() && !l.contains(c)) l << c;
    if (!it.codigoOutro.isEmpty() && !l.contains(it.codigoOutro)) l << it.codigoOutro;
    return l.join(QStringLiteral(", "));
}

// Appends one field, its delimiter first. Each path must write exactly one delimiter or throw,
// because a field is known only by its position in the line. situacao is a set of bits from the
// register's definition; a matching bitSituacao lifts the mandatory check and lets the field be
// empty, while bitVazio forces it empty.
void BlocoSped::anexaItem(LinhaSped& l, const ItemLayout& it, const Registro& r, int situacao) const
{
    static const Valor vazio;
    const Valor& v = it.slot >= 0 ? r.valor(it.slot) : vazio;
    // Shortcut for a field never set. It applies only when no situation bit is on and the field is
    // not mandatory, so it cannot skip a refusal.
    if (situacao == 0 && !it.obrigatorio && v.index() == 0) {
        if (it.temVazio) {
            anexaDelimitador(l);
            l.poe(QStringView(it.vazio));
            return;
        }
        if (anexaVazio(l, it)) return;
    }
    Campo c(v);
    const bool porSituacao = it.bitSituacao != 0 && (situacao & it.bitSituacao) != 0;
    // Tested before the mandatory check, so the field stays empty even if it is mandatory or the
    // record holds a value.
    if (it.bitVazio != 0 && (situacao & it.bitVazio) != 0) {
        anexaDelimitador(l);
        return;
    }
    const QString* texto = std::get_if<QString>(&v);
    if (it.obrigatorio && !porSituacao) {
        const bool vazioNoCampo = c.nulo() || (texto && ehBranco(*texto)) ||
                                  (std::holds_alternative<QDate>(v) && !std::get<QDate>(v).isValid());
        if (vazioNoCampo) recusa(r, it, QStringLiteral("campo obrigatório não informado"));
    }
    switch (it.fmt) {
    case ItemLayout::Texto: {
        if (porSituacao) {
            anexaDelimitador(l);
            return;
        }
        QString outro;
        // A text held by the record is used without a copy. outro is declared outside the
        // expression so that converted text lives as long as the reference to it.
        const QString& t = texto ? *texto : (outro = c.texto());
        const int maximo = it.largura > 0 ? it.largura : (it.tamanhoMaximo > 0 ? it.tamanhoMaximo : 0);
        // The raw size is tested first so that the usual short text is not trimmed at all. Spaces
        // at the ends do not count towards the limit.
        if (maximo > 0 && t.size() > maximo && t.trimmed().size() > maximo)
            recusa(r, it, QStringLiteral("o texto \"%1\" tem %2 caracteres, o leiaute admite %3").arg(t.trimmed()).arg(t.trimmed().size()).arg(maximo));
        if (it.tipoGuia != 0 || it.referencia != 0 || it.validos) confereTexto(r, it, t);
        anexaTexto(l, t, it.largura, it.nulo);
        return;
    }
    case ItemLayout::Inteiro: {
        int64_t n = 0;
        if (texto) {
            // Digits given as text are written as they are (leading zeros kept).
            const QString t = texto->trimmed();
            // A minus sign is accepted only as the first character and only in a signed field;
            // blank text passes.
            for (qsizetype i = 0; i < t.size(); ++i)
                if (!t.at(i).isDigit() && !(i == 0 && t.at(i) == u'-' && it.comSinal))
                    recusa(r, it, QStringLiteral("\"%1\" não é um número inteiro sem sinal").arg(t));
            if (it.largura > 0 && t.size() > it.largura)
                recusa(r, it, QStringLiteral("o número %1 tem mais de %2 dígitos").arg(t).arg(it.largura));
            if (it.tipoGuia != 0) confereTexto(r, it, t);
            anexaTexto(l, t, it.largura, it.nulo || porSituacao);
            return;
        } else if (const double* d = std::get_if<double>(&v)) {
            if (!std::isfinite(*d)) recusa(r, it, QStringLiteral("valor não numérico"));
            if (*d != std::floor(*d)) recusa(r, it, QStringLiteral("%1 não é um número inteiro").arg(*d));
            // These tests must come before the conversion: 18 digits always fit in int64_t, whose
            // largest value has 19.
            if (digitosInteiros(*d) > 18) recusa(r, it, QStringLiteral("valor maior que o campo admite"));
            n = c.inteiro();
        } else {
            n = c.inteiro();
        }
        if (n < 0 && !it.comSinal) recusa(r, it, QStringLiteral("valor negativo (%1) num campo sem sinal").arg(n));
        // The minus sign takes a place too: -123 needs a width of 4.
        if (it.largura > 0 && QString::number(n).size() > it.largura)
            recusa(r, it, QStringLiteral("o número %1 tem mais de %2 dígitos").arg(n).arg(it.largura));
        // A zero that will be written as an empty field is not checked, or a rule of exact length
        // would refuse its single digit.
        if (it.tipoGuia != 0 && !(n == 0 && (it.nulo || porSituacao))) confereTexto(r, it, QString::number(n));
        anexaInteiro(l, n, it.largura, it.nulo || porSituacao);
        return;
    }
    case ItemLayout::Data:
        if (porSituacao) {
            anexaDelimitador(l);
            return;
        }
        // Text that is not blank is refused even if it looks like a date; only a QDate is written.
        if (texto && !texto->trimmed().isEmpty()) recusa(r, it, QStringLiteral("\"%1\" não é uma data").arg(*texto));
        // A document may be older than the period but not newer. For a file of January, a document
        // of 28 December passes and one of 1 February is refused.
        if (const QDate d = c.data(); d.isValid() && DT_FIN.isValid() && d > DT_FIN && ehDataDoDocumento(r, it))
            recusa(r, it, QStringLiteral("a data %1 é posterior ao período do arquivo (%2 a %3)")
                              .arg(d.toString(QStringLiteral("dd/MM/yyyy")), DT_INI.toString(QStringLiteral("dd/MM/yyyy")),
                                   DT_FIN.toString(QStringLiteral("dd/MM/yyyy"))));
        // Here both ends count: in that same January file, a period date of 28 December is refused
        // as well.
        if (const QDate d = c.data(); d.isValid() && DT_INI.isValid() && DT_FIN.isValid() && (d < DT_INI || d > DT_FIN) && ehDataDoPeriodo(r, it))
            recusa(r, it, QStringLiteral("a data %1 está fora do período do arquivo (%2 a %3)")
                              .arg(d.toString(QStringLiteral("dd/MM/yyyy")), DT_INI.toString(QStringLiteral("dd/MM/yyyy")),
                                   DT_FIN.toString(QStringLiteral("dd/MM/yyyy"))));
        anexaData(l, c.data());
        return;
    // Taken from the block's period, whatever the record holds.
    case ItemLayout::InicioPeriodo: anexaData(l, DT_INI); return;
    case ItemLayout::FimPeriodo: anexaData(l, DT_FIN); return;
    case ItemLayout::Decimal: {
        // In these fields null means "not informed" and is written empty, unlike zero.
        if (it.variante && c.nulo()) {
            anexaDelimitador(l);
            return;
        }
        const bool nulo = it.nulo || porSituacao;
        // Money is formatted from its own type and never goes through double.
        if (const Currency* m = std::get_if<Currency>(&v)) {
            if (m->raw() < 0 && !it.comSinal) recusa(r, it, QStringLiteral("valor negativo (%1) num campo sem sinal").arg(decimalTexto(*m, it.decimais)));
            if (it.tamanhoGuia > 0) confereLargura(r, it, decimalTexto(*m, it.decimais));
            anexaDecimal(l, *m, it.decimais, nulo);
            return;
        }
        double d = 0;
        if (texto) {
            if (!numeroDeTexto(*texto, d)) recusa(r, it, QStringLiteral("\"%1\" não é um número").arg(*texto));
        } else {
            d = c.real();
        }
        if (!std::isfinite(d)) recusa(r, it, QStringLiteral("valor não numérico"));
        // A negative that rounds to zero is accepted: with two decimals, -0.001 reads "0,00", but
        // -0.01 reads "0,01" and is refused.
        if (d < 0 && !it.comSinal && decimalTexto(-d, it.decimais) != decimalTexto(0.0, it.decimais))
            recusa(r, it, QStringLiteral("valor negativo (%1) num campo sem sinal").arg(decimalTexto(d, it.decimais)));
        if (digitosInteiros(d) > kDigitosMaximos)
            recusa(r, it, QStringLiteral("valor maior que o campo admite (%1 dígitos inteiros)").arg(digitosInteiros(d)));
        if (it.tamanhoGuia > 0) confereLargura(r, it, decimalTexto(d, it.decimais));
        anexaDecimal(l, d, it.decimais, nulo);
        return;
    }
    case ItemLayout::Dinheiro:
        break;
    case ItemLayout::Codigo: {
        if (porSituacao) {
            anexaDelimitador(l);
        } else if (texto) {
            // A code given as text must be one of the field's codes.
            const QString t = texto->trimmed();
            if (!t.isEmpty() && !it.codigos.contains(t) && t != it.codigoOutro)
                recusa(r, it, QStringLiteral("o código \"%1\" não está entre os do campo (%2)").arg(t, listaCodigos(it)));
            anexaTexto(l, *texto, 0, true);
        } else {
            // A value that is not text is a position in the list of codes. With codes "0", "1" and
            // "9", 2 writes "9", while 3 falls back to codigoOutro. When that is empty too, 3 is
            // refused unless the guide marks the field optional.
            const int64_t o = c.inteiro();
            const bool valido = o >= 0 && o < it.codigos.size();
            // A field that names erroCodigo throws here for a bad position, before codigoOutro is
            // considered.
            if (!valido && !it.erroCodigo.isEmpty())
                throw EFisSPEDException(QStringLiteral("Valor informado inválido para ser convertido em %1").arg(it.erroCodigo));
            // An ordinal past the codes (unless the field names a code for any other), or one that stands
            // for no code, is refused: never written as an empty field or as given.
            const QString codigo = valido ? it.codigos.at(qsizetype(o)) : it.codigoOutro;
            // (An optional field of the guide may take an ordinal past its codes for "not informed".)
            if (codigo.isEmpty() && v.index() != 0 && !(it.obrigatorioGuia == 'N' && !valido))
                recusa(r, it, QStringLiteral("o valor %1 não corresponde a nenhum código do campo (%2)").arg(o).arg(listaCodigos(it)));
            anexaTexto(l, codigo, 0, true);
        }
        return;
    }
    }
    anexaDelimitador(l);
}

// Returns false when the format or its width is outside what is handled here, and then anexaItem
// goes on with the general path. For that reason the size tests come before the delimiter: nothing
// may have been written when the answer is false.
bool BlocoSped::anexaVazio(LinhaSped& l, const ItemLayout& it) const
{
    // A field never set, written the way its format writes an empty or zero value.
    static const QString zeros(32, u'0');
    static const QString zeroDecimal = QStringLiteral("0,") + QString(16, u'0');
    switch (it.fmt) {
    case ItemLayout::Texto:
        if (it.largura > zeros.size()) return false;
        anexaDelimitador(l);
        if (it.largura > 0 && !it.nulo) l.poe(QStringView(zeros).left(it.largura));
        return true;
    case ItemLayout::Inteiro:
        if (it.largura > zeros.size()) return false;
        anexaDelimitador(l);
        // A field without a width still shows one zero.
        if (!it.nulo) l.poe(QStringView(zeros).left(std::max(it.largura, 1)));
        return true;
    case ItemLayout::Data:
        anexaDelimitador(l);
        return true;
    case ItemLayout::Decimal:
        if (it.decimais > 16) return false;
        anexaDelimitador(l);
        if (!it.nulo && !it.variante) {
            // The two extra characters are "0,": with 2 decimals, the first 4 characters give
            // "0,00".
            if (it.decimais <= 0) l.poe(u'0');
            else l.poe(QStringView(zeroDecimal).left(2 + it.decimais));
        }
        return true;
    default:
        return false;
    }
}

// The builder is made without a delimiter character, so anexaDelimitador takes it from
// Delimitador. linha is complete only once the builder is destroyed on return.
void BlocoSped::anexaItem(QString& linha, const ItemLayout& it, const Registro& r, int situacao) const
{
    LinhaSped l(linha);
    anexaItem(l, it, r, situacao);
}

QString BlocoSped::montaLinhaPadrao(const Registro& r) const
{
    QString linha;
    montaLinhaPadrao(r, linha);
    return linha;
}

void BlocoSped::montaLinhaPadrao(const Registro& r, QString& linha) const
{
    // LinhaSped appends to what the string holds, so the previous record's line must be emptied
    // first.
    linha.resize(0);
    const RegistroDef& d = r.def();
    const int sit = d.situacao ? d.situacao(*this, r) : 0;
    {
        LinhaSped l(linha, delimitadorSimples());
        // The register code is the first field. The delimiter that ends the line is added later by
        // adicionaLinha.
        anexaTexto(l, QStringView(d.codigo));
        for (const ItemLayout& it : d.itens) {
            // An item outside the current version, period or state takes no delimiter either: the
            // line has fewer fields, not an empty one.
            if (!it.condicoes.empty() && !todasValem(it.condicoes, m_ctx)) continue;
            // The usual field of a long register: never set, and written the same way for every record.
            if (sit == 0 && it.temVazio && !it.obrigatorio && !r.temValor(it.slot)) {
                anexaDelimitador(l);
                l.poe(QStringView(it.vazio));
                continue;
            }
            anexaItem(l, it, r, sit);
        }
    }
}

// Counts by register and for the whole block go up together, and only for a line that was kept.
void BlocoSped::adicionaRegistro(const RegistroDef& def, const QString& linha)
{
    if (adicionaLinha(QStringView(linha), true) < 0) return;   // a hook emptied it: nothing written, nothing counted
    ++m_contadores[size_t(def.indice)];
    ++m_qtdLinhas;
}

void BlocoSped::adicionaLivre(const QString& linha)
{
    if (AdicionaLinha(linha, true) < 0) return;
    ++m_qtdLinhas;
    // Finds the register code inside a finished line: "|C990|5|" loses its first delimiter, and
    // the text up to the next one is "C990".
    QString cod = linha.trimmed();
    if (cod.startsWith(Delimitador)) cod.remove(0, Delimitador.size());
    cod = cod.section(Delimitador, 0, 0);
    if (const RegistroDef* d = m_layout->def(cod)) ++m_contadores[size_t(d->indice)];
    else ++m_extras[cod];
}

// The hook may have no pointer or an empty function; both are skipped. Text that it leaves in l is
// added and counted as one line.
void BlocoSped::chamaGancho(const TWriteRegistroEvent* e)
{
    if (!e || !*e) return;
    QString l;
    (*e)(l);
    if (!l.isEmpty()) adicionaLivre(l);
}

// The order matters: antesDaLinha may still change the record, then the line is built, and the
// write hook comes last so that it can edit or empty the final text.
void BlocoSped::escreveLinha(const RegistroDef& def, Registro& r)
{
    if (def.antesDaLinha) def.antesDaLinha(*this, r);
    // Sharing the buffer works because a line is handed over before the children, which reuse it,
    // are written.
    QString& linha = m_linha;   // one buffer for every line of the block
    if (def.montaLinha) linha = def.montaLinha(*this, r);
    else montaLinhaPadrao(r, linha);
    const TWriteRegistroEvent* escrita = m_ganchos[size_t(def.indice)].escrita;
    if (escrita && *escrita) (*escrita)(linha);
    adicionaRegistro(def, linha);
}

void BlocoSped::escreveRegistro(const RegistroDef& def, Registro& r)
{
    escreveLinha(def, r);
    escreveFilhos(def, r);
}

// The layout's order of children decides the order in the file, not the order in which they were
// added. The position i is also the index of the child's list in its parent, so the two must
// match.
void BlocoSped::escreveFilhos(const RegistroDef& def, Registro& r)
{
    for (size_t i = 0; i < def.filhos.size(); ++i) {
        const RegistroDef& f = m_layout->def(def.filhos[i]);
        // A record without children only calls the hooks around its (empty) lists.
        if (!r.temFilhos() && !m_ganchoLista[size_t(f.indice)]) continue;
        escreveLista(f, r.lista(int(i)), &r, false);
    }
}

// Writes the records of one register, each followed by its children, between the hooks before and
// after the list. topo marks lists directly under the opening record; only these can be
// incremental or filtered by pulaRegistro.
void BlocoSped::escreveLista(const RegistroDef& def, ListaRegistros& lista, Registro* pai, bool topo)
{
    if (!def.condicoes.empty() && !todasValem(def.condicoes, m_ctx)) {
        // Filled records that the file's version, period or state leave out: said, never dropped silently.
        if (!lista.empty() && (!topo || !def.incremental || m_escritos[size_t(def.indice)] < int(lista.size())))
            reporta(QStringLiteral("Registro %1: %2 registro(s) informado(s) não gravado(s): o registro não faz parte do leiaute "
                                   "desta versão, período ou UF.").arg(def.codigo).arg(lista.size()));
        return;
    }
    if (!lista.empty() && def.verificaLista) def.verificaLista(*this, pai);
    const Ganchos& g = m_ganchos[size_t(def.indice)];
    chamaGancho(g.antes);
    bool abortar = false;
    size_t inicio = 0;
    // An incremental register is the one the block cannot do without: reaching this point means
    // the opening line has already announced data.
    if (topo && def.incremental && lista.empty())
        lanca(QStringLiteral("O registro %1 indica dados (IND_MOV 0), mas não há nenhum registro %2!").arg(m_codAbertura, def.codigo));
    if (topo && def.incremental) {
        // Records written in an earlier pass: only what was added under the last of them since.
        int& escritos = m_escritos[size_t(def.indice)];
        inicio = size_t(std::min<int>(escritos, int(lista.size())));
        // With 3 records written earlier and 5 now, the children of the third are visited again,
        // then records 4 and 5 are written in full. Child lists are gone through whole, so those
        // already written are not repeated only where their definition has esvazia set.
        if (inicio > 0) escreveFilhos(def, *lista[inicio - 1]);
        // Set before the loop, so a record skipped below also counts as handled and is not offered
        // again in a later pass.
        escritos = int(lista.size());
    }
    for (size_t i = inicio; i < lista.size(); ++i) {
        Registro& r = *lista[i];
        if (topo && pulaRegistro && pulaRegistro(r, abortar)) continue;
        // A record turned down here or by pulaRegistro takes its children with it.
        if (def.escreve && !def.escreve(*this, r)) continue;
        escreveRegistro(def, r);
    }
    chamaGancho(g.depois);
    // The records are destroyed here, so no reference to them may be used afterwards.
    if (def.esvazia) lista.clear();
}

void BlocoSped::escreveLinhaUnica(const QString& codigo, Registro& r, bool contaSiMesma)
{
    const RegistroDef* d = m_layout->def(codigo);
    const Ganchos& g = m_ganchos[size_t(d->indice)];
    chamaGancho(g.antes);
    // A closing record counts every line before it, its own included.
    if (contaSiMesma) r[d->campos.value(0)] = m_qtdLinhas + 1;
    escreveLinha(*d, r);
    chamaGancho(g.depois);
}

bool BlocoSped::TemRegistros() const
{
    const RegistroDef& d = *m_layout->def(m_codAbertura);
    for (size_t i = 0; i < d.filhos.size(); ++i)
        if (!m_abertura->lista(int(i)).empty()) return true;
    return false;
}

// Registers marked unico do not count here, so a block that holds nothing else gives false
// although TemRegistros gives true.
bool BlocoSped::TemRegistrosInformados() const
{
    const RegistroDef& d = *m_layout->def(m_codAbertura);
    for (size_t i = 0; i < d.filhos.size(); ++i)
        if (!m_layout->def(d.filhos[i]).unico && !m_abertura->lista(int(i)).empty()) return true;
    return false;
}

// May be called several times for one block: the opening line is written on the first call only,
// and later calls go on with the lists. CriaRegistros clears the mark that remembers this.
void BlocoSped::EscreveAbertura()
{
    atualizaContexto();
    if (!m_aberturaEscrita) {
        antesDaAbertura();
        escreveLinhaUnica(m_codAbertura, *m_abertura);
        depoisDaAbertura();
    }
    m_aberturaEscrita = true;
    // Read after antesDaAbertura has run. Any value but 0 means no data, and records present in
    // the tree are then not written.
    if (IND_MOV() != 0) return;
    const RegistroDef& d = *m_layout->def(m_codAbertura);
    for (size_t i = 0; i < d.filhos.size(); ++i)
        escreveLista(m_layout->def(d.filhos[i]), m_abertura->lista(int(i)), m_abertura.get(), true);
}

// Must come after the last EscreveAbertura, because the total is taken from the lines written so
// far. Refreshing the context here also fills the hook table if no opening was written.
void BlocoSped::EscreveFechamento()
{
    atualizaContexto();
    escreveLinhaUnica(m_codFechamento, *m_fechamento, true);
}

} // namespace Sped
