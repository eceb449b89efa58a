#pragma once
// What the two SPED windows share: the writer's settings, the state list, the date pickers, the
// list of rejected documents and the view of the written file.

#include <QDate>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class DataSet;
class QDateEdit;
class QObject;
class QWidget;

namespace Sped {
class ComponenteSped;
}
namespace SpedFiscal {
struct ErroValidacao;
}

namespace JanelaSped {

template <class T>
T* nomeado(T* w, const char* nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}
QDateEdit* campoData(QWidget* dono, const char* nome, const QString& formato = QStringLiteral("dd/MM/yyyy"));
// The 27 states, "AC" to "TO" in the order of their names ("MG" at 12).
const QStringList& Estados();
QFont FonteFixa();
// Delimiter "|", trimmed texts, mask "#0.00", the program's folder, the error messages to `erro`.
void ConfiguraEscritor(Sped::ComponenteSped& w, std::function<void(const QString&)> erro);
// The list of rejected documents (NUMERO, TIPO, MD, DT.EMISSÃO, ERRO, ID.MOVTO), printable.
DataSet* CriaListaErros(QObject* dono);
void PreencheListaErros(DataSet& ds, const std::vector<SpedFiscal::ErroValidacao>& erros);
// The first `maximo` lines of a text file (a last line tells how many there are when cut).
QString PrimeirasLinhas(const QString& arquivo, int maximo);

} // namespace JanelaSped
