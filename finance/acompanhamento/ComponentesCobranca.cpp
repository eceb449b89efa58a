/*
 * Builds the widgets the follow-up windows share, turns typed dates into QDate and back, and
 * resolves a typed name to a customer key. DataDoCampo reads what CampoData's mask accepts and
 * TextoData writes the same day/month/year form, so a date survives the round trip. CampoCliente
 * holds the last key with the text it belongs to, and both must change together.
 */
#include "finance/acompanhamento/ComponentesCobranca.h"

#include "framework/ServicosCliFor.h"
#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableWidget>

#include <stdexcept>

namespace ComponentesCobranca {

QPushButton* Botao(QWidget* dono, const char* nome, const QString& texto, const QString& dica)
{
    auto* b = Nomeado(new QPushButton(texto, dono), nome);
    // In a dialog, Enter would otherwise press an auto-default button while the user is typing in
    // a field.
    b->setAutoDefault(false);
    if (!dica.isEmpty()) b->setToolTip(dica);
    return b;
}

QTableWidget* Grade(QWidget* dono, const char* nome, const QStringList& titulos)
{
    auto* g = Nomeado(new QTableWidget(0, int(titulos.size()), dono), nome);
    g->setHorizontalHeaderLabels(titulos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return g;
}

QLineEdit* CampoData(QWidget* dono, const char* nome)
{
    auto* e = Nomeado(new QLineEdit(dono), nome);
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    e->setMaximumWidth(100);
    return e;
}

QDate DataDoCampo(const QLineEdit* campo)
{
    const QString t = campo->text();
    // The mask leaves its slashes in the text of an untouched field, so blankness is judged by the
    // absence of digits; "31/02/2024" has digits and throws.
    if (!t.contains(QRegularExpression(QStringLiteral("[0-9]")))) return QDate();
    const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) throw std::runtime_error("Data inválida!");
    return d;
}

QString TextoData(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

QString PerguntaEsvaziarLote()
{
    return QStringLiteral("O lote de emissão não está vazio!\nPara continuar o lote deverá ser esvaziado!\n\nEsvaziar o lote agora?");
}

bool CampoCliente::acha()
{
    const QString texto = m_campo->text().trimmed();
    if (texto.isEmpty()) return false;
    // A failed search clears both members, so typing the same text again searches again.
    if (texto == m_texto && m_id > 0) return true;
    const int id = ServicosCliFor::Acha(texto, QStringLiteral("C"));
    if (id <= 0) {
        m_id = 0;
        m_texto.clear();
        m_campo->setFocus();
        return false;
    }
    define(id);
    return true;
}

void CampoCliente::limpa()
{
    m_campo->clear();
    m_id = 0;
    m_texto.clear();
}

void CampoCliente::define(int idCliFor)
{
    m_id = idCliFor;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {idCliFor});
    m_campo->setText(q.next() ? q.value(0).toString().trimmed() : QString());
    // Read back from the field, so the next acha() compares equal with what the field really
    // holds.
    m_texto = m_campo->text().trimmed();
}

} // namespace ComponentesCobranca
