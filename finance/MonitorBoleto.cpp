/*
 * Drives a boleto monitor program through text files in a folder and records in the database what
 * it accepted. Titles become the sections of one quoted command, Envia hands the command over and
 * waits for the reply, and confirma turns a refusal into std::runtime_error, which ends the run
 * there. The monitor keeps a list of titles between commands, so clearing it, including titles and
 * mailing them must go in that order. The our-number and remittance counters move only after the
 * monitor has confirmed, under the lock taken through LoteBoleta.
 */
#include "finance/MonitorBoleto.h"

#include "finance/LoteBoleta.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Codificacao.h"
#include "platform/core/Texto.h"
#include "platform/data/Transacao.h"
#include "platform/windows/Caminhos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <stdexcept>

namespace MonitorBoleto {

// Replaceable wait used by the polling loops below. Pending events are processed before the sleep,
// so other handlers of the application can run while a command is still waiting for its answer.
std::function<void(int ms)> Dorme = [](int ms) {
    QCoreApplication::processEvents();
    QThread::msleep(static_cast<unsigned long>(ms));
};

namespace {

// A value inside the command's quoted document: no double quote, no line break or other
// control character can end the string or add a command.
QString limpo(const QString& t)
{
    QString r;
    r.reserve(t.size());
    for (QChar c : t) {
        if (c == QLatin1Char('"') || c.unicode() < 32 || c.unicode() == 127) continue;
        r += c;
    }
    return r.trimmed();
}

QString reais(Currency v) { return v.formatado(2, false); }
// Brings the rate's scaled number down to the scale of Currency, so that reais can print a
// percentage with two decimals like an amount.
Currency taxaComoValor(const Cobranca::Taxa& t) { return Currency::deRaw(t.escalado() / (Cobranca::Taxa::Escala / Currency::Escala)); }

// Masks the payer's document by kind of person: 12345678901 becomes 123.456.789-01 when `pessoa`
// starts with F, otherwise 12345678000195 becomes 12.345.678/0001-95. A wrong count of digits
// gives an empty field instead of a badly cut mask.
QString documentoPagador(const Cobranca::TituloLote& t)
{
    const QString d = SoNumeros(t.cgcCpf);
    if (t.pessoa.startsWith(QLatin1Char('F')))
        return d.size() == 11 ? d.left(3) + QLatin1Char('.') + d.mid(3, 3) + QLatin1Char('.') + d.mid(6, 3) + QLatin1Char('-') + d.mid(9) : QString();
    return d.size() == 14 ? d.left(2) + QLatin1Char('.') + d.mid(2, 3) + QLatin1Char('.') + d.mid(5, 3) + QLatin1Char('/') + d.mid(8, 4) +
                                QLatin1Char('-') + d.mid(12)
                          : QString();
}

QString arquivo(const QString& pasta, const char* nome) { return QDir(pasta).filePath(QLatin1String(nome)); }

// Waits (steps of `ms`) until the entry file is gone; false when the monitor never took it.
bool esperaRetirada(const QString& entrada, int passos, int ms)
{
    for (int i = 0; i < passos; ++i) {
        if (!QFile::exists(entrada)) return true;
        Dorme(ms);
    }
    // One more look after the last sleep, so a file taken during that final step still counts as
    // received.
    return !QFile::exists(entrada);
}

QString ultimaLinha(const QString& caminho)
{
    QFile f(caminho);
    // A reply file that does not exist yet reads as empty, which Envia takes as "no answer so far"
    // and keeps polling.
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Runs of CR and LF count as one break and empty parts are dropped, so a final line break does
    // not hide the last line with text.
    const QStringList linhas = Codificacao::deWindows1252(f.readAll()).split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    return linhas.isEmpty() ? QString() : linhas.last().trimmed();
}

const QRegularExpression& emailValido()
{
    // The pattern admits no quote, space or control character; ExecutaTitulos relies on this when
    // it puts the trimmed address in the e-mail command without limpo.
    static const QRegularExpression r(QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}$"));
    return r;
}

} // namespace

Configuracao Configuracao::doBanco()
{
    Configuracao c;
    const QString pasta = PegaParametro(QStringLiteral("SI_CAMINHOTXT")).Texto().trimmed();
    c.pasta = pasta.isEmpty() ? QString() : Caminhos::mapeia(pasta);
    // The empty test is needed on its own: QDir with an empty path means the current directory,
    // which would pass as existing. The message shows the parameter as stored, not the mapped
    // path.
    if (c.pasta.isEmpty() || !QDir(c.pasta).exists())
        throw std::runtime_error((QStringLiteral("Caminho inválido!\r") + pasta +
                                  QStringLiteral("\r\rPara mudar o caminho onde serão gravados os arquivos txt´s\rvá em Contas, Configurações."))
                                     .toStdString());
    c.carteira = PegaParametro(QStringLiteral("SI_CARTEIRA")).Texto().trimmed();
    c.carencia = PegaParametro(QStringLiteral("SI_CARENCIA_BOL")).Inteiro(0);
    c.instrucaoMonitor = PegaParametro(QStringLiteral("SI_INSTRUCAO_MONITOR")).Ligado();
    // A blank parameter means a default rate and is not handed to the parser.
    auto taxa = [](const char* chave) {
        const QString t = PegaParametro(QLatin1String(chave)).Texto().trimmed();
        return t.isEmpty() ? Cobranca::Taxa() : Cobranca::Taxa::deTexto(t);
    };
    c.jurosFis = taxa("SI_JUROS_FIS");
    c.multaFis = taxa("SI_MULTA_FIS");
    c.ceJuros = taxa("CE_JUROS");
    c.diasProtesto = PegaParametro(QStringLiteral("SI_DIAS_PROTEST_FIS")).Inteiro(0);
    return c;
}

// Builds one [TituloN] section, lines joined by CR LF. With `fecha` the last line also closes the
// string that ComandoIncluirTitulos opened and adds `tipoSaida` as the second argument, so exactly
// the last section of a command must have it.
QString SecaoTitulo(int n, const Cobranca::TituloLote& t, const QString& nossoNumero, const Configuracao& c, bool fecha, const QString& tipoSaida)
{
    const Cobranca::EnderecoSacado& e = t.endereco;
    // Restores leading zeros lost in the postal code: 1310100 becomes 01310100 and is written
    // below as 01310-100.
    const QString cep = SoNumeros(e.cep).rightJustified(8, QLatin1Char('0'));
    QStringList l;
    l << QStringLiteral("[Titulo%1]").arg(n);
    l << QStringLiteral("NumeroDocumento=") + limpo(t.duplicata);
    l << QStringLiteral("NossoNumero=") + limpo(nossoNumero);
    l << QStringLiteral("Carteira=") + limpo(c.carteira);
    l << QStringLiteral("ValorDocumento=") + reais(t.valor);
    // Exactly 40 characters, padded or cut. The padding comes after limpo because limpo trims the
    // ends.
    l << QStringLiteral("Sacado.NomeSacado=") + limpo(TiraAcentos(t.nome)).leftJustified(40, QLatin1Char(' '), true);
    l << (t.pessoa.startsWith(QLatin1Char('F')) ? QStringLiteral("Sacado.Pessoa=0") : QStringLiteral("Sacado.Pessoa=1"));
    l << QStringLiteral("Sacado.CNPJCPF=") + documentoPagador(t);
    l << QStringLiteral("Sacado.Logradouro=") + limpo(TiraAcentos(e.endereco));
    l << QStringLiteral("Sacado.Numero=") + (e.numeroRua ? QString::number(*e.numeroRua) : QString());
    l << QStringLiteral("Sacado.Bairro=") + limpo(TiraAcentos(e.bairro));
    l << QStringLiteral("Sacado.Complemento=") + limpo(TiraAcentos(e.complemento));
    l << QStringLiteral("Sacado.Cidade=") + limpo(TiraAcentos(e.cidade));
    l << QStringLiteral("Sacado.UF=") + limpo(TiraAcentos(e.estado));
    l << QStringLiteral("Sacado.CEP=") + cep.left(5) + QLatin1Char('-') + cep.mid(5);
    l << QStringLiteral("Sacado.Email=") + limpo(e.email);
    // Two ways to state the charges: as fields of their own, with interest as an amount and the
    // fine as a percentage, or as the title's instruction texts plus an interest amount taken from
    // the other rate.
    if (c.instrucaoMonitor) {
        l << QStringLiteral("ValorMoraJuros=") + reais(Currency::deCentavos(c.jurosFis.centavosDe(t.valor)));
        l << QStringLiteral("PercentualMulta=") + reais(taxaComoValor(c.multaFis));
        l << QStringLiteral("DiasDeProtesto=%1").arg(c.diasProtesto);
    } else {
        QStringList m;
        // The bar separates the messages in the joined line, so one inside a text would split it
        // in two.
        for (const QString& i : t.instrucao) m << limpo(TiraAcentos(i)).remove(QLatin1Char('|'));
        l << QStringLiteral("Mensagem=") + m.join(QLatin1Char('|'));
        l << QStringLiteral("ValorMoraJuros=") + reais(Currency::deCentavos(c.ceJuros.centavosDe(t.valor)));
    }
    const QString f = QStringLiteral("dd/MM/yyyy");
    // Fine and interest start on the day after the grace period: due on 10/03 with 5 days of grace
    // gives 16/03.
    const QDate multa = t.dtVencimento.addDays(c.carencia + 1);
    l << QStringLiteral("Vencimento=") + t.dtVencimento.toString(f);
    l << QStringLiteral("DataMulta=") + multa.toString(f);
    l << QStringLiteral("DataMoraJuros=") + multa.toString(f) + (fecha ? QStringLiteral("\", \"") + tipoSaida + QStringLiteral("\")") : QString());
    return l.join(QStringLiteral("\r\n"));
}

// Opens the quoted argument and numbers the sections from 1, with a blank line between them.
// `nossosNumeros` runs parallel to `titulos`; a position beyond its end yields an empty number.
QString ComandoIncluirTitulos(const std::vector<Cobranca::TituloLote>& titulos, const QStringList& nossosNumeros, const Configuracao& c,
                              const QString& tipoSaida)
{
    QStringList secoes;
    for (size_t i = 0; i < titulos.size(); ++i)
        secoes << SecaoTitulo(int(i) + 1, titulos[i], nossosNumeros.value(int(i)), c, i + 1 == titulos.size(), tipoSaida);
    return QStringLiteral("BOLETO.IncluirTitulos(\"\r\n") + secoes.join(QStringLiteral("\r\n\r\n"));
}

QString ComandoRemessa(const QString& pastaWindows, int64_t numero, bool numeroNoComando)
{
    QString p = pastaWindows;
    if (!p.endsWith(QLatin1Char('\\'))) p += QLatin1Char('\\');
    return QStringLiteral("BOLETO.GerarRemessa(\"") + p + QStringLiteral("remessa\\\",") +
           (numeroNoComando ? QString::number(numero) : QStringLiteral(" 1")) + QLatin1Char(',') +
           QString::number(numero).rightJustified(6, QLatin1Char('0')) + QStringLiteral(".rem )");
}

QString Envia(const QString& pasta, const QString& comando)
{
    const QString entrada = arquivo(pasta, "ENT.TXT"), saida = arquivo(pasta, "SAI.TXT"), provisorio = arquivo(pasta, "PROVISORIO.TXT");
    // Removes the previous reply first, otherwise the polling below would take it for the answer
    // to this command.
    QFile::remove(saida);
    {
        // The command is written under another name and renamed once closed, so the monitor never
        // picks up a half-written entry file. The block ends before the rename to close the file.
        QFile f(provisorio);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(Codificacao::paraWindows1252(comando + QStringLiteral("\r\n"))) < 0)
            throw std::runtime_error(("Não foi possível gravar " + provisorio).toStdString());
    }
    // QFile::rename does not overwrite, so a leftover entry file has to go first.
    QFile::remove(entrada);
    if (!QFile::rename(provisorio, entrada)) throw std::runtime_error(("Não foi possível gravar " + entrada).toStdString());
    if (!esperaRetirada(entrada, 31, 1000)) {
        // Withdraws the command that was not taken, so a monitor started later does not run what
        // the caller was told had failed.
        QFile::remove(entrada);
        throw std::runtime_error(("O monitor não recebeu o comando em 31 segundos. Verifique se ele está em execução e observando a pasta " + pasta)
                                     .toStdString());
    }
    for (int i = 0; i < 91; ++i) {
        const QString r = ultimaLinha(saida);
        if (!r.isEmpty()) return r;
        Dorme(1000);
    }
    throw std::runtime_error("O monitor recebeu o comando mas não respondeu em 91 segundos.");
}

namespace {

// Accepts "sucesso" anywhere in any case, or a reply starting with capital "OK"; anything else is
// thrown with the monitor's own words.
void confirma(const QString& resposta, const QString& oQue)
{
    if (!resposta.toUpper().contains(QLatin1String("SUCESSO")) && !resposta.startsWith(QLatin1String("OK")))
        throw std::runtime_error((oQue + QStringLiteral(": o monitor respondeu \"") + resposta + QLatin1Char('"')).toStdString());
}

} // namespace

QList<int> ExecutaTitulos(const std::vector<Cobranca::TituloLote>& titulos, const QString& tipoSaida)
{
    if (titulos.empty()) throw std::runtime_error("Não há dados!");
    const Configuracao c = Configuracao::doBanco();
    if (c.carencia == -1) throw std::runtime_error("Configure o parâmetro 1161.");
    // Every title is checked before the first command, so one bad address stops the run with
    // nothing sent or stored.
    for (const Cobranca::TituloLote& t : titulos) {
        if (SoNumeros(t.endereco.cep).isEmpty()) throw std::runtime_error(("Cliente:" + t.nome + " sem CEP").toStdString());
        if (tipoSaida == QLatin1String("E") && !emailValido().match(t.endereco.email.trimmed()).hasMatch())
            throw std::runtime_error(("Cliente:" + t.nome + " sem e-mail válido (" + t.endereco.email.trimmed() + ")").toStdString());
    }
    // Our-numbers of the titles without one: SI_NOSSONUM onwards, stored below once sent.
    QStringList nossos;
    int64_t proximo = 0;
    {
        const QString t = PegaParametro(QStringLiteral("SI_NOSSONUM")).Texto().trimmed();
        proximo = t.isEmpty() ? 1 : t.toLongLong();
    }
    // Keeps `nossos` aligned with `titulos`: with the counter at 120, titles numbered blank, 77,
    // blank get 120, 77, 121.
    for (const Cobranca::TituloLote& t : titulos) nossos << (t.nossoNumero.trimmed().isEmpty() ? QString::number(proximo++) : t.nossoNumero.trimmed());

    confirma(Envia(c.pasta, QStringLiteral("BOLETO.LimparLista")), QStringLiteral("BOLETO.LimparLista"));
    QList<int> feitos;
    auto guarda = [&](size_t de, size_t ate) {
        // The numbers sent become the instalments' and the counter moves past them, in one
        // transaction, under the counter's lock.
        LoteBoleta::ComContadores([&] {
            int64_t contador = LoteBoleta::TravaContador(QStringLiteral("SI_NOSSONUM"), 1);
            for (size_t i = de; i < ate; ++i) {
                if (!titulos[i].nossoNumero.trimmed().isEmpty()) continue;
                // The condition on NOSSONUMERO leaves alone a row that has received a number
                // meanwhile.
                dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET NOSSONUMERO = ? WHERE ID_CONTA = ? AND (NOSSONUMERO IS NULL OR TRIM(NOSSONUMERO) = '')"),
                               {nossos[int(i)], qint64(titulos[i].idConta)});
                // The counter never goes back: after sending 121 it becomes 122, but stays at 125
                // if it was already there.
                contador = std::max<int64_t>(contador, nossos[int(i)].toLongLong() + 1);
            }
            LoteBoleta::GravaContador(QStringLiteral("SI_NOSSONUM"), contador);
        });
    };
    // Other outputs go as one command with all titles, and their numbers are stored once it is
    // confirmed. Unlike the e-mail path, no status is changed here.
    if (tipoSaida != QLatin1String("E")) {
        std::vector<Cobranca::TituloLote> todos(titulos.begin(), titulos.end());
        confirma(Envia(c.pasta, ComandoIncluirTitulos(todos, nossos, c, tipoSaida)), QStringLiteral("BOLETO.IncluirTitulos"));
        guarda(0, titulos.size());
        for (const Cobranca::TituloLote& t : titulos) feitos << int(t.idConta);
        return feitos;
    }
    // One e-mail per run of neighbouring titles of the same customer, so the titles must come
    // grouped: customers 5, 5, 9, 5 would make three e-mails.
    for (size_t i = 0; i < titulos.size();) {
        size_t fim = i;
        while (fim < titulos.size() && titulos[fim].idCliFor == titulos[i].idCliFor) ++fim;
        std::vector<Cobranca::TituloLote> cliente(titulos.begin() + qsizetype(i), titulos.begin() + qsizetype(fim));
        // The first customer uses the list already cleared above; later ones need it emptied, or
        // the previous customer's titles would still be in it.
        if (i > 0) confirma(Envia(c.pasta, QStringLiteral("BOLETO.LimparLista")), QStringLiteral("BOLETO.LimparLista"));
        confirma(Envia(c.pasta, ComandoIncluirTitulos(cliente, nossos.mid(int(i), int(fim - i)), c, tipoSaida)), QStringLiteral("BOLETO.IncluirTitulos"));
        guarda(i, fim);
        const QString para = titulos[i].endereco.email.trimmed();
        const QString r = Envia(c.pasta, QStringLiteral("BOLETO.EnviarEmail(\"") + para + QStringLiteral("\")"));
        // Stricter than confirma: a plain "OK" counts as not sent. Throwing here leaves this
        // customer's numbers stored but its status unchanged, while customers handled before keep
        // both.
        if (!r.toUpper().contains(QLatin1String("SUCESSO")))
            throw std::runtime_error(("E-mail de " + titulos[i].nome + " não enviado: o monitor respondeu \"" + r + "\"").toStdString());
        QList<int> ids;
        for (size_t k = i; k < fim; ++k) ids << int(titulos[k].idConta);
        LoteBoleta::AlteraStatusLote(ids, QStringLiteral("F"));
        feitos += ids;
        i = fim;
    }
    return feitos;
}

QString ExecutaRemessa(bool numeroNoComando)
{
    const Configuracao c = Configuracao::doBanco();
    // The command needs the path as stored in the parameter, while the exchange files go through
    // the mapped c.pasta.
    const QString pastaWindows = PegaParametro(QStringLiteral("SI_CAMINHOTXT")).Texto().trimmed();
    const QString t = PegaParametro(QStringLiteral("SI_NUMREMESSA")).Texto().trimmed();
    const int64_t numero = t.isEmpty() ? 1 : t.toLongLong();
    const QString r = Envia(c.pasta, ComandoRemessa(pastaWindows, numero, numeroNoComando));
    confirma(r, QStringLiteral("BOLETO.GerarRemessa"));
    LoteBoleta::ComContadores([&] {
        const int64_t atual = LoteBoleta::TravaContador(QStringLiteral("SI_NUMREMESSA"), numero);
        // Reached only after a confirmed remittance, so a refused one leaves its number for the
        // next attempt. The larger value wins if the counter has moved further meanwhile.
        LoteBoleta::GravaContador(QStringLiteral("SI_NUMREMESSA"), std::max(atual, numero + 1));
    });
    QString p = pastaWindows;
    if (!p.endsWith(QLatin1Char('\\'))) p += QLatin1Char('\\');
    // Must follow the naming in ComandoRemessa, since this is the path, in Windows form, of the
    // file the monitor was told to write.
    return p + QStringLiteral("remessa\\") + QString::number(numero).rightJustified(6, QLatin1Char('0')) + QStringLiteral(".rem");
}

} // namespace MonitorBoleto
