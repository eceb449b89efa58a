#pragma once
// What the fleet windows share: their grids, date, time and amount fields, and the lists printed
// under the fixed company caption.

#include "platform/core/Currency.h"

#include <QDate>
#include <QStringList>
#include <QTime>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace ComponentesFrota {

QTableWidget* Grade(QWidget* pai, const char* nome, const QStringList& titulos);
// Fills a row of the grid with the texts; the first cell keeps `chave` (Qt::UserRole). Numeric
// columns (by index) are right-aligned.
void Linha(QTableWidget* g, int linha, const QStringList& textos, int chave, const QList<int>& numericas = {});
// The key kept in the current row (0 when none).
int ChaveAtual(const QTableWidget* g);
QAction* Acao(QWidget* dono, const char* nome, const QString& legenda, std::function<void()> f);
QDateEdit* Data(QWidget* pai, const char* nome);
// "hh:mm" typed over a mask; empty or impossible times read as invalid.
QLineEdit* Hora(QWidget* pai, const char* nome);
QTime LeHora(const QLineEdit* e);
QString TextoHora(const QTime& t);
QLineEdit* Numero(QWidget* pai, const char* nome);
std::optional<int> LeInteiro(const QLineEdit* e);
// An amount typed with the decimal comma; empty is zero. Throws when it is not a number.
Currency LeValor(const QLineEdit* e);
QPushButton* Botao(QWidget* pai, const char* nome, const QString& legenda);
// Chooses the item whose data is `id` (the blank first item when none).
void Escolhe(QComboBox* c, int id);

struct ColunaLista {
    const char* titulo;
    double largura;   // mm
    bool numero = false;
};
// A list printed on A4 under the heading line ("CORVANE SOFTWARE" unless given) and the title,
// the rows as given, with summary lines at the end.
void ImprimeLista(const QString& titulo, const QString& subtitulo, const std::vector<ColunaLista>& colunas, const QList<QStringList>& linhas,
                  const QStringList& resumo, const QString& cabecalho = QStringLiteral("CORVANE SOFTWARE"));

} // namespace ComponentesFrota
