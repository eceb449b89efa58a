#pragma once
// Exports for spreadsheets: the laid-out report's texts separated by commas (what the report packs'
// comma-separated filter wrote into the ".xls" files), and real .xlsx workbooks.
#include "platform/report/DiagramacaoProgressiva.h"
#include "platform/report/Pagina.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace Relatorio {

// One line per printed line of the pages (texts at the same height, left to right), texts joined
// by commas; a text holding a comma or a quote is quoted. Windows-1252, CR LF, written through a
// temporary file. Throws std::runtime_error on failure.
void exportaCsv(const Documento& documento, const QString& caminho);
// The same, laid out here and written a page at a time, each page dropped once written: a report of
// any length takes the memory of a page or two (see DiagramacaoProgressiva::retiraProntas). Pages
// the layout already holds are written first. The rows are read once, ahead (a dataset's rows
// are not kept, see DiagramacaoProgressiva::leituraAdiante). Layout and reading errors are thrown
// and leave the target as it was.
void exportaCsv(DiagramacaoProgressiva& diagramacao, const QString& caminho);
void exportaCsv(Definicao definicao, const QString& caminho);
QByteArray textoCsv(const Documento& documento);

// A workbook with one sheet: a bold heading row, then the rows. Numbers, dates and Currency stay
// numbers and dates in the sheet. Written row by row: memory stays flat whatever the number of rows.
// Throws std::runtime_error with a Portuguese message on failure.
void exportaXlsx(const QString& caminho, const QStringList& cabecalho, const std::vector<QVariantList>& linhas,
                 const QString& nomePlanilha = QStringLiteral("Planilha1"));
// The same, the rows asked for one at a time: `proxima` fills the next row and returns false after
// the last, so a list is written straight from where it is kept, with no copy of its rows.
void exportaXlsx(const QString& caminho, const QStringList& cabecalho, const std::function<bool(QVariantList&)>& proxima,
                 const QString& nomePlanilha = QStringLiteral("Planilha1"));

} // namespace Relatorio
