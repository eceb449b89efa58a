#pragma once
// Pieces the listing windows share: a date field as they all show it, and a progress log that
// takes many lines without slowing the work down.

#include <QString>
#include <QStringList>

class QDateEdit;
class QPlainTextEdit;
class QWidget;

// A dd/mm/yyyy date field with its calendar, on the server's date.
QDateEdit* CampoData(QWidget* dono, const QString& nome);

// Lines for a log box, shown in blocks (and the window repainted between them) so that a run of
// hundreds of thousands of lines stays responsive; the rest appears on descarrega() or when the
// object ends.
class LogEmLotes {
public:
    explicit LogEmLotes(QPlainTextEdit* caixa, int bloco = 1000) : m_caixa(caixa), m_bloco(bloco) {}
    ~LogEmLotes() { descarrega(); }
    LogEmLotes(const LogEmLotes&) = delete;
    LogEmLotes& operator=(const LogEmLotes&) = delete;
    void operator()(const QString& linha);
    void descarrega();

private:
    QPlainTextEdit* m_caixa;
    int m_bloco;
    QStringList m_pendentes;
};
