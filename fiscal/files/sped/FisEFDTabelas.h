#pragma once
// Code tables, validators and code converters shared by both SPED writers.

#include <QDate>
#include <QString>
#include <QStringList>

namespace FisEFD {

const QStringList& TabelaCstPis();
const QStringList& TabelaCstCofins();
const QStringList& TabelaCstIpi();
const QStringList& TabelaCstIcms();
const QStringList& TabelaCstPisCofinsReduzida();
const QStringList& TabelaConsumoEnergiaGas();
const QStringList& TabelaConsumoAgua();
const QStringList& TabelaGenero();
// Document models of the guides' table 4.1.1 ("01", "1B", ..., "55", "57", "65", "66", "67").
const QStringList& TabelaModelos();

// Layout versions of record 0000: ordinal n stands for code n + 1 ("001" ... "015").
constexpr int COD_VER_QTD = 15;

bool ValidaCNPJ(const QString& cnpj);
bool ValidaCPF(const QString& cpf);
bool ValidaUF(const QString& uf);
bool ValidaIE(const QString& ie, const QString& uf);
bool ValidaCEP(const QString& cep, const QString& uf);
bool ValidaCodMunicipio(int codigo);
bool ValidaCodGenero(const QString& codigo);
bool ValidaCodConsumo(const QString& modelo, const QString& classe);
QString CompletaZeros(const QString& texto, int largura);

// Names used by the EFD-Contribuições writer for the same rules.
inline bool CNPJValido(const QString& v) { return ValidaCNPJ(v); }
inline bool CPFValido(const QString& v) { return ValidaCPF(v); }
inline bool UFValida(const QString& v) { return ValidaUF(v); }
inline bool CodigoMunicipioValido(int v) { return ValidaCodMunicipio(v); }
inline bool CodigoGeneroValido(const QString& v) { return ValidaCodGenero(v); }

int ConverteTextoEmCOD_VER(const QString& texto);          // raises EFisSPEDFiscalException
QString ConverteCOD_VEREmTexto(int ordinal);
// Layout version of the EFD ICMS/IPI file for a period starting on `inicio` ("002" for 2009 ... "015"
// for 2021, "016" for 2022 ...); empty before 2009.
QString VersaoDoPeriodo(const QDate& inicio);
// Layout version of the EFD-Contribuições file for a period starting on `inicio`: "001" for 2011,
// "002" to June 2012, "003" from July 2012, "004" for 2018, "005" for 2019, "006" from 2020; empty
// before 2011.
QString VersaoContribuicoesDoPeriodo(const QDate& inicio);
// Raises EFisSPEDFiscalException naming the period and the layout it needs when that layout is past the
// last one this writer knows ("015").
void ConfereLeiauteDoPeriodo(const QDate& inicio, const QDate& fim);
QString ConverteCodSitEmTexto(int ordinal);
QString ConverteGrupoTensaoEmTexto(int ordinal);
int ConverteTipoLigacao(int ordinal);
QString ConverteFinDoceEmTexto(int ordinal);                // raises EFisSPEDFiscalException
int ConverteIndDest(int ordinal);                           // raises EFisSPEDFiscalException
QString ConverteOrdinalEmTexto(int ordinal);
QString ConverteIndDedEmTexto(int ordinal);
QString ConverteIndProcEmTexto(int ordinal);
QString ConverteIndObrEmTexto(int ordinal);
QString ConverteTipoMovEmTexto(int ordinal);
QString ConverteCodMotResEmTexto(int ordinal);
QString ConverteCstPisEmTexto(int indice);
QString ConverteCstCofinsEmTexto(int indice);
QString ConverteCstIpiEmTexto(int indice);

} // namespace FisEFD
