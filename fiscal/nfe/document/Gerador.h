#pragma once
// TGerador: the single text builder behind every XML document the engine writes. A writer calls it
// group by group and element by element; each element is rendered, checked (format, size,
// occurrence) and appended, and every broken rule becomes an alert line instead of a failure.
// A document is well formed when the writer finishes with an empty alert list.

#include "platform/core/Currency.h"

#include <QString>
#include <QStringList>
#include <variant>

namespace nfe {

enum class TFormatoCampo : uint8_t {
    fcTexto, fcInteiro, fcData, fcDataHora, fcNumerico, fcDecimal2, fcDecimal3, fcDecimal4, fcDecimal6,
    fcDecimal8, fcDecimal10, fcHora, fcDataSemSeparador, fcHoraSemSeparador, fcDataBR, fcSemFormato,
    fcLogico, fcTextoOriginal, fcTextoZeros
};

// The value of an element, passed with its natural type. Date and time kinds read a double as a
// TDateTime (days from 30/12/1899).
class TValorCampo {
public:
    TValorCampo(const QString& t) : m_v(t) {}
    TValorCampo(const char* t) : m_v(QString::fromUtf8(t)) {}
    TValorCampo(int i) : m_v(qint64(i)) {}
    TValorCampo(qint64 i) : m_v(i) {}
    TValorCampo(double d) : m_v(d) {}
    TValorCampo(Currency c) : m_v(c) {}
    TValorCampo(bool b) : m_v(qint64(b ? 1 : 0)) {}

    const std::variant<QString, qint64, double, Currency>& valor() const { return m_v; }
    QString comoTexto() const;

private:
    std::variant<QString, qint64, double, Currency> m_v;
};

struct TGeradorOpcoes {
    QChar DecimalChar = QLatin1Char('.');
    bool SomenteValidar = false;
    bool IdentarXML = false;
    bool RetirarEspacos = true;
    bool RetirarAcentos = true;
    int NivelIdentacao = 0;
    int TamanhoIdentacao = 3;
    bool SuprimirDecimais = false;
    bool TagVaziaNoFormatoResumido = true;
    QString FormatoAlerta = QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
    QString QuebraLinha;
};

// The alert texts of the generator.
inline const QString kMsgNenhumValor = QStringLiteral("Nenhum valor informado");
inline const QString kMsgMenorMinimo = QStringLiteral("Tamanho menor que o mínimo permitido");
inline const QString kMsgMaiorMaximo = QStringLiteral("Tamanho maior que o máximo permitido");
inline const QString kMsgConteudoInvalido = QStringLiteral("Conteúdo inválido");

class TGerador {
public:
    QString ArquivoFormatoXML;
    QString ArquivoFormatoTXT;
    QStringList LayoutArquivoTXT;     // empty: no TXT output
    QStringList ListaDeAlertas;
    QString TagNivel;
    QString IDNivel;
    TGeradorOpcoes Opcoes;
    QString Prefixo;
    QString IgnorarTagNivel;
    QString IgnorarTagIdentacao;

    // Opens ("ide", "infNFe versao=\"4.00\" Id=\"...\"") or closes ("/ide") a group; a text ending in
    // "/" is a self-closing element.
    void GravarGrupo(const QString& grupo, const QString& id = QString(), bool identar = true);
    // Renders, checks and writes one element. Occurrence: 1 required, 0 optional, negative suppressed.
    void GravarCampo(TFormatoCampo formato, const QString& id, const QString& tag, int minimo, int maximo,
                     int ocorrencia, const TValorCampo& valor, const QString& descricao = QString(),
                     bool escapar = true, const QString& atributo = QString());
    // Writes CNPJ or CPF, chosen by the digit count of `documento`.
    void GravarCampoCNPJCPF(const QString& idCNPJ, const QString& idCPF, const QString& documento,
                            bool obrigatorio = true, bool preencheZeros = true);
    // Writes CNPJ for Brazil (1058), an empty required CNPJ for any other country.
    void GravarCampoCNPJ(const QString& id, const QString& cnpj, int codigoPais, bool obrigatorio);
    // Adds one alert line when the alert text is not blank.
    void GravarAlerta(const QString& id, const QString& tag, const QString& descricao, const QString& alerta);
    // Appends text unchanged.
    void GravarTexto(const QString& texto) { ArquivoFormatoXML += texto; }
    void FinalizarTXT(const QString& idDocumento);

    // Clears output, alerts and the open-group path (the indentation level is kept).
    void Limpar();

private:
    void escreveElemento(const QString& tag, const QString& atributo, const QString& texto, bool vazio);
    void preencheTXT(const QString& tag, const QString& valor);
    void iniciaGrupoTXT(const QString& id, const QString& grupo);
};

// Renders a number with exactly `casas` decimals, rounded half away from zero, "." or `separador`.
QString FormatarDecimal(Currency valor, int casas, QChar separador = QLatin1Char('.'));
QString FormatarDecimal(double valor, int casas, QChar separador = QLatin1Char('.'));

} // namespace nfe
