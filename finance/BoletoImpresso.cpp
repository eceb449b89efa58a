/*
 * Builds the printable payment slips (boletos) of Bradesco and Caixa, one page per title with a
 * payer's receipt above a compensation slip that carries the barcode. Boletos drives the run:
 * AtribuiNossosNumeros first stores a bank number on the requested titles that lack one, then the
 * titles are read back, put in the caller's order, turned into a Ficha and drawn. Numbering has to
 * come first, because FichaBradesco refuses a title without a number. The two Ficha functions
 * apply each bank's settings, check digits and free field, and pagina lays out the result. The
 * number counters are rows of SYS_PARAMETRO, advanced under a lock inside
 * LoteBoleta::ComContadores.
 */
#include "finance/BoletoImpresso.h"

#include "finance/LoteBoleta.h"
#include "finance/cobranca/CalculoBoleto.h"
#include "finance/cobranca/RegistroFixo.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formgeImpressao.h"
#include "platform/core/Formatacao.h"
#include "platform/core/Texto.h"
#include "platform/data/Transacao.h"
#include "platform/report/Definicao.h"
#include "platform/report/Diagramacao.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace BoletoImpresso {

namespace {

QString texto(const QString& chave) { return PegaParametro(chave).Texto().trimmed(); }

// Blank counts as 0, which lets optional settings such as the protest days stay empty. Any other
// text must be a whole integer: "12a" or "1.5" throws with the parameter's name and its text.
int64_t numero(const QString& chave)
{
    const QString t = texto(chave);
    if (t.isEmpty()) return 0;
    bool ok = false;
    const int64_t v = t.toLongLong(&ok);
    if (!ok) throw std::runtime_error(QStringLiteral("Parâmetro %1 inválido: \"%2\" não é um número inteiro.").arg(chave, t).toStdString());
    return v;
}

// A blank setting gives a default Taxa, while text that does not parse stops the run with the
// parameter named, so a mistyped rate is not silently left off the slip.
Cobranca::Taxa taxa(const QString& chave)
{
    const QString t = texto(chave);
    if (t.isEmpty()) return {};
    try {
        return Cobranca::Taxa::deTexto(t);
    } catch (const std::exception&) {
        throw std::runtime_error(QStringLiteral("Parâmetro %1 inválido: \"%2\" não é uma taxa.").arg(chave, t).toStdString());
    }
}

// "R$ #0.00" of value × rate / 100 (ties to the even cent).
QString reais(const Cobranca::Taxa& t, Currency valor)
{
    return QStringLiteral("R$ ") + Currency::deCentavos(t.centavosDe(valor)).formatado(2, false);
}

// Fills both codes of the slip. The typed line is derived from the barcode, so the barcode must be
// set first. The amount goes in as cents padded to 10 digits: 123.45 becomes "0000012345". An
// invalid_argument from the calculation is rethrown with the document's number, so the user knows
// which title to correct.
void codigos(Ficha& f, const QString& banco, const QString& livre, const Cobranca::TituloLote& t)
{
    try {
        f.codigoBarras = CalculoBoleto::codigobarra(banco, QStringLiteral("9"), livre, CalculoBoleto::StrZero(t.valor.centavos(), 10),
                                                    CalculoBoleto::CalcularFatorVencimento(t.dtVencimento));
        f.linhaDigitavel = CalculoBoleto::LinhaDigitavel(f.codigoBarras);
    } catch (const std::invalid_argument& e) {
        throw std::runtime_error(QStringLiteral("Boleto do documento %1: %2").arg(t.duplicata, QString::fromUtf8(e.what())).toStdString());
    }
}

// Takes the title's own messages from one of two sources, never both: the separate `instrucao`
// lines or the single `instrucao60` text. Blank entries are dropped so that they leave no empty
// lines in the instructions box.
QStringList instrucoesLote(const Cobranca::TituloLote& t, bool quatroLinhas)
{
    QStringList r;
    if (quatroLinhas) {
        for (const QString& i : t.instrucao)
            if (!i.trimmed().isEmpty()) r << i.trimmed();
    } else if (!t.instrucao60.trimmed().isEmpty()) {
        r << t.instrucao60.trimmed();
    }
    return r;
}

// The Caixa our-number N of a row: its stored number, else the counter's digits.
QString nossoNumeroCaixa(const Cobranca::TituloLote& t)
{
    // Falling back to the counter only reads it: nothing is reserved or advanced here. After
    // AtribuiNossosNumeros has run, the stored number is the one used.
    return SoNumeros(t.nossoNumero.trimmed().isEmpty() ? texto(QStringLiteral("CE_NOSSONUM")) : t.nossoNumero);
}

} // namespace

// Reads the Bradesco settings (BD_*) and checks agency and bank number before composing the
// printed fields; the instructions come next and the codes last.
Ficha FichaBradesco(const Cobranca::TituloLote& t)
{
    Ficha f;
    f.banco = QStringLiteral("237-2");
    f.cedente = texto(QStringLiteral("BD_EMPRESA"));
    f.localPagamento = QStringLiteral("PAGÁVEL PREFERENCIALMENTE NAS AGÊNCIAS DO BRADESCO");
    const int carteira = int(numero(QStringLiteral("BD_CARTEIRA")));
    const QString agencia = texto(QStringLiteral("BD_AGENCIA"));
    // The account is read as an integer for the free field, while the printed agency/account field
    // below uses the text of the same setting, which keeps any leading zeros.
    const int64_t cc = numero(QStringLiteral("BD_CC"));
    // Exactly 5 characters are needed because the printed form drops the first one: "01234" is
    // shown as "1234".
    if (agencia.size() != 5) throw std::runtime_error("Parâmetro BD_AGENCIA inválido: informe a agência com 5 caracteres.");
    bool ok = false;
    // A blank number fails the conversion just as a non-numeric one does, so both end in the same
    // error.
    const int64_t nosso = t.nossoNumero.trimmed().toLongLong(&ok);
    if (!ok) throw std::runtime_error(QStringLiteral("Conta %1 sem nosso número.").arg(t.duplicata).toStdString());
    // The same carteira is padded to two widths: 9 prints as "09" in its own box and as "009" in
    // front of the bank number.
    f.carteira = QStringLiteral("%1").arg(carteira, 2, 10, QLatin1Char('0'));
    // The number is printed as stored, with its leading zeros, while the check digit is worked out
    // from its integer value. Carteira 9 with "00000000123" gives "009/00000000123-" followed by
    // the digit.
    f.nossoNumero = QStringLiteral("%1/%2-%3")
                        .arg(carteira, 3, 10, QLatin1Char('0'))
                        .arg(t.nossoNumero.trimmed(), CalculoBoleto::DigitoNossoNumeroBradesco(carteira, nosso));
    f.agenciaCodigo = agencia.mid(1, 4) + QStringLiteral(" - ") + texto(QStringLiteral("BD_DIGAGENCIA")).left(1) + QLatin1Char('/') +
                      texto(QStringLiteral("BD_CC")) + QLatin1Char('-') + texto(QStringLiteral("BD_DIGCC"));
    const int64_t protesto = numero(QStringLiteral("BD_DIASPROTESTO"));
    // Zero, blank or negative days print no protest line.
    if (protesto > 0) f.instrucoes << QStringLiteral("PROTESTO COM %1 DIAS DE ATRASO").arg(protesto);
    const Cobranca::Taxa juros = taxa(QStringLiteral("BD_JUROS")), multa = taxa(QStringLiteral("BD_MULTA")),
                         antecipacao = taxa(QStringLiteral("BD_ANTECIPACAO")), desconto = taxa(QStringLiteral("BD_PERC_DESCONTO"));
    // The rates become money amounts of this title, so the payer reads values instead of
    // percentages. A rate that is not positive adds no line.
    if (juros.positiva()) f.instrucoes << QStringLiteral("JUROS POR DIA DE ATRASO: ") + reais(juros, t.valor);
    if (multa.positiva()) f.instrucoes << QStringLiteral("MULTA POR ATRASO: ") + reais(multa, t.valor);
    if (antecipacao.positiva()) f.instrucoes << QStringLiteral("BONIFICACAO P/DIA ANTECIPACAO: ") + reais(antecipacao, t.valor);
    if (desconto.positiva())
        f.instrucoes << QStringLiteral("DESCONTO ATE ") + t.dtVencimento.toString(QStringLiteral("dd/MM/yy")) + QStringLiteral(": ") +
                            reais(desconto, t.valor);
    // The title's own messages follow the lines made from the settings. BD_MENSAGEM60 equal to
    // "CEF" selects the separate lines; any other value selects the single text.
    f.instrucoes += instrucoesLote(t, PegaParametro(QStringLiteral("BD_MENSAGEM60")).Igual(QStringLiteral("CEF")));
    QString livre;
    try {
        // Uses the full 5-character agency, not the 4 characters printed above. The call sits
        // outside `codigos`, so it needs its own translation of the error to name the document.
        livre = CalculoBoleto::CampoLivreBradesco(agencia, carteira, nosso, cc);
    } catch (const std::invalid_argument& e) {
        throw std::runtime_error(QStringLiteral("Boleto do documento %1: %2").arg(t.duplicata, QString::fromUtf8(e.what())).toStdString());
    }
    codigos(f, QStringLiteral("237"), livre, t);
    return f;
}

// Reads the Caixa settings (CE_*). The bank number and the beneficiary code are checked for length
// before they reach the check digit and the free field, which are built from them by position.
Ficha FichaCaixa(const Cobranca::TituloLote& t)
{
    Ficha f;
    f.banco = QStringLiteral("104-0");
    f.cedente = texto(QStringLiteral("CE_RAZAO"));
    f.cnpjCedente = texto(QStringLiteral("CE_CNPJ"));
    f.agenciaCodigo = texto(QStringLiteral("CE_CEDENTE"));
    f.carteira = texto(QStringLiteral("CE_CARTEIRA2"));
    f.localPagamento = QStringLiteral("Preferencialmente nas Casas Lotéricas até o valor limite");
    const QString n = nossoNumeroCaixa(t);
    if (n.size() != 17) throw std::runtime_error(QStringLiteral("Nosso número da Caixa inválido: \"%1\" (17 dígitos).").arg(n).toStdString());
    // Takes characters 6 to 13 of the cedente code, drops the punctuation and keeps at most 7
    // digits: "1234/123456-7" gives "123456-7" and then "1234567".
    const QString beneficiario = SoNumeros(f.agenciaCodigo.mid(5, 8)).left(7);
    if (beneficiario.size() != 7) throw std::runtime_error("Parâmetro CE_CEDENTE inválido: o código do beneficiário (caracteres 6 a 13) deve ter 7 dígitos.");
    // The check digit belongs to the printed form only; the free field below receives the 17
    // digits without it.
    f.nossoNumero = n + QLatin1Char('-') + CalculoBoleto::DigitoNossoNumeroCaixa(n);
    const int64_t protesto = numero(QStringLiteral("CE_PROTESTO"));
    if (protesto > 0) f.instrucoes << QStringLiteral("PROTESTO COM %1 DIAS DE ATRASO").arg(protesto);
    const Cobranca::Taxa juros = taxa(QStringLiteral("CE_JUROS")), multa = taxa(QStringLiteral("CE_MULTA"));
    if (juros.positiva()) f.instrucoes << QStringLiteral("JUROS POR DIA DE ATRASO: ") + reais(juros, t.valor);
    if (multa.positiva()) f.instrucoes << QStringLiteral("MULTA POR ATRASO: ") + reais(multa, t.valor);
    // Caixa always uses the separate message lines, with no setting to choose otherwise.
    f.instrucoes += instrucoesLote(t, true);
    codigos(f, QStringLiteral("104"), CalculoBoleto::CampoLivreCaixa(beneficiario, n), t);
    return f;
}

// Gives a bank number to the listed titles that have none and leaves existing numbers alone, so
// printing a slip again keeps its number. Banks other than Bradesco and Caixa are ignored.
void AtribuiNossosNumeros(int banco, const QList<int>& idsConta)
{
    if (banco != LoteBoleta::Bradesco && banco != LoteBoleta::CEF) return;
    LoteBoleta::ComContadores([&] {
        const QString chave = banco == LoteBoleta::Bradesco ? QStringLiteral("BD_NOSSONUM") : QStringLiteral("CE_NOSSONUM");
        // The Caixa counter is a 17-digit text: lock it as the Bradesco one, read its digits.
        dmSYS->Executa(QStringLiteral("UPDATE SYS_PARAMETRO SET VALOR = VALOR WHERE NOME = ?"), {chave});
        QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT VALOR FROM SYS_PARAMETRO WHERE NOME = ?"), {chave});
        // A missing parameter row leaves the text empty. That raises an error only if a Caixa
        // title turns out to need a number, so a list already numbered still passes.
        QString contador = c.next() ? SoNumeros(c.value(0).toString()) : QString();
        // Holds the next Bradesco number to issue. It advances in memory through the loop and is
        // written back once at the end.
        int64_t bradesco = banco == LoteBoleta::Bradesco ? LoteBoleta::TravaContador(chave, 1) : 0;
        bool mudou = false;
        // Prepared once for all the titles, inside the counters' transaction.
        auto prepara = [](const QString& sql) {
            QSqlQuery p(dmSYS->SQLConn);
            // Forward-only mode has to be set before the query is prepared or executed; one row
            // per title is read, so no scrolling is needed.
            p.setForwardOnly(true);
            if (!p.prepare(sql)) throw std::runtime_error(p.lastError().text().toStdString());
            return p;
        };
        QSqlQuery q = prepara(QStringLiteral("SELECT NOSSONUMERO FROM CNT_CONTA WHERE ID_CONTA = ?"));
        QSqlQuery grava = prepara(QStringLiteral("UPDATE CNT_CONTA SET NOSSONUMERO = ? WHERE ID_CONTA = ?"));
        for (int id : idsConta) {
            q.bindValue(0, id);
            if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
            // True only for a row that exists with a blank or null number; an id that is not found
            // is skipped without an error. An id listed twice finds the number stored on its first
            // pass and is skipped the second time.
            const bool semNumero = q.next() && q.value(0).toString().trimmed().isEmpty();
            // Releases the result so that the prepared query can be run again for the next title.
            q.finish();
            if (!semNumero) continue;
            QString n;
            if (banco == LoteBoleta::Bradesco) {
                // Uses the current value and then advances it: with the counter at 123 this title
                // gets "00000000123" and the next one 124.
                n = CalculoBoleto::StrZero(bradesco++, 11);
            } else {
                // The length is checked because the counter is split by position below, 8 fixed
                // digits and 9 that count.
                if (contador.size() != 17)
                    throw std::runtime_error(QStringLiteral("Parâmetro CE_NOSSONUM inválido: \"%1\" (17 dígitos).").arg(contador).toStdString());
                n = contador;
                // Guards against a counter set back by hand: if an account with null STATUS
                // already carries this number, the run stops instead of issuing it twice.
                QSqlQuery d = dmSYS->Executa(QStringLiteral("SELECT COUNT(ID_CONTA) FROM CNT_CONTA WHERE NOSSONUMERO = ? AND STATUS IS NULL"), {n});
                if (d.next() && d.value(0).toInt() > 0)
                    throw std::runtime_error(("Existe conta com este nosso número " + n).toStdString());
                // Only the last 9 digits count and the first 8 stay fixed: "14000000000000123"
                // splits into "14000000" and 123, and the next counter is "14000000000000124".
                const int64_t seguinte = contador.mid(8).toLongLong() + 1;
                // Without this limit a tenth digit would make the counter 18 characters long. The
                // check runs before the title is written, so the number ending in 999999999 is not
                // issued.
                if (seguinte > 999999999) throw std::runtime_error("O contador CE_NOSSONUM chegou ao fim dos seus 9 dígitos.");
                contador = contador.left(8) + QString::number(seguinte).rightJustified(9, QLatin1Char('0'));
            }
            grava.bindValue(0, n);
            grava.bindValue(1, id);
            if (!grava.exec()) throw std::runtime_error(grava.lastError().text().toStdString());
            mudou = true;
        }
        // When no title needed a number the counter is left unwritten.
        if (!mudou) return;
        // Both branches store the next number to issue, not the last one used.
        if (banco == LoteBoleta::Bradesco)
            LoteBoleta::GravaContador(chave, bradesco);
        else
            dmSYS->Executa(QStringLiteral("UPDATE SYS_PARAMETRO SET VALOR = ? WHERE NOME = ?"), {contador, chave});
    });
}

namespace {

// The company lines at the top of every page, read once for all the slips.
struct Empresa {
    QString nome;
    // An unset value makes the page leave that line out altogether.
    std::optional<QString> endereco, cidade;
    static Empresa atual()
    {
        Empresa e;
        // The providers are hooks that the application may not have installed, so each is tested
        // before it is called.
        if (TformgeImpressao::NomeEmpresa) e.nome = TformgeImpressao::NomeEmpresa();
        if (TformgeImpressao::EnderecoEmpresa) e.endereco = TformgeImpressao::EnderecoEmpresa().toUpper();
        if (TformgeImpressao::CidadeEmpresa) e.cidade = TformgeImpressao::CidadeEmpresa();
        return e;
    }
};

// One slip page: the top section, the payer's receipt and the compensation slip.
Relatorio::Definicao pagina(const Cobranca::TituloLote& t, const Ficha& f, const Empresa& empresa, bool caixa, bool mostraCpf)
{
    using namespace Relatorio;
    Definicao d;
    d.titulo = QStringLiteral("Boleto ") + t.duplicata;
    // The whole page is drawn in the title band, with fixed positions measured from its top. The
    // band's height of 270 must hold the lowest element, the barcode, which ends at 268.
    Banda& b = d.bandaTitulo;
    b.altura = 270;
    const double w = 190;
    b.texto({0, 0, w, 7}, empresa.nome).negrito().tamanho(12);
    // The company's address in upper case and its city line under the name.
    if (empresa.endereco) b.texto({0, 8, w, 5}, *empresa.endereco).tamanho(9);
    if (empresa.cidade) b.texto({0, 13, w, 5}, *empresa.cidade).tamanho(9);
    const QString pagador = t.nome;
    // Without a house number its place stays empty but the separating spaces remain.
    const QString endereco2 = t.endereco.endereco + QLatin1Char(' ') +
                              (t.endereco.numeroRua ? QString::number(*t.endereco.numeroRua) : QString()) + QLatin1Char(' ') +
                              t.endereco.complemento + QStringLiteral(" - ") + t.endereco.bairro;
    const QString cidade = t.endereco.cep + QStringLiteral("   ") + t.endereco.cidade + QStringLiteral(" - ") + t.endereco.estado;
    // The kind is told by the digits (a CPF with its punctuation is as long as a CNPJ's digits);
    // the registers store the digits alone, shown here with their punctuation.
    const QString digitos = SoNumeros(t.cgcCpf);
    // A document with neither 14 nor 11 digits is printed as stored, under the CPF label.
    const QString documento = digitos.size() == 14   ? QStringLiteral("CNPJ: ") + FormataMascara(QStringLiteral("99.999.999/9999-99;0; "), digitos)
                              : digitos.size() == 11 ? QStringLiteral("CPF: ") + FormataMascara(QStringLiteral("999.999.999-99;0; "), digitos)
                                                     : QStringLiteral("CPF: ") + t.cgcCpf;

    // Draws one copy of the slip with its top at y0. Receipt and compensation slip share the same
    // grid; `ficha` enlarges the heading and adds the footer texts and the barcode.
    auto secao = [&](double y0, bool ficha) {
        // One cell of the grid: a frame 8 high with a small caption at the top and the value below
        // it. Rows are therefore spaced 8 apart, and changing that height means moving them all.
        auto rotulo = [&](double x, double y, double largura, const QString& r, const QString& v, bool direita = false) {
            b.caixa({x, y0 + y, largura, 8});
            b.texto({x + 1, y0 + y + 0.3, largura - 2, 3}, r).tamanho(6);
            b.texto({x + 1, y0 + y + 3.2, largura - 2, 4.5}, v).tamanho(8).alinha(direita ? Alinhamento::Direita : Alinhamento::Esquerda);
        };
        b.texto({0, y0 - 4, w, 3}, QString(150, QLatin1Char('.'))).tamanho(6);
        b.texto({0, y0, 40, 7}, caixa ? QStringLiteral("CAIXA") : QStringLiteral("BRADESCO")).negrito().tamanho(ficha ? 14 : 12);
        b.texto({42, y0, 20, 7}, f.banco).negrito().tamanho(ficha ? 14 : 12);
        b.texto({64, y0 + 1, w - 64, 6}, f.linhaDigitavel).negrito().tamanho(ficha ? 11 : 9).alinha(Alinhamento::Direita);
        // The grid starts 8 below the section's top, leaving room for the bank name, bank code and
        // typed line.
        const double y = 8;
        rotulo(0, y, 140, QStringLiteral("Local de Pagamento"), f.localPagamento);
        rotulo(140, y, 50, QStringLiteral("Vencimento"), t.dtVencimento.toString(QStringLiteral("dd/MM/yyyy")), true);
        // The Caixa layout splits this row 100 + 40 to fit the CNPJ. The sum stays at 140, where
        // the right-hand column begins.
        if (caixa) {
            rotulo(0, y + 8, 100, QStringLiteral("Cedente"), f.cedente);
            rotulo(100, y + 8, 40, QStringLiteral("CNPJ Cedente"), f.cnpjCedente);
        } else {
            rotulo(0, y + 8, 140, QStringLiteral("Cedente"), f.cedente);
        }
        rotulo(140, y + 8, 50, QStringLiteral("Agência/Código Cedente"), f.agenciaCodigo, true);
        rotulo(0, y + 16, 30, QStringLiteral("Data do Documento"), t.dtEmissao.toString(QStringLiteral("dd/MM/yyyy")));
        rotulo(30, y + 16, 40, QStringLiteral("Numero Documento"), t.duplicata);
        rotulo(70, y + 16, 20, QStringLiteral("Espécie Doc."), QStringLiteral("DM"));
        rotulo(90, y + 16, 15, QStringLiteral("Aceite"), QStringLiteral("N"));
        rotulo(105, y + 16, 35, QStringLiteral("Data do Processamento"), t.dtEmissao.toString(QStringLiteral("dd/MM/yyyy")));
        rotulo(140, y + 16, 50, QStringLiteral("Nosso Numero"), f.nossoNumero, true);
        rotulo(0, y + 24, 30, QStringLiteral("Uso do Banco"), QString());
        rotulo(30, y + 24, 25, QStringLiteral("Carteira"), f.carteira);
        rotulo(55, y + 24, 15, QStringLiteral("Espécie"), QStringLiteral("R$"));
        rotulo(70, y + 24, 35, QStringLiteral("Quantidade"), QString());
        rotulo(105, y + 24, 35, QStringLiteral("Valor"), QString());
        rotulo(140, y + 24, 50, QStringLiteral("(=) Valor do Documento"), t.valor.formatado(2, true), true);
        b.caixa({0, y0 + y + 32, 140, 40});
        b.texto({1, y0 + y + 32.3, 138, 3},
                caixa ? QStringLiteral("Instruções (Texto de responsabilidade do Cedente)")
                      : QStringLiteral("Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do cedente.)"))
            .tamanho(6);
        b.texto({1, y0 + y + 36, 138, 35}, f.instrucoes.join(QLatin1Char('\n'))).tamanho(8).quebra();
        const QStringList caixas = caixa ? QStringList{QStringLiteral("(-) Desconto/Abatimento"), QStringLiteral("(-) Outras Deduções/Abatimentos"),
                                                       QStringLiteral("(+) Mora/Multa"), QStringLiteral("(+) Outros Acréscimos"),
                                                       QStringLiteral("(=) Valor Cobrado")}
                                         : QStringList{QStringLiteral("(-) Desconto/Abatimento"), QStringLiteral("(+) Mora/Multa"),
                                                       QStringLiteral("(=) Valor Cobrado")};
        // The boxes share the 40 units beside the instructions, whatever their number: five for
        // Caixa are 8 high each, three for Bradesco about 13.3.
        const double alt = 40.0 / double(caixas.size());
        for (int i = 0; i < caixas.size(); ++i) {
            b.caixa({140, y0 + y + 32 + i * alt, 50, alt});
            b.texto({141, y0 + y + 32.3 + i * alt, 48, 3}, caixas[i]).tamanho(6);
        }
        // Starts at 72 because the instructions take 40 units from 32; adding height above means
        // moving the payer block and everything below it.
        b.caixa({0, y0 + y + 72, w, 16});
        b.texto({1, y0 + y + 72.3, 30, 3}, QStringLiteral("Sacado")).tamanho(6);
        b.texto({1, y0 + y + 75, 120, 4}, pagador).tamanho(8);
        if (mostraCpf) b.texto({120, y0 + y + 75, 69, 4}, documento).tamanho(8).alinha(Alinhamento::Direita);
        b.texto({1, y0 + y + 79, w - 2, 4}, endereco2).tamanho(8);
        b.texto({1, y0 + y + 83, w - 2, 4}, cidade).tamanho(8);
        b.texto({120, y0 + y + 89, 70, 3}, ficha ? QStringLiteral("Autenticação mecânica - Ficha de Compensação")
                                                 : QStringLiteral("Autenticação mecânica - Recibo Sacado"))
            .tamanho(6)
            .alinha(Alinhamento::Direita);
        if (ficha) {
            b.texto({0, y0 + y + 89, 118, 3}, caixa ? QStringLiteral("Sacador/Avalista")
                                                    : QStringLiteral("Recebimento através do cheque núm.                             do banco"))
                .tamanho(6);
            if (!caixa) b.texto({0, y0 + y + 92, 118, 3}, QStringLiteral("Esta quitação só terá validade após o pagamento do cheque pelo")).tamanho(6);
            // Ends at 150 + 8 + 97 + 13 = 268 on the compensation slip, just inside the band.
            b.codigoBarras({0, y0 + y + 97, 103, 13}, TipoBarras::Intercalado2de5, f.codigoBarras);
        }
    };
    // The receipt's last text ends at 130 and the second section's dotted cut line is at 146, so
    // the two do not touch.
    secao(30, false);
    secao(150, true);
    return d;
}

} // namespace

// Returns one document with a page for each title found, or throws; a title with invalid data
// stops the whole run, so no partial document is returned.
Relatorio::Documento Boletos(int banco, const QList<int>& idsConta)
{
    if (banco != LoteBoleta::Bradesco && banco != LoteBoleta::CEF)
        throw std::runtime_error("Impressão de boletas disponível para Bradesco e Caixa.");
    AtribuiNossosNumeros(banco, idsConta);
    // Remembers where the caller listed each id. A repeated id keeps its last position: for 7, 9,
    // 7 the slip of 9 comes before that of 7.
    QHash<int, int> posicao;
    for (int i = 0; i < idsConta.size(); ++i) posicao.insert(idsConta[i], i);
    std::vector<Cobranca::TituloLote> lidos;
    // Reads the bank's titles and keeps the requested ones. A requested id that is not among them
    // is left out without a message, unless nothing remains at all.
    for (Cobranca::TituloLote& t : LoteBoleta::LeTitulos({LoteBoleta::CodigoBanco(banco), 0, false, false, 0}))
        if (posicao.contains(int(t.idConta))) lidos.push_back(std::move(t));
    // The reading order need not be the caller's, so the pages are sorted back into the order of
    // the list.
    std::sort(lidos.begin(), lidos.end(), [&](const auto& a, const auto& b) { return posicao.value(int(a.idConta)) < posicao.value(int(b.idConta)); });
    const bool caixa = banco == LoteBoleta::CEF;
    // Every slip reads the same bank settings: each is read once (a prepared call) for the whole run.
    const ParametrosDaOperacao parametros;
    // Bradesco always shows the payer's document. Caixa hides it only when CE_SAIR_CPF exists and
    // is switched off; an absent parameter means it is shown.
    const bool cpf = !caixa || !PegaParametro(QStringLiteral("CE_SAIR_CPF")).Existe() || PegaParametro(QStringLiteral("CE_SAIR_CPF")).Ligado();
    const Empresa empresa = Empresa::atual();
    std::vector<Relatorio::Definicao> paginas;
    paginas.reserve(lidos.size());
    for (const Cobranca::TituloLote& t : lidos) paginas.push_back(pagina(t, caixa ? FichaCaixa(t) : FichaBradesco(t), empresa, caixa, cpf));
    if (paginas.empty()) throw std::runtime_error("Nenhuma boleta para imprimir.");
    return Relatorio::diagrama(paginas);
}

} // namespace BoletoImpresso
