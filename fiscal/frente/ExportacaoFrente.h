#pragma once
// What the system sends to the outside point-of-sale front ends (EC_PROG_ECF 1 Chart, 2 Digisat):
// the register files of the exchange window (customers, products, services), the customer and
// product pushed when the registers save them, and the price and product update files written
// after stock changes and invoices.
//
// Files are Windows-1252 text with CR LF after every line, written under a temporary name and
// renamed, so that a front end never reads half a file. A folder named by a setting or a printer
// row is a Windows path (mapped by Caminhos).

#include "fiscal/frente/ProdutoFrente.h"

#include <QDate>
#include <QVariant>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace ExportacaoFrente {

// --- layouts ---------------------------------------------------------------------------------
// A customer row is a row of VW_CLIFORENDERECO.
QString LinhaClienteChart(const QVariantMap& cliente, bool cidadeComUf);   // scaclie.txt, 457 characters
QStringList ArquivoClienteDigisat(const QVariantMap& cliente);              // 20 lines
QString LinhaProdutoChart(const ProdutoFrente& p);                          // scaprod.txt, 949 characters
// `pesavelPadrao` is EC_PESAVEL (line 3).
QStringList ArquivoProdutoDigisat(const ProdutoFrente& p, const QString& mascaraCodigo, bool pesavelPadrao);   // 34 lines
struct Servico {
    int codigo = 0;
    QString nome;
    double valor = 0;
};
// `issPadrao` is ES_ISS_PADRAO, `precoUm` EC_PV_SERVICO_1.
QString LinhaServicoChart(const Servico& s, double issPadrao, bool precoUm);   // 707 characters
QStringList ArquivoServicoDigisat(const Servico& s, double issPadrao, bool precoUm, const QString& mascaraCodigo);

// Writes the lines (Windows-1252, CR LF) under a temporary name, then renames it over `caminho`.
// Throws std::runtime_error with a Portuguese message naming the file.
void GravaArquivo(const QString& caminho, const QStringList& linhas);

// --- the exchange window's register export ----------------------------------------------------
// `linha` receives one progress line per record handled. Each throws std::runtime_error with the
// message to show when a folder or file cannot be written (files already written stay).
using Progresso = std::function<void(const QString&)>;
void ExportaClientes(const Progresso& linha);
// Products changed on or after `desde` (01/01/1900 = every product).
void ExportaProdutos(const QDate& desde, const Progresso& linha);
// The statement that reads those products, with its values, and as the SQL panel shows it.
struct ConsultaProdutosFrente {
    QString sql;
    QVariantList valores;
    QString legivel;
};
ConsultaProdutosFrente ConsultaProdutos(const QDate& desde);
void ExportaServicosDigisat(const Progresso& linha);
// The message of the Digisat customer export when an active printer's folder does not exist.
QString MensagemPastasDigisat();

// --- pushes -----------------------------------------------------------------------------------
// The customer just saved by the register (EC_ATUALIZA_CHART on): Chart row or Digisat files.
void ExportaClienteFrente(int idCliFor);
// The product just saved by the register.
void ExportaProdutoFrente(int idMercadoria);
// Price record in scaprod.atu (EC_ATUSALDO_ECF on).
void GravaPrecoPDV(int idMercadoria);
// Digisat product update file per terminal in EC_PASTA_EXPORTA_CF (EC_ATUALIZA_CHART on).
void ExportaMercadoriaPDV(int idMercadoria);
// The same after a balance change (EC_ATUSALDO_ECF on; active products for resale only).
void AtualizaMercadoriaPDV(int idMercadoria);
// Balance and price straight into the Chart database (EC_ATUSALDO_ECF on).
void AtualizaProdutoChart(int idMercadoria);
// After a manual stock adjustment: the update the site's front end takes.
void AtualizaMercadoriaAposAcerto(int idMercadoria);
// After an invoice is closed or re-activated: the product's update, then its transfer mark cleared.
void AtualizaMercadoriaAposNota(int idMercadoria);

// The message when the Chart database cannot be reached.
QString MensagemConexaoChart();
// Connects the Chart database of EC_LOCAL_BCO_CHART when it is not connected; false (after the
// error box) when it cannot be reached.
bool ConectaChart();

} // namespace ExportacaoFrente
