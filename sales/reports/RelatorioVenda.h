#pragma once
// What the sales report windows share: the period and its condition on the chosen date column,
// the statement run with its values bound (and copied to the main window's SQL trace), the empty
// result message, the page frame with the company and the logo, and the filter window itself (the
// period, the lookups that Delete clears, "Sair Logomarca", "&Imprimir" and "&Fechar").

#include "platform/data/Campo.h"
#include "platform/data/ConsultaSql.h"
#include "platform/report/Definicao.h"
#include "platform/report/Pagina.h"

#include <QDate>
#include <QDialog>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

class DataSet;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace RelatorioVenda {

// The message of a report that found nothing.
QString SemDados();

// A date edit that was emptied: the reports without "Limpar Datas" compare with this date.
QDate DataVazia();

// The period condition on `coluna` (a fixed column name of the statement). With both dates: the
// column between them, both included. With `aberto` (windows whose dates may be cleared): only the
// start gives column >= start, only the end column <= end, neither no condition. Without it an
// empty date counts as DataVazia().
void CondicaoPeriodo(ConsultaSql& consulta, const QString& coluna, const QDate& inicio, const QDate& fim, bool aberto = false);

// "dd/mm/yyyy à dd/mm/yyyy".
QString TextoPeriodo(const QDate& inicio, const QDate& fim);

// Runs the statement with its values bound, after copying its text to the main window's SQL trace.
// Throws std::runtime_error with the database's text.
QSqlQuery Abre(const ConsultaSql& consulta);

// The column-choice export window over rows computed by a report: the fields in order (the
// first `ultimoCampo` + 1 offered by their labels), `campoProgresso` shown while writing.
struct CampoExportacao {
    const char* nome;
    const char* rotulo;
    int tipo;   // TipoCampo
};
void Exporta(QWidget* dono, const std::vector<CampoExportacao>& campos, const std::vector<QVariantList>& linhas, int ultimoCampo,
             int campoProgresso);

// An in-memory list for the generic columnar printout (AbreImpressao): the columns in order, each
// with its label, width in characters (0: carried for the breaks, not printed) and mask; `soma`
// columns are totalled. `preenche` appends the
// rows (the summed columns become read-only, as the printout wants them, after it).
struct ColunaLista {
    QString nome;
    TipoCampo tipo;
    QString rotulo;
    int largura;
    QString mascara;
    bool soma;
};
std::unique_ptr<DataSet> ListaImpressao(const std::vector<ColunaLista>& colunas, const std::function<void(DataSet&)>& preenche);

// The lines of activity that have the services reports (technical assistance, workshops).
bool TemServicos();

// Narrows columns (anything with a `largura` in mm, laid 1 mm apart) to the width of a portrait page.
template <class Coluna>
void CabeNaPagina(std::vector<Coluna>& colunas, double pagina = 190)
{
    double largura = 0;
    for (const Coluna& c : colunas) largura += c.largura + 1;
    if (largura > pagina)
        for (Coluna& c : colunas) c.largura *= pagina / largura;
}

// A page frame: company name, title and (when asked and configured) the logo at the top; print date
// and page number at the foot.
Relatorio::Definicao NovoRelatorio(const QString& titulo, bool logomarca, bool paisagem = false);

// The laid-out report in the preview, or the empty-result message when it has no row; false then.
bool Mostra(const Relatorio::Definicao& definicao, const QString& legenda);

} // namespace RelatorioVenda

// The filter window every sales report is built on. Subclasses add their filters to `filtros`
// and do their run in imprime(); the button is disabled while it runs and errors end up in the
// error box with the window left open.
class JanelaRelatorioVenda : public QDialog {
    Q_OBJECT
public:
    JanelaRelatorioVenda(QWidget* owner, const QString& nome, const QString& legenda);

    QLineEdit* dtInicial = nullptr;
    QLineEdit* dtFinal = nullptr;
    QCheckBox* cbLogomarca = nullptr;   // "Sair Logomarca"
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnFechar = nullptr;

    // The dates typed: an invalid date when the edit is empty or incomplete.
    QDate inicio() const;
    QDate fim() const;
    static void mostraData(QLineEdit* edit, const QDate& data);

protected:
    virtual void imprime() = 0;
    // A date edit typed over "dd/mm/aaaa".
    QLineEdit* campoData(const char* nome);
    // A register list (key, name) with an empty first choice; Delete and Backspace clear it.
    QComboBox* lista(const char* nome, const QString& sql);
    // The staff list for a seller filter: active employees, all of them after "Exibir demitidos";
    // by name, or by nickname with `apelido`.
    QComboBox* listaFuncionarios(const char* nome, QPushButton** exibeDemitidos, bool apelido = false);
    QComboBox* opcoes(const char* nome, const QStringList& itens, int atual = 0);
    QCheckBox* marca(const char* nome, const QString& texto, bool marcada);
    // "Incluir Peças de OS": shown, and ticked, only for the lines of activity that have the
    // services reports (technical assistance, workshops).
    QCheckBox* marcaPecasOS();
    // An extra button before "&Fechar".
    QPushButton* botao(const char* nome, const QString& legenda);

    QVBoxLayout* principal = nullptr;
    QFormLayout* filtros = nullptr;
    QHBoxLayout* botoes = nullptr;
};
