#pragma once
// The front end's exchange files read into the system: per day and terminal, the coupons (VD),
// their items (IT) and the Z reductions (RZ), fixed-width Windows-1252 text.
//
// A coupon file set (VD with its IT) is read and checked whole before anything is written, then
// imported in one transaction: a missing item file or a field that is not a number leaves nothing
// of that set and stops the run with a message naming the file, the line and the field. A
// reduction file is imported the same way. Sets imported before the failure stay.

#include <QDate>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace ImportacaoFrente {

// A refusal of the import, with the message to show.
class Recusa : public std::runtime_error {
public:
    explicit Recusa(const QString& mensagem) : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

// The terminals' extensions of EC_RELACAO_ECF ("01,02"); refuses a list that is not two-character
// codes separated by commas.
QStringList Terminais(const QString& relacao);

// Messages of a run: `obs` the progress memo, `nota` the created movements, `erro` the error memo.
struct Saida {
    std::function<void(const QString&)> obs, nota, erro;
};

// Coupons of the days `de` to `ate` (inclusive) of every terminal.
void ImportaCupons(const QDate& de, const QDate& ate, const Saida& saida);
// Reductions of the days after `de` up to `ate`; true when at least one file was read whole.
bool ImportaReducoes(const QDate& de, const QDate& ate, const Saida& saida);

// The file name of a kind ("VD", "IT", "RZ"), day and terminal extension in the exchange folder.
QString NomeArquivo(const QString& pasta, const QString& tipo, const QDate& dia, const QString& terminal);

// The fiscal printer of a terminal character ("1"): the ECF_IMPRESSORA row named "C1", else the
// one named "ECF C1"; 0 when neither exists.
int CodigoEcfDoTerminal(const QString& terminal);

// The fixed totaliser kinds 1 to 14 of ECF_TIPOREDUCAO, created with their names when missing.
void GaranteTiposFixosReducao();
// The totaliser kind named by a rate code, created (key drawn) when missing.
int TipoReducaoDaAliquota(const QString& codigo);

} // namespace ImportacaoFrente
