/*
 * Drives one generation of a SPED file: settings are copied into the blocks of m_elos and into
 * m_bloco9, IniciaGeracao checks the period and opens the output, gravaElo writes the blocks in
 * chain order, and GravaBloco_9 adds the totals and confirms the file. An exception while blocks
 * are written ends the generation at once through protegido, whereas a reported message is
 * collected in m_relatados and refuses the file only when block 9 is written. Success, failure and
 * cancelling all pass through terminaGeracao, which empties the blocks, so records must be given
 * again for the next run.
 */
#include "fiscal/files/sped/ComponenteSped.h"

#include "platform/core/ArquivoAtomico.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

namespace Sped {

ComponenteSped::ComponenteSped()
{
    m_txt.SetLinhasBuffer(1000);
    // The lambda keeps this, so a copied component would report into the original; the header
    // forbids copying.
    m_txt.OnError = [this](const QString& m) { relata(m); };
    const QString pasta = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    SetPath(pasta);
}

// Defined here because unique_ptr needs the complete ArquivoAtomico to delete it, and the header
// only declares the name.
ComponenteSped::~ComponenteSped() = default;

void ComponenteSped::SetPath(const QString& valor)
{
    QString v = valor.trimmed();
    if (v.isEmpty()) throw EFisSPEDFiscalException(QStringLiteral("Campo não pode ser vazio!"));
    // NomeCompleto simply joins path and name, so the path must end in a separator: "/tmp/efd"
    // becomes "/tmp/efd/".
    if (!v.endsWith(u'/') && !v.endsWith(u'\\')) v += u'/';
    m_path = v;
}

void ComponenteSped::SetArquivo(const QString& valor)
{
    if (valor == m_arquivo) return;
    // The later of the two kinds of separator wins: "C:/sped/jan.txt" gives the path "C:/sped/"
    // and the name "jan.txt". A value that ends in a separator leaves an empty name, which
    // IniciaGeracao refuses.
    const qsizetype barra = std::max(valor.lastIndexOf(u'/'), valor.lastIndexOf(u'\\'));
    if (barra >= 0) {
        SetPath(valor.left(barra + 1));
        m_arquivo = valor.mid(barra + 1);
    } else {
        m_arquivo = valor;
    }
}

void ComponenteSped::aplicaConfiguracao(TFisSPED& b)
{
    b.Delimitador = m_delimitador;
    b.ReplaceDelimitador = m_replace;
    b.TrimString = m_trim;
    b.CurMascara = m_mascara;
    b.OnError = [this](const QString& m) { relata(m); };
    b.DT_INI = m_dtIni;
    b.DT_FIN = m_dtFin;
}

void ComponenteSped::SetDelimitador(const QString& valor)
{
    if (valor.isEmpty()) throw EFisSPEDFiscalException(QStringLiteral("Campo não pode ser vazio!"));
    m_delimitador = valor;
    for (Elo& e : m_elos) aplicaConfiguracao(*e.bloco);
    aplicaConfiguracao(m_bloco9);
}

void ComponenteSped::SetReplaceDelimitador(bool valor)
{
    m_replace = valor;
    for (Elo& e : m_elos) aplicaConfiguracao(*e.bloco);
    aplicaConfiguracao(m_bloco9);
}

void ComponenteSped::SetTrimString(bool valor)
{
    m_trim = valor;
    for (Elo& e : m_elos) aplicaConfiguracao(*e.bloco);
    aplicaConfiguracao(m_bloco9);
}

void ComponenteSped::SetCurMascara(const QString& valor)
{
    if (valor.isEmpty()) throw EFisSPEDFiscalException(QStringLiteral("Campo não pode ser vazio!"));
    // Numbers are always written with a decimal comma, without grouping and with the decimals each field
    // declares; a picture that would drop the comma ("#") or group thousands would make the file invalid.
    static const QRegularExpression aceita(QStringLiteral("^#*0\\.0+$"));
    // "#0.00" and "0.000" pass; "#,##0.00" and "#.##" do not.
    if (!aceita.match(valor).hasMatch())
        throw EFisSPEDFiscalException(QStringLiteral("A máscara \"%1\" não serve ao SPED: os valores são gravados com vírgula "
                                                     "decimal, sem separador de milhar, com as casas decimais de cada campo.")
                                          .arg(valor));
    m_mascara = valor;
    for (Elo& e : m_elos) aplicaConfiguracao(*e.bloco);
    aplicaConfiguracao(m_bloco9);
}

void ComponenteSped::SetOnError(TErrorEvent valor)
{
    m_onError = std::move(valor);
    for (Elo& e : m_elos) aplicaConfiguracao(*e.bloco);
    aplicaConfiguracao(m_bloco9);
}

void ComponenteSped::relata(const QString& msg)
{
    // Stored before the caller's handler runs, so the message is kept even if the handler throws.
    m_relatados << msg;
    if (m_onError) m_onError(msg);
}

void ComponenteSped::SetDT_INI(const QDate& d)
{
    m_dtIni = d;
    for (Elo& e : m_elos) e.bloco->DT_INI = d;
    m_bloco9.DT_INI = d;
    periodoAlterado();
}

void ComponenteSped::SetDT_FIN(const QDate& d)
{
    m_dtFin = d;
    for (Elo& e : m_elos) e.bloco->DT_FIN = d;
    m_bloco9.DT_FIN = d;
    periodoAlterado();
}

void ComponenteSped::preparaBloco(TFisSPED& b)
{
    aplicaConfiguracao(b);
    b.SetNomeArquivo(m_txt.NomeArquivo());
    b.SetLinhasBuffer(m_txt.LinhasBuffer());
    b.BlocoEscrito = false;
    b.DescartaLinhas();
    // The block gets a plain pointer; m_saida stays the owner, and terminaGeracao takes the
    // pointer back before destroying it.
    b.SetSaida(m_saida.get());
}

void ComponenteSped::IniciaGeracao()
{
    // A second call during an open generation changes nothing: the output and the messages
    // collected so far stay.
    if (m_iniciada) return;
    if (!m_dtIni.isValid()) throw EFisSPEDFiscalException(QStringLiteral("Informe a data inicial das informações contidas no arquivo!"));
    if (!m_dtFin.isValid()) throw EFisSPEDFiscalException(QStringLiteral("Informe a data final das informações contidas no arquivo!"));
    if (m_arquivo.trimmed().isEmpty() || m_path.trimmed().isEmpty())
        throw EFisSPEDFiscalException(QStringLiteral("Caminho ou nome do arquivo não informado!"));
    m_txt.SetNomeArquivo(NomeCompleto());
    m_txt.DescartaLinhas();
    // The file already at the target (last month's good one) stays until the new one is complete;
    // the temporary files a killed run left behind are removed when the new one is opened.
    m_saida = std::make_unique<ArquivoAtomico>(NomeCompleto());
    m_saida->abre();
    for (Elo& e : m_elos) {
        preparaBloco(*e.bloco);
        e.bloco->ZeraQtdLinhas();
    }
    preparaBloco(m_bloco9);

    // From here on problems are reported and not thrown, so one run can list several of them.
    m_relatados.clear();
    if (m_dtIni.day() != 1)
        reporta(QStringLiteral("CHECAGEM INICIAL: A data inicial deve corresponder ao primeiro dia do mês informado!"));
    if (m_dtFin < m_dtIni) reporta(QStringLiteral("CHECAGEM INICIAL: A data final deve se maior que a data inicial!"));
    checagensIniciais();
    if (m_dtFin.day() != m_dtFin.daysInMonth())
        reporta(QStringLiteral("CHECAGEM INICIAL: A data final deve corresponder ao último dia do mês informado!"));
    if (m_dtFin.year() != m_dtIni.year() || m_dtFin.month() != m_dtIni.month())
        reporta(QStringLiteral("CHECAGEM INICIAL: O período do arquivo (%1 a %2) deve estar dentro de um único mês!")
                    .arg(m_dtIni.toString(QStringLiteral("dd/MM/yyyy")), m_dtFin.toString(QStringLiteral("dd/MM/yyyy"))));

    m_9900.clear();
    m_iniciada = true;
}

template <typename F>
void ComponenteSped::protegido(F&& f)
{
    try {
        f();
    } catch (...) {
        // Calls nest (GravaBloco_9 into gravaElo, gravaElo into its predecessor), so this can run
        // once per level; after the first time m_iniciada is already false and m_saida null.
        terminaGeracao();
        throw;
    }
}

void ComponenteSped::terminaGeracao()
{
    LimpaBlocos();
    m_txt.DescartaLinhas();
    m_iniciada = false;
    // The pointers lent to the blocks are cleared before reset destroys their target. m_relatados
    // is left alone, so MensagensDaGeracao can still be read afterwards.
    for (Elo& e : m_elos) e.bloco->SetSaida(nullptr);
    m_bloco9.SetSaida(nullptr);
    m_saida.reset();   // an unfinished file is dropped; the one already at the target stays
}

void ComponenteSped::LimpaBlocos()
{
    for (Elo& e : m_elos) e.bloco->LimpaRegistros();
    m_bloco9.LimpaRegistros();
    aposLimpar();
}

void ComponenteSped::gravaElo(int indice, bool fecha)
{
    Elo& e = m_elos[size_t(indice)];
    if (e.bloco->BlocoEscrito) return;
    protegido([&] {
        if (!m_iniciada) throw EFisSPEDFiscalException(QStringLiteral("Métodos \"IniciaGeracao\" não foi executado"));
        // The predecessor is closed for good, even one written in slices so far, since its closing
        // line must come before this block's opening.
        if (e.anterior >= 0 && !m_elos[size_t(e.anterior)].bloco->BlocoEscrito) gravaElo(e.anterior, true);
        if (e.condicao && !e.condicao()) {
            if (e.bloco->TemRegistrosInformados()) {
                // The records are dropped here, but the message makes GravaBloco_9 refuse the
                // file, so they do not vanish unnoticed.
                reporta(QStringLiteral("Bloco %1: os registros informados não foram gravados: o bloco não faz parte deste "
                                       "arquivo.").arg(e.bloco->Abertura().codigo().left(1)));
                e.bloco->LimpaRegistros();
                e.bloco->SetSaida(m_saida.get());
                if (e.condicao()) return gravaElo(indice, fecha);   // without its records the block is written empty
            }
            if (e.marcaSemCondicao) {
                e.bloco->DescartaLinhas();
                e.bloco->BlocoEscrito = true;
            }
            return;
        }
        // A block written whole that says it has data but holds no record is written as without data.
        const bool inteiro = fecha || !e.fatiavel;
        if (inteiro && !e.bloco->AberturaEscrita() && e.bloco->IND_MOV() == 0 && !e.bloco->TemRegistros()) e.bloco->SetIND_MOV(1);
        // A block said to be without data (IND_MOV 1) never drops the records put into it.
        if (e.bloco->IND_MOV() != 0 && e.bloco->TemRegistrosInformados())
            throw EFisSPEDFiscalException(
                QStringLiteral("Bloco %1: o registro %2 indica bloco sem dados (IND_MOV 1), mas o bloco contém registros. "
                               "Nenhum arquivo foi gravado.").arg(e.bloco->Abertura().codigo().left(1), e.bloco->Abertura().codigo()));
        if (inteiro && !e.obrigatorio.isEmpty() && !e.bloco->AberturaEscrita() &&
            (e.bloco->IND_MOV() != 0 || e.bloco->Abertura().lista(e.obrigatorio).empty()))
            throw EFisSPEDFiscalException(QStringLiteral("Bloco %1: o registro %2 é obrigatório e o bloco não o contém. "
                                                         "Nenhum arquivo foi gravado.")
                                              .arg(e.bloco->Abertura().codigo().left(1), e.obrigatorio));
        e.bloco->EscreveAbertura();
        // A block without data is closed even when a slice was asked for. Otherwise a slice leaves
        // BlocoEscrito false, and the next call continues the same block.
        const bool fechar = inteiro || e.bloco->IND_MOV() != 0;
        if (fechar) {
            e.bloco->EscreveFechamento();
            for (auto& entrada : e.bloco->Entradas9900()) m_9900.push_back(std::move(entrada));
        }
        e.bloco->GravaArquivo();
        e.bloco->DescartaLinhas();
        e.bloco->BlocoEscrito = fechar;
    });
}

void ComponenteSped::GravaBloco_9()
{
    if (m_bloco9.BlocoEscrito) return;
    protegido([&] {
        if (!m_iniciada) throw EFisSPEDFiscalException(QStringLiteral("Métodos \"IniciaGeracao\" não foi executado"));
        // Writing the last link pulls in the earlier ones through anterior; the chain must hold at
        // least one block.
        gravaElo(int(m_elos.size()) - 1, true);
        TFisSPED& b = m_bloco9;
        b.AdicionaLinha(b.FormataTexto(QStringLiteral("9001")) + b.FormataInteiro(0));
        m_9900.emplace_back(QStringLiteral("9001"), 1);
        // The 9900 lines count themselves. With 10 entries from the blocks, 9001 makes 11, and
        // this entry plus those of 9990 and 9999 make 14, so the count is 11 + 1 + 2 = 14.
        m_9900.emplace_back(QStringLiteral("9900"), int(m_9900.size()) + 1 + 2);
        m_9900.emplace_back(QStringLiteral("9990"), 1);
        m_9900.emplace_back(QStringLiteral("9999"), 1);
        for (const auto& [reg, qtd] : m_9900)
            b.AdicionaLinha(b.FormataTexto(QStringLiteral("9900")) + b.FormataTexto(reg) + b.FormataInteiro(qtd));
        const int qtdLin9 = 1 + int(m_9900.size()) + 2;
        b.AdicionaLinha(b.FormataTexto(QStringLiteral("9990")) + b.FormataInteiro(qtdLin9));
        int64_t total = qtdLin9;
        for (Elo& e : m_elos)
            if (e.bloco->BlocoEscrito) total += e.bloco->QtdLinhas();
        b.AdicionaLinha(b.FormataTexto(QStringLiteral("9999")) + b.FormataInteiro(total));
        if (!m_relatados.isEmpty()) {
            // A check that only reported stops the file as a refusal does, with its own message.
            QString msg = m_relatados.first();
            if (m_relatados.size() > 1) msg += QStringLiteral("\n(e mais %1 erro(s) listado(s))").arg(m_relatados.size() - 1);
            throw EFisSPEDFiscalException(msg + QStringLiteral("\nNenhum arquivo foi gravado."));
        }
        b.GravaArquivo();
        b.DescartaLinhas();
        b.BlocoEscrito = true;
        // Confirmed only after the last line is written; until then the previous file is still at
        // the target.
        m_saida->confirma();
    });
    // The file is complete: the generation ends here, so that the next one starts afresh.
    terminaGeracao();
}

void ComponenteSped::GeraArquivoTXT()
{
    protegido([&] {
        // Started inside protegido, so a failure after the output is opened also drops the
        // temporary file.
        IniciaGeracao();
        gravaTudo();
    });
    terminaGeracao();
}

void ComponenteSped::CancelaGeracao() { terminaGeracao(); }

} // namespace Sped
