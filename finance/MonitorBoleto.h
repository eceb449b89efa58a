#pragma once
// The slip lot's titles handed to the command monitor (bank "Sicoob/Outros"): the commands
// BOLETO.LimparLista, BOLETO.IncluirTitulos, BOLETO.EnviarEmail and BOLETO.GerarRemessa written
// into ENT.TXT of the folder SI_CAMINHOTXT, each waited for until the monitor takes it and
// answers in SAI.TXT. A command the monitor does not take in time, or answers without success,
// stops the run with an error: nothing is reported as done that the monitor did not confirm.

#include "finance/cobranca/TituloLote.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace MonitorBoleto {

// How the waits sleep (replaced in tests); default: the given milliseconds, events processed.
extern std::function<void(int ms)> Dorme;

// Values of the title sections that come from the SI_ settings.
struct Configuracao {
    QString pasta;               // SI_CAMINHOTXT, mapped
    QString carteira;            // SI_CARTEIRA
    int carencia = 0;            // SI_CARENCIA_BOL (-1: not configured)
    bool instrucaoMonitor = false;   // SI_INSTRUCAO_MONITOR
    Cobranca::Taxa jurosFis, multaFis, ceJuros;
    int diasProtesto = 0;        // SI_DIAS_PROTEST_FIS
    static Configuracao doBanco();   // throws std::runtime_error for a missing folder
};

// One "[TituloN]" section; `fecha` closes the command after the last title with the output type
// ("I", "E" or empty). Values are freed of double quotes and control characters.
QString SecaoTitulo(int n, const Cobranca::TituloLote& t, const QString& nossoNumero, const Configuracao& c, bool fecha,
                    const QString& tipoSaida);
// The whole BOLETO.IncluirTitulos command of the titles (sections numbered from 1).
QString ComandoIncluirTitulos(const std::vector<Cobranca::TituloLote>& titulos, const QStringList& nossosNumeros, const Configuracao& c,
                              const QString& tipoSaida);
// BOLETO.GerarRemessa("<folder>\remessa\", <number or 1>,000015.rem )
QString ComandoRemessa(const QString& pastaWindows, int64_t numero, bool numeroNoComando);

// Writes the command into ENT.TXT (complete, then renamed into place), waits for the monitor to
// take it and returns the last line of its answer. Throws std::runtime_error when the monitor
// does not take it or does not answer in time.
QString Envia(const QString& pasta, const QString& comando);

// Print ("I"), list ("") or e-mail ("E") run over the lot's titles (in list order): the list is
// cleared, the titles sent (per customer with its e-mail command in an e-mail run), titles
// without an our-number get SI_NOSSONUM onwards (stored once the monitor took them). Returns the
// instalments whose e-mail the monitor confirmed (e-mail run) or all sent.
QList<int> ExecutaTitulos(const std::vector<Cobranca::TituloLote>& titulos, const QString& tipoSaida);
// The remittance command with SI_NUMREMESSA, advanced by one once the monitor confirmed it.
// Returns the remittance file's path as the monitor names it.
QString ExecutaRemessa(bool numeroNoComando);

} // namespace MonitorBoleto
