#include "fiscal/files/sped/ComponenteSped.h"

#include "platform/core/ArquivoAtomico.h"

#include <QCoreApplication>
#include <QDir>

namespace Sped {

ComponenteSped::ComponenteSped()
{
    m_txt.SetLinhasBuffer(1000);
    const QString pasta = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    SetPath(pasta);
}

ComponenteSped::~ComponenteSped() = default;

void ComponenteSped::SetPath(const QString& valor)
{
    QString v = valor.trimmed();
    if (v.isEmpty()) throw EFisSPEDFiscalException(QStringLiteral("Campo não pode ser vazio!"));
    if (!v.endsWith(u'/') && !v.endsWith(u'\\')) v += u'/';
    m_path = v;
}

void ComponenteSped::SetArquivo(const QString& valor)
{
    if (valor == m_arquivo) return;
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
    b.OnError = m_onError;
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
    if (valor.isEmpty())
        throw EFisSPEDFiscalException(QStringLiteral("Campo não pode ser vazio! Para deixar sem mascara digite #"));
    m_mascara = valor;
    for (Elo& e : m_elos) aplicaConfiguracao(*e.bloco);
    aplicaConfiguracao(m_bloco9);
}

void ComponenteSped::SetOnError(TErrorEvent valor)
{
    m_onError = std::move(valor);
    m_txt.OnError = m_onError;
    for (Elo& e : m_elos) aplicaConfiguracao(*e.bloco);
    aplicaConfiguracao(m_bloco9);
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
    b.Linhas.clear();
    b.SetSaida(m_saida.get());
}

void ComponenteSped::IniciaGeracao()
{
    if (m_iniciada) return;
    if (!m_dtIni.isValid()) throw EFisSPEDFiscalException(QStringLiteral("Informe a data inicial das informações contidas no arquivo!"));
    if (!m_dtFin.isValid()) throw EFisSPEDFiscalException(QStringLiteral("Informe a data final das informações contidas no arquivo!"));
    if (m_arquivo.trimmed().isEmpty() || m_path.trimmed().isEmpty())
        throw EFisSPEDFiscalException(QStringLiteral("Caminho ou nome do arquivo não informado!"));
    m_txt.SetNomeArquivo(NomeCompleto());
    m_txt.ApagaArquivo();
    m_saida = std::make_unique<ArquivoAtomico>(NomeCompleto());
    m_saida->abre();
    for (Elo& e : m_elos) {
        preparaBloco(*e.bloco);
        e.bloco->ZeraQtdLinhas();
    }
    preparaBloco(m_bloco9);

    if (m_dtIni.day() != 1)
        reporta(QStringLiteral("CHECAGEM INICIAL: A data inicial deve corresponder ao primeiro dia do mês informado!"));
    if (m_dtFin < m_dtIni) reporta(QStringLiteral("CHECAGEM INICIAL: A data final deve se maior que a data inicial!"));
    checagensIniciais();
    if (m_dtFin.day() != m_dtFin.daysInMonth())
        reporta(QStringLiteral("CHECAGEM INICIAL: A data final deve corresponder ao último dia do mês informado!"));

    m_9900.clear();
    m_iniciada = true;
}

template <typename F>
void ComponenteSped::protegido(F&& f)
{
    try {
        f();
    } catch (...) {
        terminaGeracao();
        throw;
    }
}

void ComponenteSped::terminaGeracao()
{
    LimpaBlocos();
    m_txt.Linhas.clear();
    m_iniciada = false;
    for (Elo& e : m_elos) e.bloco->SetSaida(nullptr);
    m_bloco9.SetSaida(nullptr);
    m_saida.reset();   // an unfinished file is dropped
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
        if (e.anterior >= 0 && !m_elos[size_t(e.anterior)].bloco->BlocoEscrito) gravaElo(e.anterior, true);
        if (e.condicao && !e.condicao()) {
            if (e.marcaSemCondicao) {
                e.bloco->Linhas.clear();
                e.bloco->BlocoEscrito = true;
            }
            return;
        }
        // A block written whole that says it has data but holds no record is written as without data.
        const bool inteiro = fecha || !e.fatiavel;
        if (inteiro && !e.bloco->AberturaEscrita() && e.bloco->IND_MOV() == 0 && !e.bloco->TemRegistros()) e.bloco->SetIND_MOV(1);
        e.bloco->EscreveAbertura();
        const bool fechar = inteiro || e.bloco->IND_MOV() != 0;
        if (fechar) {
            e.bloco->EscreveFechamento();
            for (auto& entrada : e.bloco->Entradas9900()) m_9900.push_back(std::move(entrada));
        }
        e.bloco->GravaArquivo();
        e.bloco->Linhas.clear();
        e.bloco->BlocoEscrito = fechar;
    });
}

void ComponenteSped::GravaBloco_9()
{
    if (m_bloco9.BlocoEscrito) return;
    protegido([&] {
        if (!m_iniciada) throw EFisSPEDFiscalException(QStringLiteral("Métodos \"IniciaGeracao\" não foi executado"));
        gravaElo(int(m_elos.size()) - 1, true);
        TFisSPED& b = m_bloco9;
        b.AdicionaLinha(b.FormataTexto(QStringLiteral("9001")) + b.FormataInteiro(0));
        m_9900.emplace_back(QStringLiteral("9001"), 1);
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
        b.GravaArquivo();
        b.Linhas.clear();
        b.BlocoEscrito = true;
        m_saida->confirma();
    });
    // The file is complete: the generation ends here, so that the next one starts afresh.
    terminaGeracao();
}

void ComponenteSped::GeraArquivoTXT()
{
    protegido([&] {
        IniciaGeracao();
        gravaTudo();
    });
    terminaGeracao();
}

void ComponenteSped::CancelaGeracao() { terminaGeracao(); }

} // namespace Sped
