/*
 * Builds the fixed-width Sintegra text file of one month from the data a Fonte supplies, with
 * totals and warnings for the caller. Gera opens the output and runs one Execucao, whose gravaTudo
 * calls the record methods in file order; each fills a layout and hands it to grava, which checks
 * the width, writes the line and counts it. The record methods share state: products marked by 54,
 * 60D and 61R choose lines of 75, the items summed by 61 become 61R, and the line counts feed 88
 * and 90. The order of the calls is therefore part of the result. A failure anywhere discards the
 * output and is rethrown with the record being written named in the message.
 */
#include "fiscal/files/sintegra/GeradorSintegra.h"

#include "fiscal/files/sintegra/LeiautesSintegra.h"
#include "platform/core/ArquivoAtomico.h"
#include "platform/core/Codificacao.h"
#include "platform/core/Texto.h"

#include <QDir>
#include <QTemporaryFile>

#include <algorithm>
#include <optional>

namespace Sintegra {

using Fixo::Registro;

namespace {

// ---- numbers -------------------------------------------------------------------------------

using Int128 = __int128;

// num / den rounded to the nearest whole number, ties to the even neighbour.
int64_t divideParInteiro(Int128 num, Int128 den)
{
    // Moves the sign to the numerator so that the remainder tests below can assume a positive
    // divisor. The divisor must not be zero; proporcao checks this before it calls.
    if (den < 0) { num = -num; den = -den; }
    Int128 q = num / den, r = num % den;
    // C++ division truncates toward zero, so a negative remainder is turned into floor form first.
    // For -25 / 10, q = -2 and r = -5 become q = -3 and r = 5; the tie with an odd q then steps up
    // to -2, the even neighbour.
    if (r < 0) { r += den; --q; }
    if (2 * r > den || (2 * r == den && (q % 2 != 0))) ++q;
    return int64_t(q);
}

// num / den rounded to the nearest whole number, ties away from zero (the zero masks).
int64_t divideLongeDoZero(Int128 num, Int128 den)
{
    // Works on the absolute value and puts the sign back at the end, so both signs round alike: 25
    // / 10 gives (50 + 10) / 20 = 3, and -25 / 10 gives -3.
    if (den < 0) { num = -num; den = -den; }
    const bool negativo = num < 0;
    const Int128 a = negativo ? -num : num;
    const Int128 q = (2 * a + den) / (2 * den);
    return int64_t(negativo ? -q : q);
}

// Rounded to two decimals, ties to the even neighbour.
Currency duasCasas(Currency v) { return Currency::deCentavos(divideParInteiro(v.raw(), 100)); }

// valor × parte / todo, rounded to two decimals (ties to even); zero when `todo` is zero.
Currency proporcao(Currency valor, Currency parte, Currency todo)
{
    // Without this guard the division below would have a zero divisor. Reparte relies on the zero
    // result when its weights add up to nothing.
    if (todo.isZero()) return Currency();
    // The product is formed in 128 bits before the single division, so nothing is rounded twice.
    // The factor 100 in the divisor turns raw units, four decimals, into cents.
    return Currency::deCentavos(divideParInteiro(Int128(valor.raw()) * parte.raw(), Int128(todo.raw()) * 100));
}

// A value times 10^casas written with a zero mask (rounded, ties away from zero).
int64_t mascara(Currency v, int casas)
{
    // Integer powers of ten keep the scaling exact; a floating-point factor could move a value off
    // a tie. A rate of 18 with two places becomes 1800.
    Int128 fator = 1;
    for (int i = 0; i < casas; ++i) fator *= 10;
    return divideLongeDoZero(Int128(v.raw()) * fator, Currency::Escala);
}

// A value times 10^casas cut to a whole number.
int64_t truncado(Currency v, int casas)
{
    // The integer division drops the remaining decimals toward zero: 1.239 with two places gives
    // 123, where mascara would give 124.
    Int128 fator = 1;
    for (int i = 0; i < casas; ++i) fator *= 10;
    return int64_t(Int128(v.raw()) * fator / Currency::Escala);
}

int64_t centavos(Currency v) { return v.centavos(); }
int64_t aliquotaR4(Currency aliquota) { return mascara(aliquota, 2); }

// ---- texts ---------------------------------------------------------------------------------

QString codigoProduto(int64_t id) { return QString::number(id).rightJustified(6, QLatin1Char('0')); }

// Tests for emptiness first because front() on an empty QString is not allowed.
bool comecaCom(const QString& texto, QChar c) { return !texto.isEmpty() && texto.front() == c; }

// The first digit of the CFOP gives the direction: 1 to 3 are entries, anything above is an exit.
// A note without a CFOP counts as an entry.
bool saida(const Nota& n) { return !n.cfop.isEmpty() && n.cfop.front() > QLatin1Char('3'); }
// "P" marks a document issued by the company itself, "T" one issued by a third party. An empty
// CFOP gives "T", so registros50a54 leaves out such a note when it is cancelled.
QString emitente(const Nota& n) { return !n.cfop.isEmpty() && n.cfop.front() >= QLatin1Char('5') ? QStringLiteral("P") : QStringLiteral("T"); }

bool serieD(const Nota& n) { return comecaCom(n.serie, QLatin1Char('D')); }

// A cancelled or denied document is informed with its situation and no values, items or ST.
bool semValores(const Nota& n) { return n.cancelada || n.denegada; }
QString situacao(const Nota& n)
{
    // Denied is tested first, so a note flagged both denied and cancelled is informed as "2" and
    // not as "S".
    if (n.denegada) return QStringLiteral("2");
    return n.cancelada ? QStringLiteral("S") : QStringLiteral("N");
}

// The two values travel together because serieModelo decides them together and the expense lines
// of record 54 reuse the result of their note.
struct SerieModelo {
    QString serie, modelo;
};

// Series and model of a note in records 50, 53 and 54.
SerieModelo serieModelo(const Nota& n)
{
    // The rules run from the general to the specific and later ones overwrite earlier ones, so
    // their order matters. Series "1" with model "55" starts as "1  " and "01", then becomes "001"
    // and ends with model "55".
    SerieModelo r;
    const QString s = n.serie.trimmed();
    r.serie = s.isEmpty() ? QStringLiteral("   ") : n.serie.left(3).leftJustified(3, QLatin1Char(' '));
    r.modelo = QStringLiteral("01");
    if (serieD(n)) {
        r.serie = QStringLiteral("   ");
        r.modelo = QStringLiteral("02");
    }
    if (SoNumeros(n.serie) == QLatin1String("1")) r.serie = QStringLiteral("001");
    // Comes last so that a model stored in the note wins over both the default "01" and the "02"
    // of series D.
    if (!n.modelo.isEmpty()) r.modelo = n.modelo.left(2).leftJustified(2, QLatin1Char(' '));
    return r;
}

// Returns the stored text unchanged when it is not blank; unlike SoNumerosIE, it does not strip
// punctuation.
QString inscricaoOuIsento(const QString& armazenada)
{
    return armazenada.trimmed().isEmpty() ? QStringLiteral("ISENTO") : armazenada;
}

// ---- the run -------------------------------------------------------------------------------

class Execucao {
public:
    // Source, parameters and output file are held by reference and must outlive the object; the
    // log callback is copied and may be empty.
    Execucao(Fonte& fonte, const Parametros& p, ArquivoAtomico& arquivo, const std::function<void(const QString&)>& log)
        : m_fonte(fonte), m_p(p), m_arquivo(arquivo), m_log(log)
    {
    }

    Resultado executa();

private:
    void gravaTudo();
    void log(const QString& linha) { if (m_log) m_log(linha); }
    void passo(const QString& tipo) { log(QStringLiteral("Processando Registro \"%1\"").arg(tipo)); }
    // `tipo` is the key under which record 90 counts the line, not the subtype: 60M, 60A, 60D and
    // 60I all count as "60", and 61R counts as "61".
    void grava(const Registro& r, const char* tipo);

    bool local(const Nota& n) const { return n.estado == m_p.ufEmpresa; }
    // A participant without a state is treated as being in the company's state; cfopServico
    // depends on this.
    bool localOuSemEstado(const Nota& n) const { return n.estado.isEmpty() || local(n); }
    int64_t chaveServicoGrupo(const Nota& n) const;
    QString cfopServico(const Nota& n);
    bool chaveDeServico(int64_t chave) const;
    std::vector<GrupoCfop> grupos(const Nota& n);
    std::vector<Currency> despesasDosGrupos(const Nota& n, const std::vector<GrupoCfop>& gs) const;

    void registro10e11();
    void registros50a54();
    void registro50(const Nota& n, const std::vector<GrupoCfop>& gs);
    void registro53(const Nota& n);
    void registro54(const Nota& n, const std::vector<GrupoCfop>& gs);
    void desvia(QTemporaryFile& destino, const std::function<void()>& grava);
    void acrescenta(QTemporaryFile& adiado);
    void registro54Despesa(const Nota& n, const SerieModelo& sm, const char* item, Currency valor, Currency aliquota);
    void registro60();
    void registro61();
    void registro61R();
    void registro70e71();
    void registro74();
    void registro75();
    void registro88();
    void registro90();

    Fonte& m_fonte;
    const Parametros& m_p;
    ArquivoAtomico& m_arquivo;
    std::function<void(const QString&)> m_log;
    Resultado m_r;
    Emitente m_emitente;
    // What is being written at the moment. executa puts it before the error message, so it has to
    // be set before the fields of a record are filled.
    QString m_contexto;
    std::set<int64_t> m_marcas;            // products written in 54 or 60D
    // Loaded between records 61 and 61R. It sets the order of 61R, and record 75 describes its
    // products without asking for a mark.
    std::vector<ProdutoNFCe> m_produtosNFCe;
    // The NFC-e items of record 61 summed by product, for record 61R.
    struct ItemNFCe {
        Currency quantidade, valor, base, aliquota;
    };
    std::map<int64_t, ItemNFCe> m_produtos61R;
    // Filled only when the inventory is requested, just before record 74; record 75 reads it
    // again.
    std::vector<Produto> m_inventario;
    // Raised by registro50 for each direction it writes, and read by registro88 to announce a
    // month without movement.
    bool m_saidaEm50 = false, m_entradaEm50 = false;
    // Records 53 and 54 follow every 50 line but come from the same walk of the notes: their
    // lines wait in temporary files until the 50 lines are written.
    QTemporaryFile m_adiado53, m_adiado54;
    // Where grava sends its lines while set; null means the final file. Only desvia changes it.
    QIODevice* m_desvio = nullptr;
};

// Every line of the file passes through here, which is what keeps the counts of record 90 equal to
// the lines written.
void Execucao::grava(const Registro& r, const char* tipo)
{
    // Encodes before measuring, because the width is a number of bytes: an accented letter takes
    // one byte in Windows-1252 but two in UTF-8.
    const QByteArray linha = Codificacao::paraWindows1252(r.linha());
    if (linha.size() != LarguraRegistro)
        throw ErroSintegra(QStringLiteral("o registro ficou com %1 caracteres em vez de %2.")
                               .arg(linha.size()).arg(LarguraRegistro).toStdString());
    // Diverted lines are counted now, although they reach the final file later through acrescenta,
    // which copies bytes and must not count them again. The + 2 covers the line ending.
    if (m_desvio) {
        if (m_desvio->write(linha + "\r\n") != linha.size() + 2)
            throw ErroSintegra(QStringLiteral("não foi possível gravar o arquivo temporário (%1).").arg(m_desvio->errorString()).toStdString());
    } else {
        m_arquivo.escreve(linha + "\r\n");
    }
    ++m_r.linhas[QString::fromLatin1(tipo)];
    ++m_r.totalLinhas;
}

// Picks the service key handed to the source when it groups a note's items. Here an empty state
// counts as another state, because it differs from the company's.
int64_t Execucao::chaveServicoGrupo(const Nota& n) const
{
    const bool outroEstado = n.estado != m_p.ufEmpresa;
    if (saida(n)) return outroEstado ? m_p.servicoFora : m_p.servicoDentro;
    return outroEstado ? m_p.entradaServicoFora : m_p.entradaServicoDentro;
}

// The service CFOP of a note by direction and the participant's state.
QString Execucao::cfopServico(const Nota& n)
{
    // Unlike chaveServicoGrupo, this takes a note without a state as local.
    const bool dentro = localOuSemEstado(n);
    const int64_t chave = saida(n) ? (dentro ? m_p.servicoDentro : m_p.servicoFora)
                                   : (dentro ? m_p.entradaServicoDentro : m_p.entradaServicoFora);
    return m_fonte.cfopDaChave(chave);
}

bool Execucao::chaveDeServico(int64_t chave) const
{
    // Key 0 stands for no CFOP and must be refused first, or a note without a key would match a
    // service parameter left at zero.
    return chave != 0
        && (chave == m_p.servicoDentro || chave == m_p.servicoFora || chave == m_p.entradaServicoDentro
            || chave == m_p.entradaServicoFora);
}

// Never returns an empty list, so callers may use the last group and divide expenses without a
// check.
std::vector<GrupoCfop> Execucao::grupos(const Nota& n)
{
    auto g = m_fonte.grupos(n, chaveServicoGrupo(n));
    if (g.empty()) {
        // A note without items (an energy bill, a service bill) is one group: its total, and
        // the base and tax of the note itself.
        GrupoCfop semItens;
        // The group's net value stays zero on purpose of the callers' test: registro50 and
        // registro61 take the note's own total when they see a zero there.
        semItens.baseIcms = n.baseIcm;
        semItens.valorIcms = n.valorIcm;
        g.push_back(semItens);
    }
    return g;
}

void Execucao::registro10e11()
{
    const Emitente& e = m_emitente;
    // The period in record 10 is always the whole calendar month of the starting date: a start on
    // 10 February 2023 gives 1 to 28 February. Adding a month and stepping back one day handles
    // the different month lengths.
    const QDate inicio(m_p.dataInicial.year(), m_p.dataInicial.month(), 1);
    m_contexto = QStringLiteral("Registro 10");
    passo(QStringLiteral("10"));
    Registro r10(Leiaute10());
    r10.texto("cnpj", e.cnpj).texto("inscricao", SoNumerosIE(e.inscricao)).texto("razao", e.razao).texto("municipio", e.cidade)
        .texto("uf", e.estado).texto("fax", e.fax).data("dataInicial", inicio)
        .data("dataFinal", inicio.addMonths(1).addDays(-1));
    grava(r10, "10");
    log(QString());
    m_contexto = QStringLiteral("Registro 11 (endereço do emitente)");
    passo(QStringLiteral("11"));
    Registro r11(Leiaute11());
    r11.texto("logradouro", e.endereco).numero("numero", e.numero).texto("complemento", e.complemento)
        .texto("bairro", e.bairro).texto("cep", e.cep).texto("contato", e.responsavel).texto("telefone", e.telefone);
    grava(r11, "11");
    log(QString());
}

void Execucao::registros50a54()
{
    // Both temporary files must be open before the walk, since the first note may already divert
    // lines into them.
    for (QTemporaryFile* f : {&m_adiado53, &m_adiado54})
        if (!f->open())
            throw ErroSintegra(QStringLiteral("não foi possível criar um arquivo temporário (%1).").arg(f->errorString()).toStdString());
    passo(QStringLiteral("50"));
    // One walk serves three record types, so the groups of a note are read once and records 50 and
    // 54 see the same division.
    m_fonte.notas(50, [this](const Nota& n) {
        // A cancelled document is informed by its issuer only.
        if (n.cancelada && emitente(n) != QLatin1String("P")) return;
        std::vector<GrupoCfop> gs;
        // Freight notes and series D keep an empty group list, and a cancelled or denied note gets
        // one blank group, so that registro50 writes a single line with zero values for it without
        // asking the source for items.
        if (serieD(n))
            m_r.avisos << QStringLiteral("NF. %1 de série \"%2\" fora do arquivo: a série D é de nota de venda a consumidor, "
                                         "que o registro 50 não recebe; confira o modelo e a série da nota.")
                              .arg(n.numero, n.serie.trimmed());
        else if (!n.frete) gs = semValores(n) ? std::vector<GrupoCfop>(1) : grupos(n);
        // Called even for notes that get no line of their own, because it also adds up the NF-e
        // total before it returns.
        registro50(n, gs);
        // The lambdas run inside desvia before it returns, so capturing the note and its groups by
        // reference is sound.
        desvia(m_adiado53, [&] { registro53(n); });
        desvia(m_adiado54, [&] { registro54(n, gs); });
    });
    log(QString());
    passo(QStringLiteral("53"));
    acrescenta(m_adiado53);
    log(QString());
    log(QStringLiteral("Abrindo Mercadorias..."));
    log(QString());
    passo(QStringLiteral("54"));
    acrescenta(m_adiado54);
}

void Execucao::desvia(QTemporaryFile& destino, const std::function<void()>& grava)
{
    // The target is cleared on the normal path and on an exception alike; left set, it would send
    // later records to a temporary file instead of the output.
    m_desvio = &destino;
    try {
        grava();
    } catch (...) {
        m_desvio = nullptr;
        throw;
    }
    m_desvio = nullptr;
}

void Execucao::acrescenta(QTemporaryFile& adiado)
{
    // Writing left the position at the end of the file, so it has to be rewound before reading.
    if (!adiado.seek(0))
        throw ErroSintegra(QStringLiteral("não foi possível ler o arquivo temporário (%1).").arg(adiado.errorString()).toStdString());
    // Copies in blocks of 1 MiB, so memory use does not grow with the number of notes. The lines
    // already carry their line endings.
    while (!adiado.atEnd()) {
        const QByteArray bloco = adiado.read(1 << 20);
        // An empty read before the end is a read error; without this test the loop would never
        // finish.
        if (bloco.isEmpty() && !adiado.atEnd())
            throw ErroSintegra(QStringLiteral("não foi possível ler o arquivo temporário (%1).").arg(adiado.errorString()).toStdString());
        m_arquivo.escreve(bloco);
    }
    adiado.close();
}

// Returns one share per group, in the order of `gs`, to be added to each group's total. With
// freight of 10.00 and groups of 100.00 and 200.00 net, the shares are 3.33 and 6.67.
std::vector<Currency> Execucao::despesasDosGrupos(const Nota& n, const std::vector<GrupoCfop>& gs) const
{
    std::vector<Currency> liquidos;
    Currency ipiDosItens;
    for (const GrupoCfop& g : gs) {
        // Service groups weigh zero, so the expenses fall on the goods.
        liquidos.push_back(chaveDeServico(g.codCfop) ? Currency() : g.valorTotal);
        ipiDosItens += g.valorIpi;
    }
    // The IPI already present in the items is taken off the note's IPI, because callers add each
    // group's IPI separately; only the difference is spread. Reparte gives the rounding remainder
    // to the last group.
    return Reparte(n.valorSeguro + n.valorFrete + n.valorOutrasDesp + n.valorIpi - ipiDosItens, liquidos);
}

void Execucao::registro50(const Nota& n, const std::vector<GrupoCfop>& gs)
{
    // Stands before the return below so that the NF-e total also includes model 55 notes that
    // record 50 leaves out.
    if (n.modelo == QLatin1String("55") && n.valorNota > Currency() && !semValores(n)) m_r.totalNFe += n.valorNota;
    if (n.frete || serieD(n)) return;
    const size_t qtd = gs.size();
    const std::vector<Currency> despesas = despesasDosGrupos(n, gs);
    for (size_t i = 0; i < qtd; ++i) {
        const GrupoCfop& g = gs[i];
        m_contexto = QStringLiteral("Registro 50 da nota %1").arg(n.numero);
        log(QStringLiteral("Reg: 50 - NF:") + n.numero);
        const SerieModelo sm = serieModelo(n);
        (saida(n) ? m_saidaEm50 : m_entradaEm50) = true;
        // A missing registration becomes ISENTO, whereas a stored one is reduced to its digits.
        // The service rule further down tests this same text.
        const QString ie = n.inscricao ? SoNumerosIE(*n.inscricao) : QStringLiteral("ISENTO");
        QString cfop = n.cfop;
        int64_t chave = n.codCfop;
        Currency aliquota = g.aliquota;
        // With a single group the CFOP and key of the note stand; with several, each line must
        // carry those of its own group.
        if (qtd > 1) {
            cfop = g.cfop;
            chave = g.codCfop;
        }
        Currency base = g.baseIcms, icms = g.valorIcms, isenta = g.valorIsento;
        // Derives a missing rate from tax and base, rounded to a whole percentage: a base of
        // 1000.00 with tax of 179.50 gives 17.95, hence 18.
        if (aliquota.isZero() && base > Currency() && icms > Currency())
            aliquota = Currency(int(divideParInteiro(Int128(icms.raw()) * 100, base.raw())));
        // The items' net value and IPI, the group's share of the note's expenses.
        Currency total = g.valorTotal + g.valorIpi + despesas[i];
        // The CFOP without its first digit, so 1403, 5405 and 6403 are matched whatever the
        // direction or state. A group with such an ending, or the only group of a note, has the
        // note's ST value in its total.
        const QString fimCfop = g.cfop.mid(1, 3);
        if (fimCfop == QLatin1String("403") || fimCfop == QLatin1String("405") || qtd == 1) total += n.valorSt;
        // Replaces the sum built above, including expenses and ST, since the note's value already
        // contains them. This is the path of a note without items.
        if (g.valorTotal.isZero()) total = n.valorNota;
        if (!m_p.impostoEmOutras && cfop == QLatin1String("1933")) {
            isenta = total;
            base = icms = Currency();
        }
        // With this option the tax columns are emptied before the next line runs, so the whole
        // total lands in the "outras" column.
        if (m_p.impostoEmOutras) base = icms = isenta = aliquota = Currency();
        // The remainder column: total equals base plus exempt plus others at this point. Any rule
        // that changes one of them later has to set the others itself.
        Currency outras = total - base - isenta;
        // A service line is informed by its goods value alone, without the IPI and expenses
        // included above, and under the CFOP configured for the direction and state.
        if (chaveDeServico(chave)) {
            cfop = cfopServico(n);
            total = g.valorMercadorias;
            if (m_p.impostoEmOutras) outras = g.valorMercadorias;
            // When local freight is exempt and the participant is a registered one in the
            // company's state, the full value moves to the exempt column and the others are
            // cleared.
            if (m_p.freteLocalIsento && local(n) && ie != QLatin1String("ISENTO")) {
                isenta = g.valorMercadorias;
                outras = base = icms = Currency();
            }
        }
        // These two CFOPs keep their total but show no tax columns; registro54 writes no items for
        // them.
        if (cfop == QLatin1String("6929") || cfop == QLatin1String("5929"))
            base = icms = isenta = outras = aliquota = Currency();
        // Must remain the last adjustment: the blank group of a cancelled or denied note has just
        // received the note's value through the zero test above.
        if (semValores(n)) total = base = icms = isenta = outras = aliquota = Currency();
        Registro r(Leiaute50());
        r.texto("cnpj", n.cnpjCpf).texto("inscricao", ie).data("data", n.entrada).texto("uf", n.estado)
            .texto("modelo", sm.modelo).texto("serie", sm.serie).texto("numero", PreencheZerosNumero(n.numero, 6))
            .texto("cfop", cfop).texto("emitente", emitente(n)).centavos("valorTotal", centavos(total))
            .centavos("baseIcms", centavos(base)).centavos("valorIcms", centavos(icms))
            .centavos("isenta", centavos(isenta)).centavos("outras", centavos(outras))
            .numero("aliquota", aliquotaR4(aliquota)).texto("situacao", situacao(n));
        grava(r, "50");
        // A set, so a note with several groups is recorded once.
        m_r.notasGravadas.insert(n.idMovimento);
        // Tests the final CFOP, after the service rule may have replaced it. The totals of several
        // service groups of one note add up under the same entry.
        if (cfop == QLatin1String("5933") || cfop == QLatin1String("6933")) {
            auto& s = m_r.servicos[n.idMovimento];
            s.first = n.numero;
            s.second += total;
        }
    }
}

void Execucao::registro53(const Nota& n)
{
    // The `st` and `rejeitar` flags are those Classifica computes, so they must be set before the
    // note arrives here.
    if (!n.st || n.rejeitar || serieD(n) || semValores(n)) return;
    m_contexto = QStringLiteral("Registro 53 da nota %1").arg(n.numero);
    log(QStringLiteral("Reg: 53 - NF:") + n.numero);
    const SerieModelo sm = serieModelo(n);
    Registro r(Leiaute53());
    r.texto("cnpj", n.cnpjCpf).texto("inscricao", SoNumerosIE(n.inscricao.value_or(QString())))
        .data("data", n.entrada).texto("uf", n.estado).texto("modelo", sm.modelo).texto("serie", sm.serie)
        .texto("numero", PreencheZerosNumero(n.numero, 6)).texto("cfop", n.cfop).texto("emitente", emitente(n))
        .centavos("baseSt", centavos(n.baseSt)).centavos("icmsRetido", centavos(n.valorSt + n.valorStForaNota))
        .centavos("despesas", centavos(n.valorDespesas))
        .texto("situacao", n.cancelada ? QStringLiteral("S") : QStringLiteral("N"));
    grava(r, "53");
    m_r.notasGravadas.insert(n.idMovimento);
}

void Execucao::registro54(const Nota& n, const std::vector<GrupoCfop>& gs)
{
    // Notes without values, and the two CFOPs that record 50 informs without tax columns, have no
    // item or expense lines.
    if (semValores(n) || n.cfop == QLatin1String("6929") || n.cfop == QLatin1String("5929")) return;
    if (n.frete || n.rejeitar || serieD(n)) return;
    const auto itens = m_fonte.itens(n);
    const size_t qtd = gs.size();
    const SerieModelo sm = serieModelo(n);
    const QString ie = SoNumerosIE(n.inscricao.value_or(QString()));
    // Numbers the lines through the whole note, not per group, so an item number is not repeated
    // within the note.
    int item = 0;
    // Declared outside the loop because the expense lines after it use the rate left by the last
    // group.
    Currency aliquota;
    for (const GrupoCfop& g : gs) {
        QString cfop = n.cfop;
        int64_t chave = n.codCfop;
        aliquota = g.aliquota;
        if (qtd > 1) {
            cfop = g.cfop;
            chave = g.codCfop;
        }
        for (size_t i = 0; i < itens.size(); ++i) {
            const ItemNota& it = itens[i];
            // Assigns an item to its group: a sole group takes all items, otherwise CFOP and rate
            // must both agree. With taxes sent to "outras" the rate is ignored, which also lets
            // the zeroing of `aliquota` below leave the match of the next items untouched.
            const bool pertence = qtd == 1 || (it.cfop == cfop && (m_p.impostoEmOutras || it.aliquota == aliquota));
            if (!pertence) continue;
            m_contexto = QStringLiteral("Registro 54 da nota %1, produto %2").arg(n.numero).arg(it.idMercadoria);
            log(QStringLiteral("Reg: 54 - NF:%1 - Merc:%2").arg(n.numero).arg(it.idMercadoria));
            if (chave != 0 && chave == m_p.servicoDentro) cfop = cfopServico(n);
            ++item;
            Currency base = it.baseIcms;
            if (m_p.impostoEmOutras) base = aliquota = Currency();
            if (chave != 0 && chave == m_p.servicoDentro && m_p.freteLocalIsento && local(n) && ie != QLatin1String("ISENTO"))
                base = Currency();
            // An item's ST base is informed only when the note itself qualifies for ST and has a
            // positive base.
            const Currency baseSt = n.st && n.baseSt > Currency() ? it.baseSt : Currency();
            Registro r(Leiaute54());
            // The CST is padded to three digits, so "60" becomes "060". Quantities go with three
            // decimals: dividing the four-decimal raw value by 10 turns 1.5 (15000) into 1500.
            r.texto("cnpj", n.cnpjCpf).texto("modelo", sm.modelo).texto("serie", sm.serie)
                .texto("numero", PreencheZerosNumero(n.numero, 6)).texto("cfop", cfop)
                .texto("cst", it.codCst.trimmed().rightJustified(3, QLatin1Char('0')).left(3))
                .texto("item", QString::number(item).rightJustified(3, QLatin1Char('0')))
                .texto("produto", codigoProduto(it.idMercadoria))
                .numero("quantidade", divideParInteiro(it.quantidade.raw(), 10))
                .centavos("valorProduto", centavos(duasCasas(it.valorTotal)))
                .centavos("descontoDespesa", centavos(duasCasas(it.desconto))).centavos("baseIcms", centavos(base))
                .centavos("baseSt", centavos(baseSt)).centavos("valorIpi", centavos(it.valorIpi))
                .numero("aliquota", aliquotaR4(aliquota));
            grava(r, "54");
            // The mark makes record 75 describe this product.
            m_marcas.insert(it.idMercadoria);
        }
    }
    if (m_p.impostoEmOutras) aliquota = Currency();
    // Freight, insurance and other expenses follow the items as pseudo-items 991, 992 and 999,
    // each only when above zero.
    if (n.valorFrete > Currency()) registro54Despesa(n, sm, "991", n.valorFrete, aliquota);
    if (n.valorSeguro > Currency()) registro54Despesa(n, sm, "992", n.valorSeguro, aliquota);
    if (n.valorOutrasDesp > Currency()) registro54Despesa(n, sm, "999", n.valorOutrasDesp, aliquota);
}

// Writes one expense line: the amount goes in the discount and expense column, and product, CST,
// quantity and the other values stay blank or zero.
void Execucao::registro54Despesa(const Nota& n, const SerieModelo& sm, const char* item, Currency valor, Currency aliquota)
{
    m_contexto = QStringLiteral("Registro 54 (despesa %1) da nota %2").arg(QLatin1String(item), n.numero);
    Registro r(Leiaute54());
    r.texto("cnpj", n.cnpjCpf).texto("modelo", n.modelo).texto("serie", sm.serie)
        .texto("numero", PreencheZerosNumero(n.numero, 6)).texto("cfop", n.cfop).texto("cst", QString())
        .texto("item", QLatin1String(item)).texto("produto", QString()).numero("quantidade", 0)
        .centavos("valorProduto", 0).centavos("descontoDespesa", centavos(valor)).centavos("baseIcms", 0)
        .centavos("baseSt", 0).centavos("valorIpi", 0).numero("aliquota", aliquotaR4(aliquota));
    grava(r, "54");
}

void Execucao::registro60()
{
    passo(QStringLiteral("60M"));
    const auto reducoes = m_fonte.reducoes();
    // Looks for holes in the numbering of consecutive reductions: 10 followed by 13 warns of 11
    // and 12. It relies on the source giving them in ascending order, and is skipped with several
    // printers, whose numberings would mix.
    if (!m_p.variasImpressoras)
        for (size_t i = 1; i < reducoes.size(); ++i)
            for (int64_t k = reducoes[i - 1].numeroReducao + 1; k < reducoes[i].numeroReducao; ++k)
                m_r.avisos << QStringLiteral("REDUÇÃO NUM. %1 NÃO ENCONTRADA.").arg(k);
    QString ordem = m_emitente.ordemEcf;
    for (const Reducao& z : reducoes) {
        m_contexto = QStringLiteral("Registro 60M da redução %1 de %2").arg(z.numeroReducao).arg(z.data.toString(QStringLiteral("dd/MM/yyyy")));
        log(QStringLiteral("Reg: 60M - Data:") + z.data.toString(QStringLiteral("dd/MM/yyyy")));
        const QString serie = z.serieEcf;
        if (m_p.variasImpressoras) {
            // Takes the printer's order from the characters after the first three: "ECF 2" yields
            // "2" and then "002". Text without digits there gives "000".
            const QString digitos = SoNumeros(z.ordemEcf.mid(3, 3));
            ordem = QString::number(digitos.isEmpty() ? 0 : digitos.toLongLong()).rightJustified(3, QLatin1Char('0'));
        }
        Registro m(Leiaute60M());
        m.data("data", z.data).texto("serie", serie).texto("ordem", ordem).texto("modelo", m_emitente.modeloEcf)
            .numero("cooInicial", z.cupomInicial).numero("cooFinal", z.cupomFinal).numero("crz", z.numeroReducao)
            .numero("cro", z.contadorReinicio).centavos("vendaBruta", centavos(z.vendaBruta))
            .centavos("grandeTotal", centavos(z.grandeTotal));
        // The master line comes first, followed by the 60A, 60D and 60I lines of the same day and
        // printer, before the next reduction starts.
        grava(m, "60");
        // The source is asked by date alone, so with several printers the rows of the others must
        // be filtered out here. With one printer nothing is filtered.
        const auto outraImpressora = [&](const QString& s) { return m_p.variasImpressoras && s != serie; };

        passo(QStringLiteral("60A"));
        for (const TotalAliquota& a : m_fonte.totaisAliquota(z.data)) {
            if (outraImpressora(a.serieEcf)) continue;
            m_contexto = QStringLiteral("Registro 60A de %1").arg(a.data.toString(QStringLiteral("dd/MM/yyyy")));
            log(QStringLiteral("Reg: 60A - Data:") + a.data.toString(QStringLiteral("dd/MM/yyyy")));
            Registro r(Leiaute60A());
            r.data("data", a.data).texto("serie", serie).texto("aliquota", a.sintegra.left(4).leftJustified(4, QLatin1Char(' ')))
                .centavos("valor", centavos(a.valor));
            grava(r, "60");
        }

        log(QStringLiteral("Abrindo Cupons Fiscais..."));
        passo(QStringLiteral("60D"));
        for (const ProdutoCupomDia& d : m_fonte.produtosCupomDia(z.data)) {
            // A serial number shorter than two characters suppresses the 60D lines, and the 60I
            // lines below follow the same rule.
            if (outraImpressora(d.serieEcf) || serie.size() < 2) continue;
            m_contexto = QStringLiteral("Registro 60D do produto %1").arg(d.idMercadoria);
            log(QStringLiteral("Reg: 60D - Merc:") + d.descricao);
            m_marcas.insert(d.idMercadoria);
            // The accumulated value of the product in the day, and its tax at the product's rate.
            const Currency valor = duasCasas(d.valorTotal);
            const Currency icms = valor * d.aliquota / Currency(100);
            Registro r(Leiaute60D());
            // Three decimals are written but only two are kept: 1.256 rounds to 126 and becomes
            // 1260. The base is zero when the product has no rate.
            r.data("data", d.data).texto("serie", serie).texto("produto", codigoProduto(d.idMercadoria))
                .numero("quantidade", mascara(d.quantidade, 2) * 10).centavos("valor", centavos(valor))
                .centavos("baseIcms", d.aliquota > Currency() ? centavos(valor) : 0).texto("aliquota", d.codSintegra)
                .centavos("valorIcms", centavos(icms));
            grava(r, "60");
        }

        log(QStringLiteral("Abrindo Cupons Fiscais..."));
        passo(QStringLiteral("60I"));
        const auto itens = m_fonte.itensCupom(z.data);
        int item = 0;
        for (size_t i = 0; i < itens.size(); ++i) {
            const ItemCupom& it = itens[i];
            // Only the first eight characters of the coupon number are used, both for the field
            // and for detecting a change of coupon.
            const QString digitos = SoNumeros(it.numero.left(8));
            if (!outraImpressora(it.serieEcf) && serie.size() > 1) {
                m_contexto = QStringLiteral("Registro 60I do cupom \"%1\"").arg(it.numero);
                // Without digits the number would be written as zero, so the run stops and names
                // the coupon.
                if (digitos.isEmpty())
                    throw ErroSintegra(QStringLiteral("o número do cupom não tem algarismos.").toStdString());
                log(QStringLiteral("Reg: 60I - Merc:") + it.descricao);
                ++item;
                const Currency base = it.aliquota > Currency() ? it.valorTotal : Currency();
                Registro r(Leiaute60I());
                // Values here are cut, not rounded. Base times percentage is already the tax in
                // cents: 10.55 at 18 gives 189.90, cut to 189, which stands for 1.89.
                r.data("data", it.data).texto("serie", serie).texto("modelo", m_emitente.modeloEcf)
                    .numero("coo", digitos.toLongLong()).numero("item", item)
                    .texto("produto", codigoProduto(it.idMercadoria))
                    .numero("quantidade", truncado(it.quantidade, 2) * 10)
                    .numero("valorUnitario", truncado(it.valorUnitario, 2) * 10)
                    .numero("baseIcms", truncado(base, 2)).texto("aliquota", it.codSintegra)
                    .numero("valorIcms", truncado(base * it.aliquota, 0));
                grava(r, "60");
            }
            // Looks ahead and restarts the item numbering when the next row belongs to another
            // coupon. It stands outside the printer filter so that skipped rows also end a coupon.
            if (i + 1 < itens.size() && SoNumeros(itens[i + 1].numero.left(8)) != digitos) item = 0;
        }
    }
}

void Execucao::registro61()
{
    log(QStringLiteral("Abrindo Notas Fiscais..."));
    log(QString());
    passo(QStringLiteral("61"));
    // One line per day of issue and rate: the authorised NFC-e of a run of notes of the same day,
    // from the first to the last number, their items summed by rate (the exempt and untaxed
    // items in their own column, at rate zero). The same items make record 61R.
    struct Soma {
        Currency total, base, icms, isenta, outras;
    };
    struct Dia {
        QDate emissao, entrada;
        bool serieD = false;
        QString primeiro, ultimo;
        // The raw value is an exact integer key, so equal rates meet in one sum, and the lines of
        // a day come out in ascending order of rate.
        std::map<int64_t, Soma> porAliquota;   // by the rate's raw value
    };
    std::optional<Dia> aberto;
    // Writes the open day, one line per rate, and closes it. Calling it with no day open does
    // nothing, which covers a month without authorised notes.
    const auto fecha = [&] {
        if (!aberto) return;
        const Dia& d = *aberto;
        m_contexto = QStringLiteral("Registro 61 de %1").arg(d.emissao.toString(QStringLiteral("dd/MM/yyyy")));
        for (const auto& [aliquota, s] : d.porAliquota) {
            m_r.totalNFCe += s.total;
            Registro r(Leiaute61());
            r.data("data", d.entrada).texto("modelo", d.serieD ? QStringLiteral("02") : QStringLiteral("65"))
                .texto("serie", d.serieD ? QStringLiteral("D") : QStringLiteral("001")).texto("numeroInicial", d.primeiro)
                .texto("numeroFinal", d.ultimo).centavos("valorTotal", centavos(s.total)).centavos("baseIcms", centavos(s.base))
                .centavos("valorIcms", centavos(s.icms)).centavos("isenta", centavos(s.isenta))
                .centavos("outras", centavos(s.outras)).numero("aliquota", aliquotaR4(Currency::deRaw(aliquota)));
            grava(r, "61");
        }
        aberto.reset();
    };
    m_r.quantidadeNFCe = 0;
    m_produtos61R.clear();
    m_fonte.notas(61, [&](const Nota& n) {
        // Counts each note the source delivers, before the filter, so unauthorised and cancelled
        // ones are included in the quantity but not in the values.
        ++m_r.quantidadeNFCe;
        if (n.statusNfe != QLatin1String("A") || semValores(n)) return;
        // Compares with the open day only, so the notes must come ordered by day of issue; a date
        // that returned later would start a second set of lines.
        if (aberto && aberto->emissao != n.emissao) fecha();
        // The first note fixes the initial number and the series of the line; the last number and
        // the entry date are updated after each note.
        if (!aberto) aberto = Dia{n.emissao, {}, serieD(n), PreencheZerosNumero(n.numero, 6), {}, {}};
        m_contexto = QStringLiteral("Registro 61 da NFC-e %1").arg(n.numero);
        log(QStringLiteral("Reg: 61 - NF:") + n.numero);
        const std::vector<GrupoCfop> gs = grupos(n);
        const std::vector<Currency> despesas = despesasDosGrupos(n, gs);
        for (size_t i = 0; i < gs.size(); ++i) {
            const GrupoCfop& g = gs[i];
            const Currency total = g.valorTotal.isZero() ? n.valorNota : g.valorTotal + g.valorIpi + despesas[i];
            // Groups without a tax base are gathered at rate zero, whatever rate they carry.
            const Currency aliquota = g.baseIcms > Currency() ? g.aliquota : Currency();
            Soma& s = aberto->porAliquota[aliquota.raw()];
            s.total += total;
            s.base += g.baseIcms;
            s.icms += g.valorIcms;
            s.isenta += g.valorIsento;
            // The remainder goes to "outras", so base, exempt and others of a line always add up
            // to its total.
            s.outras += total - g.baseIcms - g.valorIsento;
        }
        for (const ItemNota& it : m_fonte.itens(n)) {
            ItemNFCe& p = m_produtos61R[it.idMercadoria];
            p.quantidade += it.quantidade;
            // The discount is rounded to cents per item before it is subtracted, so the sum works
            // with the same rounded discounts throughout.
            p.valor += it.valorTotal - duasCasas(it.desconto);
            p.base += it.baseIcms;
            // Untaxed items do not overwrite the rate; with several taxed items of a product, the
            // last one decides.
            if (it.baseIcms > Currency()) p.aliquota = it.aliquota;
        }
        aberto->ultimo = PreencheZerosNumero(n.numero, 6);
        aberto->entrada = n.entrada;
    });
    // The last day has no following note to close it, so it would be lost without this call.
    fecha();
}

void Execucao::registro61R()
{
    passo(QStringLiteral("61R"));
    const QString mesAno = m_p.dataInicial.toString(QStringLiteral("MMyyyy"));
    // In the order of the product list (by description), then any product the list missed.
    std::vector<int64_t> ordem;
    std::set<int64_t> listados;
    // Keeps the products that were really sold in record 61; the set's insert result drops
    // repeated entries of the list.
    for (const ProdutoNFCe& p : m_produtosNFCe)
        if (m_produtos61R.count(p.idMercadoria) && listados.insert(p.idMercadoria).second) ordem.push_back(p.idMercadoria);
    for (const auto& [id, p] : m_produtos61R)
        if (!listados.count(id)) {
            ordem.push_back(id);
            // Products outside the list would be missed by the NFC-e pass of record 75, so the
            // mark lets its first pass find them.
            m_marcas.insert(id);
        }
    for (int64_t id : ordem) {
        const ItemNFCe& p = m_produtos61R.at(id);
        m_contexto = QStringLiteral("Registro 61R do produto %1").arg(id);
        Registro r(Leiaute61R());
        // The quantity is rounded to two decimals and written with three. A product without a base
        // gets rate zero.
        r.texto("mesAno", mesAno).texto("produto", codigoProduto(id))
            .numero("quantidade", mascara(p.quantidade, 2) * 10).centavos("valorBruto", centavos(duasCasas(p.valor)))
            .centavos("baseIcms", centavos(duasCasas(p.base))).numero("aliquota", aliquotaR4(p.base > Currency() ? p.aliquota : Currency()));
        grava(r, "61");
    }
}

void Execucao::registro70e71()
{
    passo(QStringLiteral("70"));
    m_fonte.notas(70, [this](const Nota& n) {
        if (n.rejeitar || semValores(n)) return;
        m_contexto = QStringLiteral("Registro 70 da nota %1").arg(n.numero);
        log(QStringLiteral("Reg: 70 - NF:") + n.numero);
        // Series in one position and subseries in two: a numbered series "1" (or "001") is
        // series "1" without subseries.
        const QString digitosSerie = SoNumeros(n.serie);
        QString serie = n.serie.trimmed().left(3).leftJustified(3, QLatin1Char(' '));
        // A purely numeric series below ten loses its leading zeros: "001" becomes "1" and two
        // blanks. Series "10" or "A1" keeps its first three characters.
        if (!digitosSerie.isEmpty() && digitosSerie == n.serie.trimmed() && digitosSerie.toInt() < 10)
            serie = QString::number(digitosSerie.toInt()).leftJustified(3, QLatin1Char(' '));
        const QString ie = SoNumerosIE(n.inscricao.value_or(QString()));
        Currency outras, isenta, base = n.baseIcm, icms = n.valorIcm;
        if (m_p.impostoEmOutras) {
            outras = n.valorNota;
            base = icms = Currency();
        }
        // Freight acquired from another state: without a tax base, its value is informed under
        // "outras".
        const bool aquisicaoFrete = n.cfop == QLatin1String("2353") || n.cfop == QLatin1String("2352");
        if (n.baseIcm.isZero() && aquisicaoFrete) {
            outras = n.valorNota;
            isenta = Currency();
        }
        // Comes after the rules above and overrides them, moving the whole value to the exempt
        // column for a registered local participant or CFOP 1933.
        if (m_p.freteLocalIsento && ((local(n) && ie != QLatin1String("ISENTO")) || n.cfop == QLatin1String("1933"))) {
            isenta = n.valorNota;
            outras = base = icms = Currency();
        }
        Registro r(Leiaute70());
        r.texto("cnpj", n.cnpjCpf).texto("inscricao", ie).data("data", n.entrada).texto("uf", n.estado)
            .texto("modelo", n.modelo).texto("serie", serie).texto("numero", PreencheZerosNumero(n.numero, 6))
            .texto("cfop", n.cfop).centavos("valorTotal", centavos(n.valorNota)).centavos("baseIcms", centavos(base))
            .centavos("valorIcms", centavos(icms)).centavos("isenta", centavos(isenta)).centavos("outras", centavos(outras))
            .texto("cifFob", n.codTipoFrete.trimmed().isEmpty() ? QStringLiteral("1") : n.codTipoFrete.trimmed());
        grava(r, "70");
        m_r.notasGravadas.insert(n.idMovimento);
    });

    // The freight documents are read once and walked twice, because the 70 lines must all precede
    // the 71 lines.
    const auto fretes = m_fonte.documentosFrete();
    // Tells who pays the freight: an empty or "0" code means the sender, any other the recipient.
    // Records 70 and 71 must agree on this.
    const auto tomadorDestinatario = [](const DocumentoFrete& f) { return !f.tomador.isEmpty() && f.tomador != QLatin1String("0"); };
    for (const DocumentoFrete& f : fretes) {
        m_contexto = QStringLiteral("Registro 70 do conhecimento %1").arg(f.numero);
        log(QStringLiteral("Reg: 70 - NF:%1").arg(f.numero));
        const QString ie = f.ieDestinatario.trimmed().isEmpty() ? QStringLiteral("ISENTO") : SoNumerosIE(f.ieDestinatario);
        Currency outras, isenta, base = f.baseIcms, icms = f.valorIcms;
        if (m_p.impostoEmOutras) {
            outras = f.valorTotal;
            base = icms = Currency();
        } else if ((f.ufDestinatario == m_p.ufEmpresa && ie != QLatin1String("ISENTO")) || f.cfop == QLatin1String("1933")) {
            isenta = f.valorTotal;
            base = icms = Currency();
        }
        // Runs after the choice above, so a document with one of these CFOPs and no base ends
        // under "outras" even if it was exempt a moment ago.
        if (f.baseIcms.isZero() && (f.cfop == QLatin1String("2353") || f.cfop == QLatin1String("2352"))) {
            outras = f.valorTotal;
            isenta = Currency();
        }
        // These defaults stay when a document has no transported notes; otherwise the payer's data
        // come from its first note.
        QString cnpj = QStringLiteral("0"), inscricao = QStringLiteral("ISENTO"), uf;
        if (!f.notas.empty()) {
            const NotaTransportada& t = f.notas.front();
            const bool dest = tomadorDestinatario(f);
            cnpj = dest ? t.cnpjDestinatario : t.cnpjRemetente;
            inscricao = inscricaoOuIsento(dest ? t.ieDestinatario : t.ieRemetente);
            uf = dest ? t.ufDestinatario : t.ufRemetente;
        }
        Registro r(Leiaute70());
        r.texto("cnpj", cnpj).texto("inscricao", inscricao).data("data", f.data).texto("uf", uf)
            .texto("modelo", QStringLiteral("57")).texto("serie", QStringLiteral("100")).texto("numero", PreencheZerosNumero(QString::number(f.numero), 6))
            .texto("cfop", f.cfop).centavos("valorTotal", centavos(f.valorTotal)).centavos("baseIcms", centavos(base))
            .centavos("valorIcms", centavos(icms)).centavos("isenta", centavos(isenta)).centavos("outras", centavos(outras))
            .texto("cifFob", QStringLiteral("1"));
        grava(r, "70");
    }

    for (const DocumentoFrete& f : fretes) {
        log(QStringLiteral("Reg: 71 - NF:%1").arg(f.numero));
        // Swaps the two sides: the payer fills the "Tomador" fields and the opposite party the
        // "Outro" fields of each transported note.
        const bool dest = tomadorDestinatario(f);
        for (const NotaTransportada& t : f.notas) {
            m_contexto = QStringLiteral("Registro 71 do conhecimento %1, nota \"%2\"").arg(f.numero).arg(t.numeroNf);
            const QString digitos = SoNumeros(t.numeroNf);
            // The number is converted below and empty text would pass as zero, so the run stops
            // instead.
            if (digitos.isEmpty())
                throw ErroSintegra(QStringLiteral("a nota transportada não tem número.").toStdString());
            Registro r(Leiaute71());
            r.texto("cnpjTomador", dest ? t.cnpjDestinatario : t.cnpjRemetente)
                .texto("inscricaoTomador", inscricaoOuIsento(dest ? t.ieDestinatario : t.ieRemetente))
                .data("data", f.data).texto("ufTomador", dest ? t.ufDestinatario : t.ufRemetente)
                .numero("numero", f.numero).texto("ufOutro", dest ? t.ufRemetente : t.ufDestinatario)
                .texto("cnpjOutro", dest ? t.cnpjRemetente : t.cnpjDestinatario)
                .texto("inscricaoOutro", inscricaoOuIsento(dest ? t.ieRemetente : t.ieDestinatario))
                .data("dataNota", t.data)
                .texto("modeloNota", t.chaveNfe.trimmed().isEmpty() ? QStringLiteral("01") : QStringLiteral("55"))
                .numero("numeroNota", digitos.toLongLong()).centavos("valorNota", centavos(t.valor));
            grava(r, "71");
        }
    }
}

void Execucao::registro74()
{
    if (!m_p.inventario) return;
    log(QStringLiteral("Abrindo Mercadorias..."));
    passo(QStringLiteral("74"));
    // The inventory is dated at the last year end reached by the period: a file for February 2024
    // gives 31/12/2023, and one for December 2023 gives the same date.
    const int ano = m_p.dataInicial.year() - (m_p.dataInicial.month() == 12 ? 0 : 1);
    for (const Produto& p : m_inventario) {
        // Products without positive stock and price are left out; record 75 repeats this test so
        // that both lists name the same products.
        if (p.saldo <= Currency() || p.precoInventario <= Currency()) continue;
        m_contexto = QStringLiteral("Registro 74 do produto %1").arg(p.idMercadoria);
        log(QStringLiteral("Reg: 74 - Merc:") + p.descricao);
        const Currency valor = p.saldo * p.precoInventario;
        m_r.totalInventario += valor;
        Registro r(Leiaute74());
        r.data("data", QDate(ano, 12, 31)).texto("produto", codigoProduto(p.idMercadoria))
            .numero("quantidade", mascara(p.saldo, 2) * 10).centavos("valor", centavos(valor));
        grava(r, "74");
    }
}

void Execucao::registro75()
{
    log(QStringLiteral("Abrindo Mercadorias..."));
    passo(QStringLiteral("75"));
    // Guards against describing a product twice, since the three passes below overlap.
    std::set<int64_t> gravados;
    const auto escreve = [&](int64_t id, const QString& descricao, const QString& unidade, Currency aliquota) {
        m_contexto = QStringLiteral("Registro 75 do produto %1").arg(id);
        log(QStringLiteral("Reg: 75 - Merc:") + descricao);
        Registro r(Leiaute75());
        r.data("dataInicial", m_p.dataInicial).data("dataFinal", m_p.dataFinal).texto("produto", codigoProduto(id))
            .texto("ncm", m_fonte.ncm(id)).texto("descricao", descricao.trimmed()).texto("unidade", unidade)
            .numero("aliquotaIcms", aliquotaR4(aliquota));
        grava(r, "75");
        gravados.insert(id);
    };
    // First pass: products moved in the period, limited to those marked by earlier records. This
    // is why record 75 must run after 54, 60D and 61R.
    for (const Produto& p : m_fonte.produtosMovidos())
        if (m_marcas.count(p.idMercadoria) && !gravados.count(p.idMercadoria))
            escreve(p.idMercadoria, p.descricao, p.unidade, p.aliquota);
    // Second pass: the whole NFC-e list, without a mark. With the inventory requested, a third
    // pass adds its remaining products.
    for (const ProdutoNFCe& p : m_produtosNFCe)
        if (!gravados.count(p.idMercadoria)) escreve(p.idMercadoria, p.descricao, p.unidade, p.aliquota);
    if (m_p.inventario)
        for (const Produto& p : m_inventario)
            if (p.saldo > Currency() && p.precoInventario > Currency() && !gravados.count(p.idMercadoria))
                escreve(p.idMercadoria, p.descricao, p.unidade, p.aliquota);
}

void Execucao::registro88()
{
    // These lines are written only for companies in Minas Gerais.
    if (m_p.ufEmpresa != QLatin1String("MG")) return;
    m_contexto = QStringLiteral("Registro 88");
    const auto linha = [&](const char* tipo, const char* mensagem) {
        Registro r(Leiaute88());
        r.texto("tipo", QLatin1String(tipo)).texto("cnpj", m_emitente.cnpj).texto("mensagem", QLatin1String(mensagem));
        grava(r, "88");
    };
    // Exits may appear in record 50 or 61, so both must be absent. The lookup creates a zero entry
    // for "61" when there is none, which registro90 ignores.
    if (!m_saidaEm50 && m_r.linhas[QStringLiteral("61")] == 0) linha("88SMS", "SEM MOVIMENTO DE SAIDAS");
    if (!m_entradaEm50) linha("88SME", "SEM MOVIMENTO DE ENTRADAS");
}

void Execucao::registro90()
{
    m_contexto = QStringLiteral("Registro 90");
    std::vector<std::pair<QString, int64_t>> pares;
    // Records 10, 11 and 90 have no pair of their own; they appear only in the overall total "99".
    for (const char* tipo : {"50", "53", "54", "60", "61", "70", "71", "74", "75", "88"}) {
        const auto it = m_r.linhas.find(QLatin1String(tipo));
        if (it != m_r.linhas.end() && it->second > 0) pares.emplace_back(QLatin1String(tipo), it->second);
    }
    // One pair a line, as long as the count of 90 lines fits its one position; otherwise the pairs
    // fill each line (nine a line).
    const int totalPares = int(pares.size()) + 1;
    // Seven record types plus "99" make 8 pairs and so 8 lines; ten types plus "99" make 11 pairs,
    // which at nine a line need 2 lines.
    const int porLinha = totalPares <= 9 ? 1 : ParesPorRegistro90;
    const int linhas90 = (totalPares + porLinha - 1) / porLinha;
    // The total includes the 90 lines themselves and is computed before the loop, because grava
    // raises the running count: 100 lines so far and 8 of record 90 give 108.
    pares.emplace_back(QStringLiteral("99"), m_r.totalLinhas + linhas90);
    for (int l = 0; l < linhas90; ++l) {
        Registro r(Leiaute90());
        r.texto("cnpj", m_emitente.cnpj).texto("inscricao", SoNumerosIE(m_emitente.inscricao));
        for (int k = 0; k < ParesPorRegistro90; ++k) {
            const size_t i = size_t(l * porLinha + k);
            // Slots beyond the pairs of this line are still filled, with blanks, so that every
            // pair field of the layout receives a value.
            const bool usa = k < porLinha && i < pares.size();
            const std::string tipo = "tipo" + std::to_string(k + 1), total = "total" + std::to_string(k + 1);
            r.texto(tipo, usa ? pares[i].first : QString());
            r.texto(total, usa ? QString::number(pares[i].second).rightJustified(8, QLatin1Char('0')) : QString());
        }
        r.numero("registros90", linhas90);
        grava(r, "90");
    }
}

Resultado Execucao::executa()
{
    // Adds the current record to layout and Sintegra errors; other exceptions pass through
    // unchanged to Gera.
    try {
        gravaTudo();
    } catch (const Fixo::ErroLeiaute& e) {
        throw ErroSintegra(QStringLiteral("%1: %2").arg(m_contexto, QString::fromStdString(e.what())).toStdString());
    } catch (const ErroSintegra& e) {
        throw ErroSintegra(QStringLiteral("%1: %2").arg(m_contexto, QString::fromStdString(e.what())).toStdString());
    }
    return m_r;
}

void Execucao::gravaTudo()
{
    // Loaded first because records 10, 11, 60, 88 and 90 take fields from it.
    m_emitente = m_fonte.emitente();
    registro10e11();
    log(QStringLiteral("Abrindo Notas Fiscais..."));
    log(QString());
    registros50a54();
    registro60();
    log(QString());
    registro61();
    log(QString());
    // Must precede both registro61R, which orders its lines by this list, and registro75.
    m_produtosNFCe = m_fonte.produtosNFCe();
    registro61R();
    log(QString());
    registro70e71();
    if (m_p.inventario) m_inventario = m_fonte.inventario();
    registro74();
    registro75();
    registro88();
    // Has to be last: it counts the lines written so far and adds its own.
    registro90();
}

} // namespace

QString SoNumerosIE(const QString& inscricao)
{
    if (comecaCom(inscricao, QLatin1Char('I'))) return QStringLiteral("ISENTO");
    return SoNumeros(inscricao);
}

QString PreencheZerosNumero(const QString& texto, int tamanho)
{
    // Makes the text exactly `tamanho` characters long: "42" with 6 becomes "000042", and
    // "1234567" keeps its last six, "234567".
    const QString t = texto.trimmed();
    return t.size() > tamanho ? t.right(tamanho) : t.rightJustified(tamanho, QLatin1Char('0'));
}

// Splits an amount by weight so that the parts add up exactly to it: 10.00 over three equal
// weights gives 3.33, 3.33 and 3.34.
std::vector<Currency> Reparte(Currency valor, const std::vector<Currency>& pesos)
{
    std::vector<Currency> r(pesos.size());
    // An empty list has no last element to receive the remainder below.
    if (pesos.empty()) return r;
    Currency todo, dados;
    for (Currency p : pesos) todo += p;
    for (size_t i = 0; i + 1 < pesos.size(); ++i) {
        r[i] = proporcao(valor, pesos[i], todo);
        dados += r[i];
    }
    // The last part is what is left, not a proportion, so no cent is lost. With weights summing to
    // zero the earlier parts are zero and it receives the full amount.
    r.back() = valor - dados;
    return r;
}

bool ItemIsento(const QString& cst, const QString& codSintegra)
{
    const QString c = cst.trimmed();
    // The last two digits hold the tax situation, so "040" and "40" both match; the length limit
    // keeps four-digit codes out of this test.
    const QString situacao = c.size() >= 2 ? c.right(2) : QString();
    if (c.size() <= 3 && (situacao == QLatin1String("30") || situacao == QLatin1String("40") || situacao == QLatin1String("41")))
        return true;
    const QString codigo = codSintegra.trimmed().toUpper();
    return codigo.startsWith(QLatin1Char('I')) || codigo.startsWith(QLatin1Char('N'));
}

QString NomeArquivo(const QDate& dataInicial)
{
    // A period starting in February 2023 gives MOV02-23.TXT.
    return QStringLiteral("MOV") + dataInicial.toString(QStringLiteral("MM-yy")) + QStringLiteral(".TXT");
}

// Sets `frete`, `st` and `rejeitar` on the note. A rejected note is skipped by records 53, 54 and
// 70, while record 50 does not look at that flag.
void Classifica(Nota& n, const Parametros& p)
{
    static const QStringList fretes{QStringLiteral("1353"), QStringLiteral("2353"), QStringLiteral("1352"), QStringLiteral("2352")};
    n.frete = fretes.contains(n.cfop);
    // ST needs a positive value and base, and a CFOP key equal to one of the two configured; the
    // zero test keeps a note without a key from matching a parameter left at zero.
    n.st = (n.valorSt + n.valorStForaNota) > Currency() && n.baseSt > Currency() && n.codCfop != 0
        && (n.codCfop == p.cfopStDentro || n.codCfop == p.cfopStFora);
    const QString estadoEndereco = n.estadoEndereco.trimmed();
    const QChar primeiro = n.cfop.isEmpty() ? QChar() : n.cfop.front();
    const bool localEndereco = estadoEndereco == p.ufEmpresa;
    // Rejects notes with missing identification or value and those whose CFOP contradicts the
    // address: 6102 within the company's state, or 5102 to another state. A cancelled note may
    // have no value, and a registration is demanded only of legal persons ("J").
    n.rejeitar = n.cfop.trimmed().isEmpty() || n.estado.trimmed().isEmpty()
        || (!n.cancelada && n.valorNota <= Currency())
        || (n.pessoa == QLatin1String("J") && (!n.inscricao || n.inscricao->trimmed().size() <= 2))
        || n.cnpjCpf.trimmed().size() <= 2
        || (localEndereco && (primeiro >= QLatin1Char('6') || primeiro == QLatin1Char('2')))
        || (!localEndereco && (primeiro < QLatin1Char('2') || primeiro == QLatin1Char('5')));
}

Resultado Gera(Fonte& fonte, const Parametros& parametros, const QString& pasta, const std::function<void(const QString&)>& log)
{
    const QString caminho = QDir(pasta).filePath(NomeArquivo(parametros.dataInicial));
    ArquivoAtomico arquivo(caminho);
    Execucao execucao(fonte, parametros, arquivo, log);
    Resultado r;
    // The output is confirmed only after the last record is written, so an error at any point
    // leads to the discard below.
    try {
        arquivo.abre();
        r = execucao.executa();
        arquivo.confirma();
    } catch (const std::exception& e) {
        arquivo.descarta();
        throw ErroSintegra(QStringLiteral("%1 Nenhum arquivo foi gravado.").arg(QString::fromStdString(e.what())).toStdString());
    }
    // Reached only after confirmation, so a returned path refers to a completed file.
    r.arquivo = caminho;
    return r;
}

} // namespace Sintegra
