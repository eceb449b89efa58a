#include "finance/cobranca/Retorno.h"

#include "finance/cobranca/Cp1252.h"
#include "finance/cobranca/RegistroFixo.h"

#include <QHash>

#include <functional>

#include <algorithm>

namespace Cobranca {

namespace {

struct Faixa {
    int de = 0;
    int ate = 0;
    bool vazia() const { return de == 0; }
};

enum class Ocorrencias { Nenhuma, Comum, Bradesco };
enum class Chave { Nenhuma, NossoNumero, NossoNumeroSemZeros, Duplicata, DuplicataAparada, NossoNumeroCom14 };

// Where each value is, for one CNAB 400 layout (or one T/U pair of a CNAB 240 layout).
struct Posicoes {
    QLatin1String banco;          // the bank's code in the header (77-79, or 1-3 in CNAB 240)
    QLatin1String outroBanco;     // another code the bank's returns are known to carry
    QChar detalhe = QLatin1Char('1'); // CNAB 400: record type of a title
    QLatin1String outrosTipos;    // CNAB 400: record types the layout knows that carry no title
    Faixa nossoNumero;
    Faixa numero;                     // trimmed
    bool nomeNaoLocalizado = true;
    Faixa valor;
    Faixa vencimento;
    Chave chave1 = Chave::NossoNumero;
    Faixa faixa1;
    Chave chave2 = Chave::Nenhuma;
    Faixa faixa2;
    Ocorrencias ocorrencias = Ocorrencias::Nenhuma;
    Faixa motivos;
    Faixa despesa;                    // CNAB 240: in segment T
    Faixa outrasDespesas;
    Faixa iof;
    Faixa desconto1;
    Faixa desconto2;
    Faixa valorPago;
    Faixa valorPago2;
    Faixa juros;
    Faixa data;
    Faixa dataCredito;
    bool despesaPorDiferenca = false; // Caixa U: paid minus credited, when credited > 0
};

Posicoes posicoes(LeiauteRetorno l)
{
    Posicoes p;
    switch (l) {
    case LeiauteRetorno::Unibanco:
        p.banco = QLatin1String("409");
        p.nossoNumero = {71, 82}; p.numero = {117, 126}; p.valor = {153, 165}; p.vencimento = {147, 152};
        p.faixa1 = {75, 81}; p.chave2 = Chave::DuplicataAparada; p.faixa2 = {117, 126};
        p.ocorrencias = Ocorrencias::Comum; p.motivos = {380, 385};
        p.despesa = {176, 188}; p.outrasDespesas = {189, 201}; p.desconto1 = {228, 240}; p.desconto2 = {241, 253};
        p.valorPago = {254, 266}; p.juros = {267, 279}; p.data = {111, 116};
        break;
    case LeiauteRetorno::Itau:
    case LeiauteRetorno::Itau2:
        // Itaú writes the our-number at 63-70 and leaves 71-82 and 189-214 blank; 215-227 is the IOF
        // and 296-301 the credit date.
        p.banco = QLatin1String("341");
        p.nossoNumero = {63, 70}; p.numero = {117, 126}; p.valor = {153, 165}; p.vencimento = {147, 152};
        p.faixa1 = {63, 70};
        p.ocorrencias = Ocorrencias::Comum; p.motivos = {380, 385};
        p.despesa = {176, 188}; p.iof = {215, 227}; p.desconto1 = {228, 240}; p.desconto2 = {241, 253};
        p.juros = {267, 279}; p.data = {111, 116}; p.dataCredito = {296, 301};
        if (l == LeiauteRetorno::Itau) {
            p.chave2 = Chave::DuplicataAparada; p.faixa2 = {117, 126};
            p.valorPago = {254, 266};
        } else {
            // What the payer paid: the title value plus the interest; the fee stays apart.
            p.valorPago = {153, 165}; p.valorPago2 = {267, 279};
        }
        break;
    case LeiauteRetorno::Brasil:
        // CBR643, the return of the CBR641 remittance: titles in records "7".
        p.banco = QLatin1String("001"); p.detalhe = QLatin1Char('7');
        p.nossoNumero = {64, 80}; p.numero = {117, 126}; p.valor = {153, 165}; p.vencimento = {147, 152};
        p.faixa1 = {64, 80}; p.chave2 = Chave::DuplicataAparada; p.faixa2 = {117, 126};
        p.ocorrencias = Ocorrencias::Comum;
        p.dataCredito = {176, 181}; p.despesa = {182, 188}; p.outrasDespesas = {189, 201};
        p.desconto1 = {228, 240}; p.desconto2 = {241, 253};
        p.valorPago = {254, 266}; p.juros = {267, 279}; p.data = {111, 116};
        break;
    case LeiauteRetorno::Bradesco:
        p.banco = QLatin1String("237"); p.outrosTipos = QLatin1String("3");   // type 3: credit sharing, no title
        p.nossoNumero = {71, 82}; p.nomeNaoLocalizado = false;
        p.faixa1 = {71, 81}; p.chave2 = Chave::NossoNumero; p.faixa2 = {75, 81};
        p.ocorrencias = Ocorrencias::Bradesco; p.motivos = {319, 328};
        p.despesa = {176, 188}; p.outrasDespesas = {189, 201}; p.iof = {215, 227};
        p.desconto1 = {228, 240}; p.desconto2 = {241, 253};
        p.valorPago = {254, 266}; p.juros = {267, 279}; p.data = {296, 301}; p.dataCredito = {296, 301};
        break;
    case LeiauteRetorno::Unicred:
        // Unicred's returns come with its own code or with Banco do Brasil's, through which it
        // used to clear.
        p.banco = QLatin1String("136"); p.outroBanco = QLatin1String("001");
        p.nossoNumero = {46, 62}; p.numero = {280, 305}; p.valor = {153, 165}; p.vencimento = {147, 152};
        p.chave1 = Chave::NossoNumeroSemZeros; p.faixa1 = {46, 62};
        p.valorPago = {254, 266}; p.juros = {267, 279}; p.data = {111, 116};
        break;
    case LeiauteRetorno::Sicoob:
        p.banco = QLatin1String("756");
        p.nossoNumero = {63, 73}; p.numero = {117, 126}; p.valor = {153, 165}; p.vencimento = {147, 152};
        p.chave1 = Chave::NossoNumeroSemZeros; p.faixa1 = {63, 73};
        p.valorPago = {254, 266}; p.juros = {267, 279}; p.data = {111, 116};
        break;
    case LeiauteRetorno::Caixa:
    case LeiauteRetorno::Santander:
    case LeiauteRetorno::Sicoob240:
        // Segment T.
        p.nomeNaoLocalizado = l == LeiauteRetorno::Sicoob240;
        if (l == LeiauteRetorno::Santander) {
            p.banco = QLatin1String("033");
            p.nossoNumero = {41, 53}; p.valor = {78, 92}; p.vencimento = {70, 77};
            p.faixa1 = {41, 53}; p.chave2 = Chave::NossoNumero; p.faixa2 = {43, 52};
            p.despesa = {194, 208};
        } else if (l == LeiauteRetorno::Sicoob240) {
            p.banco = QLatin1String("756");
            p.nossoNumero = {38, 47}; p.numero = {59, 73}; p.valor = {82, 96}; p.vencimento = {74, 81};
            p.chave1 = Chave::Duplicata; p.faixa1 = {59, 73};
            p.chave2 = Chave::NossoNumeroSemZeros; p.faixa2 = {38, 47};
            p.despesa = {199, 213};
        } else {
            p.banco = QLatin1String("104");
            p.valor = {82, 96}; p.vencimento = {74, 81};
            p.chave2 = Chave::NossoNumeroCom14;
            p.despesaPorDiferenca = true;
        }
        // Segment U.
        if (l != LeiauteRetorno::Sicoob240) p.outrasDespesas = {108, 122};
        p.iof = {63, 77};
        p.desconto1 = {33, 47}; p.desconto2 = {48, 62}; p.valorPago = {78, 92}; p.juros = {18, 32};
        p.data = {138, 145}; p.dataCredito = {146, 153};
        break;
    }
    return p;
}

// Names of the banks a header may carry, for the message of a file of another bank.
QString nomeBanco(const QString& codigo)
{
    static const QHash<QString, QString> nomes{
        {"001", "Banco do Brasil"}, {"004", "Banco do Nordeste"}, {"021", "Banestes"}, {"033", "Santander"},
        {"041", "Banrisul"},        {"070", "BRB"},               {"077", "Inter"},    {"085", "Ailos"},
        {"104", "Caixa"},           {"136", "Unicred"},           {"208", "BTG Pactual"}, {"237", "Bradesco"},
        {"260", "Nubank"},          {"341", "Itaú"},              {"389", "Mercantil do Brasil"}, {"399", "HSBC"},
        {"409", "Unibanco"},        {"422", "Safra"},             {"748", "Sicredi"},  {"756", "Sicoob"},
    };
    const QString nome = nomes.value(codigo);
    return nome.isEmpty() ? QStringLiteral("\"%1\"").arg(codigo) : QStringLiteral("%1 (%2)").arg(codigo, nome);
}

class Leitor {
public:
    Leitor(LeiauteRetorno leiaute, const OpcoesRetorno& opcoes) : m_leiaute(leiaute), m_p(posicoes(leiaute)), m_opcoes(opcoes) {}

    // Reads the lines `proxima` gives one at a time (without keeping the file), checking each;
    // `bytes` is the file's size when known, to size the list of titles once.
    std::vector<TituloRetorno> le(const std::function<bool(QByteArrayView&)>& proxima, qint64 bytes);

private:
    bool cnab240() const
    {
        return m_leiaute == LeiauteRetorno::Caixa || m_leiaute == LeiauteRetorno::Santander
               || m_leiaute == LeiauteRetorno::Sicoob240;
    }
    [[noreturn]] void erro(const QString& texto) const
    {
        throw ErroRetorno(QStringLiteral("Linha %1: %2").arg(m_numeroLinha).arg(texto).toStdString());
    }
    void poeLinha(QStringView linha, int numero, int largura);
    QString texto(Faixa f) const { return m_linha.mid(f.de - 1, f.ate - f.de + 1).toString(); }
    int64_t inteiro(Faixa f, const char* campo) const;
    Currency dinheiro(Faixa f, const char* campo) const
    {
        return f.vazia() ? Currency() : Currency::deCentavos(inteiro(f, campo));
    }
    QDate data(Faixa f) const;
    void chave(TituloRetorno& t, Chave c, Faixa f) const;
    void leTitulo(TituloRetorno& t) const;      // the title record (CNAB 400) or segment T
    void leValores(TituloRetorno& t) const;     // the amounts (CNAB 400 line or segment U)
    void leHeader(int largura);
    void leRegistro(std::vector<TituloRetorno>& titulos, bool& esperaU);

    LeiauteRetorno m_leiaute;
    Posicoes m_p;
    OpcoesRetorno m_opcoes;
    QStringView m_linha;
    QString m_decodificada;                     // the line being read, decoded
    QString m_completada;                       // a cut CNAB 240 line with its blanks put back
    QString m_contaCorrente;                    // from the header
    // The description of each occurrence and motives met (a return repeats a handful of them),
    // by their digits; lines whose fields hold other characters are described each time.
    mutable QHash<quint64, QString> m_descricoes;
    int m_numeroLinha = 0;
};

int64_t Leitor::inteiro(Faixa f, const char* campo) const
{
    const QStringView t = m_linha.mid(f.de - 1, f.ate - f.de + 1);
    int64_t n = 0;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            erro(QStringLiteral("o campo %1 (posições %2 a %3) deveria ter só dígitos e tem \"%4\".")
                     .arg(QString::fromLatin1(campo)).arg(f.de).arg(f.ate).arg(t.toString()));
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

QDate Leitor::data(Faixa f) const
{
    if (f.vazia()) return {};
    const QStringView t = m_linha.mid(f.de - 1, f.ate - f.de + 1);
    int dia = 0, mes = 0, ano = 0;
    if (t.size() >= 6 && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); })) {
        // Digits only (nearly every date of a file): read by hand.
        const auto numero = [&](qsizetype de, qsizetype ate) {
            int v = 0;
            for (qsizetype i = de; i < ate; ++i) v = v * 10 + (t[i].unicode() - u'0');
            return v;
        };
        dia = numero(0, 2), mes = numero(2, 4), ano = numero(4, t.size());
    } else {
        bool ok1 = false, ok2 = false, ok3 = false;
        dia = t.mid(0, 2).toInt(&ok1), mes = t.mid(2, 2).toInt(&ok2);
        ano = t.mid(4).toInt(&ok3);
        if (!ok1 || !ok2 || !ok3) return {};
    }
    if (t.size() == 6) ano += ano < 70 ? 2000 : 1900;
    return QDate(ano, mes, dia);   // invalid (stored empty) when it is no date
}

void Leitor::chave(TituloRetorno& t, Chave c, Faixa f) const
{
    // A blank field is no key: looking it up would find an instalment without a document number.
    auto poe = [&](ChaveBusca::Tipo tipo, const QString& valor) {
        if (!valor.trimmed().isEmpty()) t.chaves.push_back({tipo, valor});
    };
    switch (c) {
    case Chave::Nenhuma: return;
    case Chave::NossoNumero: poe(ChaveBusca::Tipo::NossoNumero, texto(f)); return;
    case Chave::NossoNumeroSemZeros: poe(ChaveBusca::Tipo::NossoNumero, RetiraZerosEsquerda(texto(f).trimmed())); return;
    case Chave::Duplicata: poe(ChaveBusca::Tipo::Duplicata, texto(f)); return;
    case Chave::DuplicataAparada: poe(ChaveBusca::Tipo::Duplicata, texto(f).trimmed()); return;
    case Chave::NossoNumeroCom14:
        if (!t.nossoNumero.trimmed().isEmpty()) poe(ChaveBusca::Tipo::NossoNumero, QStringLiteral("14") + t.nossoNumero);
        return;
    }
}

void Leitor::leTitulo(TituloRetorno& t) const
{
    t.chaves.reserve(2);
    t.linha = m_numeroLinha;
    t.codBanco = int(m_leiaute);
    if (m_leiaute == LeiauteRetorno::Caixa) {
        const Faixa f{m_opcoes.posicaoNossoNumeroCaixa, m_opcoes.posicaoNossoNumeroCaixa + m_opcoes.tamanhoNossoNumeroCaixa - 1};
        t.nossoNumero = texto(f);
        chave(t, Chave::NossoNumero, f);
    } else {
        t.nossoNumero = texto(m_p.nossoNumero);
        chave(t, m_p.chave1, m_p.faixa1);
    }
    chave(t, m_p.chave2, m_p.faixa2);
    if (!m_p.numero.vazia()) t.numero = texto(m_p.numero).trimmed();
    if (m_p.nomeNaoLocalizado) t.nome = NaoLocalizado;
    if (!m_p.valor.vazia()) t.valor = dinheiro(m_p.valor, "VALOR");
    t.dtVencimento = data(m_p.vencimento);
    if (cnab240()) t.despesa = dinheiro(m_p.despesa, "DESPESA");
}

void Leitor::leValores(TituloRetorno& t) const
{
    if (m_p.ocorrencias != Ocorrencias::Nenhuma) {
        const auto descreve = [&] {
            if (m_p.ocorrencias == Ocorrencias::Comum)
                return DescricaoOcorrencia(texto({109, 110}), m_p.motivos.vazia() ? QString() : texto(m_p.motivos));
            return DescricaoOcorrenciaBradesco(texto({109, 110}), texto(m_p.motivos));
        };
        // Occurrence and motives as a number in base 11 (a digit or a blank per position).
        quint64 chave = 1;
        bool soDigitos = true;
        const auto acrescenta = [&](Faixa f) {
            for (QChar c : m_linha.mid(f.de - 1, f.ate - f.de + 1)) {
                if (c == QLatin1Char(' ')) chave = chave * 11 + 10;
                else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) chave = chave * 11 + quint64(c.unicode() - u'0');
                else soDigitos = false;
            }
        };
        acrescenta({109, 110});
        if (!m_p.motivos.vazia()) acrescenta(m_p.motivos);
        if (!soDigitos) {
            t.observacao = descreve();
        } else {
            auto it = m_descricoes.constFind(chave);
            if (it == m_descricoes.constEnd()) it = m_descricoes.insert(chave, descreve());
            t.observacao = it.value();
        }
    }
    t.valorPago = dinheiro(m_p.valorPago, "VALORPAGO") + dinheiro(m_p.valorPago2, "VALORPAGO");
    t.juros = dinheiro(m_p.juros, "JUROS");
    t.desconto = dinheiro(m_p.desconto1, "DESCONTO") + dinheiro(m_p.desconto2, "DESCONTO");
    t.outrasDespesas = dinheiro(m_p.outrasDespesas, "OUTRASDESPESAS");
    t.iof = dinheiro(m_p.iof, "IOF");
    if (m_p.despesaPorDiferenca) {
        const Currency creditado = dinheiro({93, 107}, "VALORLIQUIDO");
        t.despesa = creditado > Currency() ? t.valorPago - creditado : Currency();
    } else if (!cnab240()) {
        t.despesa = dinheiro(m_p.despesa, "DESPESA");
    }
    t.data = data(m_p.data);
    t.dataCredito = data(m_p.dataCredito);
}

// CNAB 240 files often arrive with each line cut after its last non-blank character: the blanks
// are put back. A CNAB 400 line, or a line longer than the layout, must have the exact width.
void Leitor::poeLinha(QStringView linha, int numero, int largura)
{
    m_numeroLinha = numero;
    m_linha = linha;
    if (linha.size() == largura) return;
    if (linha.size() > largura || !cnab240())
        erro(QStringLiteral("o registro tem %1 posições; o leiaute tem %2.").arg(linha.size()).arg(largura));
    m_completada = linha.toString().leftJustified(largura, QLatin1Char(' '));
    m_linha = m_completada;
}

void Leitor::leHeader(int largura)
{
    const int posTipo = cnab240() ? 8 : 1;
    if (m_decodificada.size() < posTipo || m_decodificada[posTipo - 1] != QLatin1Char('0'))
        throw ErroRetorno("Linha 1: o arquivo não começa pelo registro header; não é um arquivo de retorno deste leiaute.");
    poeLinha(m_decodificada, 1, largura);
    const QString banco = texto(cnab240() ? Faixa{1, 3} : Faixa{77, 79});
    if (banco != m_p.banco && (m_p.outroBanco.isEmpty() || banco != m_p.outroBanco))
        erro(QStringLiteral("este arquivo é do banco %1, não do banco %2 escolhido para a leitura.").arg(nomeBanco(banco), nomeBanco(QString(m_p.banco))));
    // The remittance sits in the same folder and passes the window's file filter. A header that
    // says nothing there (a short line completed with blanks) is not refused.
    if (texto(cnab240() ? Faixa{143, 143} : Faixa{2, 2}) == QLatin1String("1"))
        erro(QStringLiteral("o header não é de um arquivo de retorno (é uma remessa?); escolha o arquivo que o banco devolveu."));
    m_contaCorrente = texto({59, 129});
}

void Leitor::leRegistro(std::vector<TituloRetorno>& titulos, bool& esperaU)
{
    const QChar tipo = m_linha[(cnab240() ? 8 : 1) - 1];
    if (tipo == QLatin1Char('0'))
        erro(QStringLiteral("um segundo registro header no meio do arquivo; leia um arquivo de retorno de cada vez."));
    if (!cnab240()) {
        if (tipo == m_p.detalhe) {
            // Filled where it stays (a refused line throws, and nothing read is returned).
            TituloRetorno& t = titulos.emplace_back();
            leTitulo(t);
            leValores(t);
        } else if (tipo != QLatin1Char('9') && !m_p.outrosTipos.contains(tipo)) {
            erro(QStringLiteral("registro de tipo \"%1\", que o leiaute deste banco não tem.").arg(tipo));
        }
        return;
    }
    const QChar segmento = tipo == QLatin1Char('3') ? m_linha[13] : QChar();
    if (esperaU && segmento != QLatin1Char('U')) {
        --m_numeroLinha;
        erro(QStringLiteral("o segmento T não tem o seu segmento U na linha seguinte."));
    }
    if (segmento == QLatin1Char('T')) {
        TituloRetorno& t = titulos.emplace_back();
        leTitulo(t);
        if (m_leiaute != LeiauteRetorno::Sicoob240) t.contaCorrente = m_contaCorrente;
        esperaU = true;
    } else if (segmento == QLatin1Char('U')) {
        if (titulos.empty() || titulos.back().linha != m_numeroLinha - 1) erro(QStringLiteral("segmento U sem o seu segmento T antes dele."));
        leValores(titulos.back());
        esperaU = false;
    } else if (tipo == QLatin1Char('3')) {
        erro(QStringLiteral("segmento \"%1\", que o leiaute deste banco não tem.").arg(m_linha[13]));
    } else if (tipo != QLatin1Char('1') && tipo != QLatin1Char('5') && tipo != QLatin1Char('9')) {
        erro(QStringLiteral("registro de tipo \"%1\", que o leiaute deste banco não tem.").arg(tipo));
    }
}

std::vector<TituloRetorno> Leitor::le(const std::function<bool(QByteArrayView&)>& proxima, qint64 bytes)
{
    const int largura = cnab240() ? 240 : 400;
    const int posTipo = cnab240() ? 8 : 1;
    // Blank lines and a DOS end-of-file mark (Ctrl+Z) after the trailer are not records; a blank
    // line followed by a record is refused there.
    auto vazia = [](QByteArrayView l) {
        return std::all_of(l.begin(), l.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == 0x1A; });
    };
    std::vector<TituloRetorno> titulos;
    if (bytes > 0) titulos.reserve(size_t(bytes / (cnab240() ? 2 * largura : largura)) + 1);
    QByteArrayView bruta;
    int numero = 0, primeiraBranca = 0, trailer = 0, ultima = 0;
    bool esperaU = false;
    while (proxima(bruta)) {
        ++numero;
        if (bruta.endsWith('\r')) bruta.chop(1);
        if (vazia(bruta)) {
            if (primeiraBranca == 0) primeiraBranca = numero;
            continue;
        }
        if (trailer != 0) {
            m_numeroLinha = trailer;
            erro(QStringLiteral("registro trailer antes do fim do arquivo."));
        }
        if (primeiraBranca == 1)
            throw ErroRetorno("Linha 1: o arquivo não começa pelo registro header; não é um arquivo de retorno deste leiaute.");
        if (primeiraBranca != 0) {
            m_numeroLinha = primeiraBranca;
            erro(QStringLiteral("linha em branco no meio do arquivo."));
        }
        ultima = numero;
        deCp1252(bruta, m_decodificada);
        if (numero == 1) {
            leHeader(largura);
            continue;
        }
        poeLinha(m_decodificada, numero, largura);
        leRegistro(titulos, esperaU);
        if (m_linha[posTipo - 1] == QLatin1Char('9')) trailer = numero;
    }
    if (ultima == 0) throw ErroRetorno("O arquivo de retorno está vazio.");
    if (trailer == 0)
        throw ErroRetorno(QStringLiteral("Arquivo de retorno incompleto: a última linha (%1) não é o registro trailer.").arg(ultima).toStdString());
    return titulos;
}

} // namespace

namespace {

void confereOpcoes(LeiauteRetorno leiaute, const OpcoesRetorno& opcoes)
{
    if (leiaute == LeiauteRetorno::Caixa && (opcoes.posicaoNossoNumeroCaixa < 1 || opcoes.tamanhoNossoNumeroCaixa < 1
                                             || opcoes.posicaoNossoNumeroCaixa + opcoes.tamanhoNossoNumeroCaixa - 1 > 240))
        throw ErroRetorno("Posição ou tamanho do nosso número da Caixa inválidos nas configurações.");
}

} // namespace

std::vector<TituloRetorno> LeRetorno(LeiauteRetorno leiaute, const QByteArray& conteudo, const OpcoesRetorno& opcoes)
{
    confereOpcoes(leiaute, opcoes);
    qsizetype inicio = 0;
    return Leitor(leiaute, opcoes).le([&](QByteArrayView& linha) {
        if (inicio >= conteudo.size()) return false;
        qsizetype fim = conteudo.indexOf('\n', inicio);
        if (fim < 0) fim = conteudo.size();
        linha = QByteArrayView(conteudo.constData() + inicio, fim - inicio);
        inicio = fim + 1;
        return true;
    }, conteudo.size());
}

std::vector<TituloRetorno> LeRetorno(LeiauteRetorno leiaute, QIODevice& arquivo, const OpcoesRetorno& opcoes)
{
    confereOpcoes(leiaute, opcoes);
    if (!arquivo.isOpen() && !arquivo.open(QIODevice::ReadOnly))
        throw ErroRetorno(QStringLiteral("Não foi possível abrir o arquivo de retorno: %1").arg(arquivo.errorString()).toStdString());
    // One line at a time through a buffer that stays; a line longer than any layout is read in
    // pieces and refused by its width.
    QByteArray buffer(4096, Qt::Uninitialized);
    return Leitor(leiaute, opcoes).le([&](QByteArrayView& linha) {
        const qint64 lidos = arquivo.readLine(buffer.data(), buffer.size());
        if (lidos <= 0) {
            if (!arquivo.atEnd())
                throw ErroRetorno(QStringLiteral("Não foi possível ler o arquivo de retorno: %1").arg(arquivo.errorString()).toStdString());
            return false;
        }
        linha = QByteArrayView(buffer.constData(), lidos);
        if (linha.endsWith('\n')) linha.chop(1);
        return true;
    }, arquivo.isSequential() ? 0 : arquivo.size());
}

void LocalizaContas(std::vector<TituloRetorno>& titulos, const Localizador& busca)
{
    for (TituloRetorno& t : titulos) {
        for (const ChaveBusca& c : t.chaves) {
            const std::optional<ContaLocalizada> conta = busca(c);
            if (!conta) continue;
            t.idConta = conta->idConta;
            t.numero = conta->duplicata;
            t.nome = conta->cliFor;
            t.valor = conta->valor;
            t.dtVencimento = conta->dtVencimento;
            break;
        }
    }
}

} // namespace Cobranca
