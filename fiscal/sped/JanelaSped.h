#pragma once
// What the two SPED windows share: the writer's settings, the state list, the date pickers, the
// list of rejected documents and the view of the written file.

#include "platform/ui/Componentes.h"

#include <QDate>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class DataSet;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace Sped {
class ComponenteSped;
}
namespace SpedFiscal {
struct ErroValidacao;
}

namespace JanelaSped {

QDateEdit* campoData(QWidget* dono, const char* nome, const QString& formato = QStringLiteral("dd/MM/yyyy"));
// The 27 states, "AC" to "TO" in the order of their names ("MG" at 12).
const QStringList& Estados();
QFont FonteFixa();
// The "Arquivo" group both windows open with, in this order: "Nome do Arquivo" (`arquivo` in the
// user's documents folder at first, given to the writer as it is typed: a name with a folder writes
// there), "Estado" (the emitter's), "Dt.Inicial" and "Dt.Final" (the server's day) and "Buffer
// Linhas" (1000). A window adds its own rows with `linhas->insertRow`.
struct GrupoArquivo {
    QGroupBox* grupo;
    QFormLayout* linhas;
    QLineEdit* arquivo;
    QComboBox* estado;
    QDateEdit *inicio, *fim;
    QLineEdit* buffer;
};
// The window disconnects `arquivo` from itself when it goes (the writer is gone before the edit).
GrupoArquivo CriaGrupoArquivo(QWidget* janela, Sped::ComponenteSped& escritor, const QString& arquivo);
// A block button's click: the button goes off and `proximo` (when given) on, then the block is
// filled (nothing for a block without records); a refusal is shown in the error box.
void PreencheBloco(QPushButton* botao, QPushButton* proximo, const std::function<void()>& preenche);
// The error list ("memoError") and the written file's view ("memoTXT": fixed font, no wrap), read-only.
void CriaVisoes(QWidget* janela, QPlainTextEdit*& erros, QPlainTextEdit*& arquivo);
// Delimiter "|", trimmed texts, mask "#0.00", the error messages to `erro`.
void ConfiguraEscritor(Sped::ComponenteSped& w, std::function<void(const QString&)> erro);
// The list of rejected documents (NUMERO, TIPO, MD, DT.EMISSÃO, ERRO, ID.MOVTO), printable.
DataSet* CriaListaErros(QObject* dono);
void PreencheListaErros(DataSet& ds, const std::vector<SpedFiscal::ErroValidacao>& erros);
// The folder a SPED file goes to unless the user names another: the user's documents.
QString PastaPadrao();
// The message of a file written: the window's text and the file's full path.
QString MensagemGerado(const QString& texto, const Sped::ComponenteSped& escritor);
// The first `maximo` lines of a text file (a last line tells how many there are when cut).
QString PrimeirasLinhas(const QString& arquivo, int maximo);

} // namespace JanelaSped
