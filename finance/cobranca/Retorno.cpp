#include "finance/cobranca/Retorno.h"

#include "finance/cobranca/Cp1252.h"
#include "finance/cobranca/RegistroFixo.h"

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
    Faixa despesa;
    Faixa outrasDespesas;
    Faixa iof;
    Faixa desconto1;
    Faixa desconto2;
    Faixa valorPago;
    Faixa valorPago2;
    Faixa juros;
    Faixa data;
    bool despesaPorDiferenca = false; // CNAB 240 U: paid minus credited, when credited > 0
};

Posicoes posicoes(LeiauteRetorno l)
{
    Posicoes p;
    switch (l) {
    case LeiauteRetorno::Unibanco:
    case LeiauteRetorno::Itau:
    case LeiauteRetorno::Brasil:
        p.nossoNumero = {71, 82}; p.numero = {117, 126}; p.valor = {153, 165}; p.vencimento = {147, 152};
        p.faixa1 = {75, 81}; p.chave2 = Chave::DuplicataAparada; p.faixa2 = {117, 126};
        p.ocorrencias = Ocorrencias::Comum; p.motivos = {380, 385};
        p.despesa = {176, 188}; p.outrasDespesas = {189, 201}; p.desconto1 = {228, 240}; p.desconto2 = {241, 253};
        p.valorPago = {254, 266}; p.juros = {267, 279}; p.data = {111, 116};
        break;
    case LeiauteRetorno::Itau2:
        p.nossoNumero = {63, 70}; p.numero = {117, 126}; p.valor = {153, 165}; p.vencimento = {111, 116};
        p.faixa1 = {63, 70};
        p.ocorrencias = Ocorrencias::Comum; p.motivos = {380, 385};
        p.despesa = {176, 188}; p.outrasDespesas = {189, 201}; p.desconto1 = {228, 240}; p.desconto2 = {241, 253};
        p.valorPago = {153, 165}; p.valorPago2 = {267, 279}; p.juros = {267, 279}; p.data = {111, 116};
        break;
    case LeiauteRetorno::Bradesco:
        p.nossoNumero = {71, 82}; p.nomeNaoLocalizado = false;
        p.faixa1 = {71, 81}; p.chave2 = Chave::NossoNumero; p.faixa2 = {75, 81};
        p.ocorrencias = Ocorrencias::Bradesco; p.motivos = {319, 328};
        p.despesa = {176, 188}; p.outrasDespesas = {189, 201}; p.iof = {215, 227};
        p.desconto1 = {228, 240}; p.desconto2 = {241, 253};
        p.valorPago = {254, 266}; p.juros = {267, 279}; p.data = {296, 301};
        break;
    case LeiauteRetorno::Unicred:
        p.nossoNumero = {46, 62}; p.numero = {280, 305}; p.valor = {153, 165}; p.vencimento = {147, 152};
        p.chave1 = Chave::NossoNumeroSemZeros; p.faixa1 = {46, 62};
        p.valorPago = {254, 266}; p.juros = {267, 279}; p.data = {111, 116};
        break;
    case LeiauteRetorno::Sicoob:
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
            p.nossoNumero = {41, 53}; p.valor = {78, 92}; p.vencimento = {70, 77};
            p.faixa1 = {41, 53}; p.chave2 = Chave::NossoNumero; p.faixa2 = {43, 52};
        } else if (l == LeiauteRetorno::Sicoob240) {
            p.nossoNumero = {38, 57}; p.numero = {59, 73}; p.valor = {82, 96}; p.vencimento = {74, 81};
            p.chave1 = Chave::Duplicata; p.faixa1 = {59, 73};
        } else {
            p.valor = {82, 96}; p.vencimento = {74, 81};
            p.chave2 = Chave::NossoNumeroCom14;
        }
        // Segment U.
        if (l != LeiauteRetorno::Sicoob240) {
            p.despesaPorDiferenca = true;
            p.outrasDespesas = {108, 122};
            p.iof = {63, 77};
        } else {
            p.iof = {63, 75};
        }
        p.desconto1 = {33, 47}; p.desconto2 = {48, 62}; p.valorPago = {78, 92}; p.juros = {18, 32}; p.data = {138, 145};
        break;
    }
    return p;
}

class Leitor {
public:
    Leitor(LeiauteRetorno leiaute, const OpcoesRetorno& opcoes) : m_leiaute(leiaute), m_p(posicoes(leiaute)), m_opcoes(opcoes) {}

    std::vector<TituloRetorno> le(const QByteArray& conteudo);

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

    LeiauteRetorno m_leiaute;
    Posicoes m_p;
    OpcoesRetorno m_opcoes;
    QStringView m_linha;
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
    bool ok1 = false, ok2 = false, ok3 = false;
    const int dia = t.mid(0, 2).toInt(&ok1), mes = t.mid(2, 2).toInt(&ok2);
    int ano = t.mid(4).toInt(&ok3);
    if (!ok1 || !ok2 || !ok3) return {};
    if (t.size() == 6) ano += ano < 70 ? 2000 : 1900;
    return QDate(ano, mes, dia);   // invalid (stored empty) when it is no date
}

void Leitor::chave(TituloRetorno& t, Chave c, Faixa f) const
{
    switch (c) {
    case Chave::Nenhuma: return;
    case Chave::NossoNumero: t.chaves.push_back({ChaveBusca::Tipo::NossoNumero, texto(f)}); return;
    case Chave::NossoNumeroSemZeros: t.chaves.push_back({ChaveBusca::Tipo::NossoNumero, RetiraZerosEsquerda(texto(f))}); return;
    case Chave::Duplicata: t.chaves.push_back({ChaveBusca::Tipo::Duplicata, texto(f)}); return;
    case Chave::DuplicataAparada: t.chaves.push_back({ChaveBusca::Tipo::Duplicata, texto(f).trimmed()}); return;
    case Chave::NossoNumeroCom14: t.chaves.push_back({ChaveBusca::Tipo::NossoNumero, QStringLiteral("14") + t.nossoNumero}); return;
    }
}

void Leitor::leTitulo(TituloRetorno& t) const
{
    t.linha = m_numeroLinha;
    t.codBanco = int(m_leiaute);
    if (m_leiaute == LeiauteRetorno::Caixa) {
        const Faixa f{m_opcoes.posicaoNossoNumeroCaixa, m_opcoes.posicaoNossoNumeroCaixa + m_opcoes.tamanhoNossoNumeroCaixa - 1};
        t.nossoNumero = texto(f);
        t.chaves.push_back({ChaveBusca::Tipo::NossoNumero, t.nossoNumero});
    } else {
        t.nossoNumero = texto(m_p.nossoNumero);
        chave(t, m_p.chave1, m_p.faixa1);
    }
    chave(t, m_p.chave2, m_p.faixa2);
    if (!m_p.numero.vazia()) t.numero = texto(m_p.numero).trimmed();
    if (m_p.nomeNaoLocalizado) t.nome = NaoLocalizado;
    if (!m_p.valor.vazia()) t.valor = dinheiro(m_p.valor, "VALOR");
    t.dtVencimento = data(m_p.vencimento);
}

void Leitor::leValores(TituloRetorno& t) const
{
    if (m_p.ocorrencias == Ocorrencias::Comum)
        t.observacao = DescricaoOcorrencia(texto({109, 110}), texto(m_p.motivos));
    else if (m_p.ocorrencias == Ocorrencias::Bradesco)
        t.observacao = DescricaoOcorrenciaBradesco(texto({109, 110}), texto(m_p.motivos));
    t.valorPago = dinheiro(m_p.valorPago, "VALORPAGO") + dinheiro(m_p.valorPago2, "VALORPAGO");
    t.juros = dinheiro(m_p.juros, "JUROS");
    t.desconto = dinheiro(m_p.desconto1, "DESCONTO") + dinheiro(m_p.desconto2, "DESCONTO");
    t.outrasDespesas = dinheiro(m_p.outrasDespesas, "OUTRASDESPESAS");
    t.iof = dinheiro(m_p.iof, "IOF");
    if (m_p.despesaPorDiferenca) {
        const Currency creditado = dinheiro({93, 107}, "VALORLIQUIDO");
        t.despesa = creditado > Currency() ? t.valorPago - creditado : Currency();
    } else {
        t.despesa = dinheiro(m_p.despesa, "DESPESA");
    }
    t.data = data(m_p.data);
}

std::vector<TituloRetorno> Leitor::le(const QByteArray& conteudo)
{
    const QString decodificado = deCp1252(conteudo);
    const int largura = cnab240() ? 240 : 400;
    std::vector<QStringView> linhas;
    linhas.reserve(size_t(conteudo.size() / (largura + 2) + 1));
    for (QStringView resto(decodificado); !resto.isEmpty();) {
        qsizetype fim = resto.indexOf(QLatin1Char('\n'));
        QStringView l = fim < 0 ? resto : resto.left(fim);
        resto = fim < 0 ? QStringView() : resto.mid(fim + 1);
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
        linhas.push_back(l);
    }
    // Blank lines and a DOS end-of-file mark (Ctrl+Z) after the trailer are not records.
    auto vazia = [](QStringView l) {
        return std::all_of(l.begin(), l.end(), [](QChar c) { return c.isSpace() || c == QChar(0x1A); });
    };
    while (!linhas.empty() && vazia(linhas.back())) linhas.pop_back();
    if (linhas.empty()) throw ErroRetorno("O arquivo de retorno está vazio.");

    const int posTipo = cnab240() ? 8 : 1;
    if (linhas.front().size() < posTipo || linhas.front()[posTipo - 1] != QLatin1Char('0'))
        throw ErroRetorno("Linha 1: o arquivo não começa pelo registro header; não é um arquivo de retorno deste leiaute.");
    if (linhas.back().size() < posTipo || linhas.back()[posTipo - 1] != QLatin1Char('9'))
        throw ErroRetorno(QStringLiteral("Arquivo de retorno incompleto: a última linha (%1) não é o registro trailer.")
                              .arg(linhas.size()).toStdString());

    std::vector<TituloRetorno> titulos;
    titulos.reserve(linhas.size());
    const QString contaCorrente = linhas.front().mid(58, 71).toString();
    bool esperaU = false;
    for (size_t i = 0; i < linhas.size(); ++i) {
        m_linha = linhas[i];
        m_numeroLinha = int(i + 1);
        if (m_linha.size() != largura)
            erro(QStringLiteral("o registro tem %1 posições; o leiaute tem %2.").arg(m_linha.size()).arg(largura));
        if (!cnab240()) {
            if (m_linha[0] != QLatin1Char('1')) continue;
            TituloRetorno t;
            leTitulo(t);
            leValores(t);
            titulos.push_back(std::move(t));
            continue;
        }
        const QChar segmento = m_linha[7] == QLatin1Char('3') ? m_linha[13] : QChar();
        if (esperaU && segmento != QLatin1Char('U')) erro(QStringLiteral("o segmento T da linha anterior não tem o seu segmento U."));
        if (segmento == QLatin1Char('T')) {
            TituloRetorno t;
            leTitulo(t);
            if (m_leiaute != LeiauteRetorno::Sicoob240) t.contaCorrente = contaCorrente;
            titulos.push_back(std::move(t));
            esperaU = m_leiaute != LeiauteRetorno::Sicoob240;
        } else if (segmento == QLatin1Char('U')) {
            if (titulos.empty()) erro(QStringLiteral("segmento U sem um segmento T antes dele."));
            leValores(titulos.back());
            esperaU = false;
        }
    }
    return titulos;
}

} // namespace

std::vector<TituloRetorno> LeRetorno(LeiauteRetorno leiaute, const QByteArray& conteudo, const OpcoesRetorno& opcoes)
{
    if (leiaute == LeiauteRetorno::Caixa && (opcoes.posicaoNossoNumeroCaixa < 1 || opcoes.tamanhoNossoNumeroCaixa < 1
                                             || opcoes.posicaoNossoNumeroCaixa + opcoes.tamanhoNossoNumeroCaixa - 1 > 240))
        throw ErroRetorno("Posição ou tamanho do nosso número da Caixa inválidos nas configurações.");
    return Leitor(leiaute, opcoes).le(conteudo);
}

std::vector<TituloRetorno> LeRetorno(LeiauteRetorno leiaute, QIODevice& arquivo, const OpcoesRetorno& opcoes)
{
    if (!arquivo.isOpen() && !arquivo.open(QIODevice::ReadOnly))
        throw ErroRetorno(QStringLiteral("Não foi possível abrir o arquivo de retorno: %1").arg(arquivo.errorString()).toStdString());
    return LeRetorno(leiaute, arquivo.readAll(), opcoes);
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
