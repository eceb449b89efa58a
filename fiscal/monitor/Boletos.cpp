/*
 * Turns the text of a slip document into printable bank slips in three stages: the numbered title
 * sections are read and checked, each title is combined with the beneficiary's account to work out
 * its codes, and a page is drawn from both. Mistakes in the document surface as ErroDocumento
 * while reading. The account settings are taken as they come and tested when codes are calculated,
 * so a badly configured account shows up at the first title. No state is kept between calls, and a
 * title that fails at any stage stops the whole lot.
 */
#include "fiscal/monitor/Boletos.h"

#include "finance/cobranca/CalculoBoleto.h"
#include "fiscal/monitor/DocumentoIni.h"
#include "platform/core/Texto.h"
#include "platform/report/Definicao.h"
#include "platform/report/Diagramacao.h"
#include "platform/windows/IniTexto.h"

#include <stdexcept>

namespace monitor {

namespace {

// An empty optional date comes back as a null QDate, which callers test with isValid(). An empty
// required one falls through to the parser, fails there and is reported like a malformed date. Day
// and month need two digits: "05/03/2025" is read, "5/3/2025" is refused.
QDate data(const IniTexto& ini, const QString& s, const QString& chave, bool obrigatoria)
{
    const QString t = ini.valor(s, chave).trimmed();
    if (t.isEmpty() && !obrigatoria)
        return {};
    const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        throw ErroDocumento(QStringLiteral("Valor inválido em [%1] %2=%3: use dd/mm/aaaa").arg(s, chave, t));
    return d;
}

// An empty value counts as zero, so a caller that needs an amount must check for zero itself. Text
// that is not a number and negative amounts are both refused.
Currency valor(const IniTexto& ini, const QString& s, const QString& chave)
{
    const QString t = ini.valor(s, chave).trimmed();
    if (t.isEmpty())
        return {};
    const auto v = Currency::deTexto(t);
    if (!v || *v < Currency())
        throw ErroDocumento(QStringLiteral("Valor inválido em [%1] %2=%3: não é um valor").arg(s, chave, t));
    return *v;
}

} // namespace

// Nothing is refused here: missing or wrongly sized settings pass through, and CalculaBoleto
// checks the ones its bank needs.
ContaBoleto ContaBoleto::de(const IniTexto& ini)
{
    const QString s = QStringLiteral("Boleto");
    ContaBoleto c;
    c.banco = SoNumeros(ini.valor(s, QStringLiteral("Banco")));
    c.agencia = ini.valor(s, QStringLiteral("Agencia")).trimmed();
    c.conta = SoNumeros(ini.valor(s, QStringLiteral("Conta")));
    c.digitoConta = ini.valor(s, QStringLiteral("DigitoConta")).trimmed();
    c.beneficiario = SoNumeros(ini.valor(s, QStringLiteral("Beneficiario")));
    c.cedente = ini.valor(s, QStringLiteral("Cedente")).trimmed();
    c.cnpj = ini.valor(s, QStringLiteral("CNPJ")).trimmed();
    const QString local = ini.valor(s, QStringLiteral("LocalPagamento")).trimmed();
    // Assigned only when filled in, so that an absent key keeps the default wording set in the
    // struct.
    if (!local.isEmpty())
        c.localPagamento = local;
    return c;
}

QList<TituloBoleto> LeTitulos(const QString& documento)
{
    const IniTexto ini = IniTexto::deTexto(documento);
    QList<TituloBoleto> r;
    // Sections must be numbered without gaps, because the first missing number ends the reading:
    // with [Titulo1] and [Titulo3] present, only the first is returned.
    for (int n = 1;; ++n) {
        const QString s = QStringLiteral("Titulo%1").arg(n);
        if (!ini.temSecao(s))
            break;
        TituloBoleto t;
        auto v = [&](const char* chave) { return ini.valor(s, QString::fromLatin1(chave)).trimmed(); };
        t.documento = v("NumeroDocumento");
        t.nossoNumero = SoNumeros(v("NossoNumero"));
        if (t.nossoNumero.isEmpty())
            throw ErroDocumento(QStringLiteral("Valor inválido em [%1] NossoNumero: informe o nosso número").arg(s));
        t.carteira = v("Carteira");
        t.valor = valor(ini, s, QStringLiteral("ValorDocumento"));
        // valor() returns zero for an empty key, so this test catches a missing amount as well as
        // a typed zero.
        if (t.valor <= Currency())
            throw ErroDocumento(QStringLiteral("Valor inválido em [%1] ValorDocumento: informe o valor do título").arg(s));
        t.nome = v("Sacado.NomeSacado");
        // Only the exact text "1" marks a company; anything else, an empty key included, makes the
        // payer a person and prints the CPF label.
        t.pessoaJuridica = v("Sacado.Pessoa") == QLatin1String("1");
        t.cnpjCpf = v("Sacado.CNPJCPF");
        t.logradouro = v("Sacado.Logradouro");
        t.numero = v("Sacado.Numero");
        t.bairro = v("Sacado.Bairro");
        t.complemento = v("Sacado.Complemento");
        t.cidade = v("Sacado.Cidade");
        t.uf = v("Sacado.UF");
        t.cep = v("Sacado.CEP");
        t.email = v("Sacado.Email");
        t.valorMoraJuros = valor(ini, s, QStringLiteral("ValorMoraJuros"));
        t.percentualMulta = valor(ini, s, QStringLiteral("PercentualMulta"));
        // toInt() gives 0 for empty or non-numeric text, and MontaBoletos then leaves out the
        // protest instruction.
        t.diasProtesto = v("DiasDeProtesto").toInt();
        t.mensagem = v("Mensagem");
        t.vencimento = data(ini, s, QStringLiteral("Vencimento"), true);
        t.dataMulta = data(ini, s, QStringLiteral("DataMulta"), false);
        t.dataMoraJuros = data(ini, s, QStringLiteral("DataMoraJuros"), false);
        r.append(t);
    }
    if (r.isEmpty())
        throw ErroDocumento(QStringLiteral("Documento sem títulos: falta a seção [Titulo1]"));
    return r;
}

// The bank decides two things: the free field that goes into the bar code and the printed form of
// the slip number. The rest is common to both banks, and the digitable line is derived from the
// finished bar code, so the two cannot disagree.
CodigosBoleto CalculaBoleto(const ContaBoleto& conta, const TituloBoleto& t)
{
    using namespace CalculoBoleto;
    CodigosBoleto c;
    QString livre;
    try {
        if (conta.banco == QLatin1String("237")) {
            const int carteira = t.carteira.toInt();
            const int64_t nosso = t.nossoNumero.toLongLong();
            // The agency must keep its digit to reach 5 characters, whereas the account is passed
            // without its own digit, which is used only when printing.
            if (conta.agencia.size() != 5 || conta.conta.isEmpty())
                throw std::runtime_error("Conta do Bradesco não configurada: informe Agencia (5 caracteres) e Conta na seção [Boleto]");
            livre = CampoLivreBradesco(conta.agencia, carteira, nosso, conta.conta.toLongLong());
            // The wallet is padded to two digits and the number to eleven: wallet 9 with number
            // 123 prints as "09/00000000123-" followed by the check digit.
            c.nossoNumeroImpresso = QStringLiteral("%1/%2-%3").arg(carteira, 2, 10, QLatin1Char('0')).arg(StrZero(nosso, 11))
                                        .arg(DigitoNossoNumeroBradesco(carteira, nosso));
        } else if (conta.banco == QLatin1String("104")) {
            if (conta.beneficiario.size() != 7)
                throw std::runtime_error("Beneficiário da Caixa não configurado: informe Beneficiario (7 dígitos) na seção [Boleto]");
            // Builds the 17-digit number as the prefix "14" plus 15 digits. Taking the last 15
            // digits first lets a number that already carries the prefix through unchanged: both
            // "123" and "14000000000000123" become "14000000000000123".
            const QString nosso17 = Right(QStringLiteral("14") + StrZero(t.nossoNumero.right(15).toLongLong(), 15), 17);
            livre = CampoLivreCaixa(conta.beneficiario, nosso17);
            c.nossoNumeroImpresso = nosso17 + QLatin1Char('-') + DigitoNossoNumeroCaixa(nosso17);
        } else {
            throw std::runtime_error(("Banco " + conta.banco
                                      + " sem cálculo de boleto no sistema: configure Banco=237 (Bradesco) ou 104 (Caixa) na seção [Boleto]")
                                         .toStdString());
        }
        // The amount enters the bar code as cents over ten digits, without a separator: 1234.56
        // becomes "0000123456".
        const QString valor = StrZero(t.valor.centavos(), 10);
        c.codigoBarras = codigobarra(conta.banco, QStringLiteral("9"), livre, valor, CalcularFatorVencimento(t.vencimento));
        c.linhaDigitavel = LinhaDigitavel(c.codigoBarras);
    } catch (const std::invalid_argument& e) {
        throw std::runtime_error(std::string("Boleto do documento ") + t.documento.toStdString() + ": " + e.what());
    }
    return c;
}

// Every title is calculated and drawn before the layout runs, so an exception on any of them
// leaves no partial report. Positions share one grid: 190 wide, split into a 140 column and a 50
// column, in rows of 9 starting at y = 9.
Relatorio::Documento MontaBoletos(const ContaBoleto& conta, const QList<TituloBoleto>& titulos)
{
    using namespace Relatorio;
    std::vector<Definicao> paginas;
    for (const TituloBoleto& t : titulos) {
        const CodigosBoleto c = CalculaBoleto(conta, t);
        Definicao d;
        d.titulo = QStringLiteral("Boleto ") + t.documento;
        d.criador = QStringLiteral("MonitorFiscalNF");
        Banda& b = d.bandaTitulo;
        b.altura = 150;
        const double w = 190;
        // Draws one framed cell of the grid, 9 high: the caption takes 0.5 to 3.5 and the value
        // 3.5 to 8.5, so both stay inside the frame.
        auto rotulo = [&](double x, double y, double largura, const QString& r, const QString& v, bool direita = false) {
            b.caixa({x, y, largura, 9});
            b.texto({x + 1, y + 0.5, largura - 2, 3}, r).tamanho(6);
            b.texto({x + 1, y + 3.5, largura - 2, 5}, v).tamanho(9).alinha(direita ? Alinhamento::Direita : Alinhamento::Esquerda);
        };
        const QString bancoDv = conta.banco + QLatin1Char('-') + CalculoBoleto::Modulo11(conta.banco, 9);
        // Two names are enough, because CalculaBoleto has already thrown for any bank other than
        // 237 and 104.
        b.texto({0, 0, 40, 8}, conta.banco == QLatin1String("237") ? QStringLiteral("Bradesco") : QStringLiteral("CAIXA")).negrito().tamanho(14);
        b.texto({42, 0, 20, 8}, bancoDv).negrito().tamanho(14);
        b.texto({64, 1, w - 64, 7}, c.linhaDigitavel).negrito().tamanho(11).alinha(Alinhamento::Direita);
        rotulo(0, 9, 140, QStringLiteral("Local de pagamento"), conta.localPagamento);
        rotulo(140, 9, 50, QStringLiteral("Vencimento"), t.vencimento.toString(QStringLiteral("dd/MM/yyyy")), true);
        rotulo(0, 18, 140, QStringLiteral("Beneficiário"), conta.cedente + (conta.cnpj.isEmpty() ? QString() : QStringLiteral(" - CNPJ ") + conta.cnpj));
        const QString codigo = conta.banco == QLatin1String("237") ? conta.agencia + QLatin1Char('/') + conta.conta + QLatin1Char('-') + conta.digitoConta
                                                                   : conta.beneficiario;
        rotulo(140, 18, 50, QStringLiteral("Agência/Código do beneficiário"), codigo, true);
        // This is the day of printing, not a date read from the title.
        rotulo(0, 27, 35, QStringLiteral("Data do documento"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        rotulo(35, 27, 45, QStringLiteral("Nº do documento"), t.documento);
        rotulo(80, 27, 20, QStringLiteral("Carteira"), t.carteira);
        rotulo(100, 27, 40, QStringLiteral("Espécie"), QStringLiteral("R$"));
        rotulo(140, 27, 50, QStringLiteral("Nosso número"), c.nossoNumeroImpresso, true);
        rotulo(140, 36, 50, QStringLiteral("(=) Valor do documento"), t.valor.formatado(2), true);
        // The title's own instructions come first, with empty pieces dropped: "A||B" gives two
        // lines. The generated ones follow, each only when its value is above zero.
        QStringList instr = t.mensagem.split(QLatin1Char('|'), Qt::SkipEmptyParts);
        if (t.valorMoraJuros > Currency())
            instr << QStringLiteral("Após o vencimento, mora de R$ %1 ao dia").arg(t.valorMoraJuros.formatado(2));
        // Without a valid fine date the due date is printed instead.
        if (t.percentualMulta > Currency())
            instr << QStringLiteral("Multa de %1% após %2").arg(t.percentualMulta.formatado(2), (t.dataMulta.isValid() ? t.dataMulta : t.vencimento).toString(QStringLiteral("dd/MM/yyyy")));
        if (t.diasProtesto > 0)
            instr << QStringLiteral("Protestar após %1 dias do vencimento").arg(t.diasProtesto);
        // The box is 36 high to match the four cells of 9 beside it, at y = 36, 45, 54 and 63; a
        // change to one side needs the same change on the other.
        b.caixa({0, 36, 140, 36});
        b.texto({1, 36.5, 138, 3}, QStringLiteral("Instruções (texto de responsabilidade do beneficiário)")).tamanho(6);
        b.texto({1, 40, 138, 31}, instr.join(QLatin1Char('\n'))).tamanho(8).quebra();
        // This cell and the next two are printed with a caption and no value.
        rotulo(140, 45, 50, QStringLiteral("(-) Desconto/Abatimento"), QString());
        rotulo(140, 54, 50, QStringLiteral("(+) Mora/Multa"), QString());
        rotulo(140, 63, 50, QStringLiteral("(=) Valor cobrado"), QString());
        b.caixa({0, 72, w, 18});
        b.texto({1, 72.5, 40, 3}, QStringLiteral("Pagador")).tamanho(6);
        b.texto({1, 76, w - 2, 4}, t.nome + QStringLiteral(" - ") + (t.pessoaJuridica ? QStringLiteral("CNPJ ") : QStringLiteral("CPF ")) + t.cnpjCpf).tamanho(8);
        b.texto({1, 80, w - 2, 4}, t.logradouro + QStringLiteral(", ") + t.numero + (t.complemento.isEmpty() ? QString() : QStringLiteral(" ") + t.complemento)
                                       + QStringLiteral(" - ") + t.bairro).tamanho(8);
        b.texto({1, 84, w - 2, 4}, t.cep + QStringLiteral(" ") + t.cidade + QStringLiteral("/") + t.uf).tamanho(8);
        b.codigoBarras({0, 93, 103, 13}, TipoBarras::Intercalado2de5, c.codigoBarras);
        b.texto({120, 93, 70, 4}, QStringLiteral("Autenticação mecânica - Ficha de Compensação")).tamanho(6).alinha(Alinhamento::Direita);
        // The page is moved away here, so this must remain the last use of d and of b, which
        // refers into it.
        paginas.push_back(std::move(d));
    }
    return diagrama(paginas);
}

} // namespace monitor
