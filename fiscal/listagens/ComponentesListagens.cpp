#include "fiscal/listagens/ComponentesListagens.h"

#include "framework/dmSYS.h"

#include <QApplication>
#include <QDateEdit>
#include <QPlainTextEdit>

QDateEdit* CampoData(QWidget* dono, const QString& nome)
{
    auto* d = new QDateEdit(DataServidor(), dono);
    d->setObjectName(nome);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

void LogEmLotes::operator()(const QString& linha)
{
    m_pendentes.append(linha);
    if (m_pendentes.size() >= m_bloco) descarrega();
}

void LogEmLotes::descarrega()
{
    if (m_pendentes.isEmpty()) return;
    m_caixa->appendPlainText(m_pendentes.join(QLatin1Char('\n')));
    m_pendentes.clear();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
