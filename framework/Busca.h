#pragma once
// Search windows and the pick protocol between windows: the caller sets a list's Tag to 99 (pick
// mode) before opening it; the window sets 100 when the user chose a row; RetornaBusca copies the
// chosen key into the caller's field and resets the Tag to 0.

#include "framework/dmSYS.h"
#include "platform/data/ConsultaSql.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QDialog>
#include <functional>
#include <memory>

// Base of the search windows opened by AbreBusca.
class FormBusca : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    // The statement copied into the window's queries and the tag the caller gives (for the
    // customer search: 1 customers, 2 suppliers, 3 both).
    virtual void PreparaBusca(const QString& sql, int tag) = 0;
    DBGrid* dbgPadrao = nullptr;
};

// Creates the search window T, hands it the statement of `consulta` and the tag, binds its grid
// dbgPadrao to `fonte`, shows it modally with `caption` and frees it. `acaoMarcada` (a main-window
// action) carries Tag 99 while the search is open, 0 after.
template <class T>
void AbreBusca(QWidget* owner, const DataSet* consulta, int tag, DataSet* fonte, const QString& caption,
               QObject* acaoMarcada = nullptr)
{
    auto janela = std::make_unique<T>(owner);
    janela->PreparaBusca(consulta ? consulta->SQL() : QString(), tag);
    SetTag(janela.get(), tag);
    if (janela->dbgPadrao && fonte) janela->dbgPadrao->setDataSet(fonte);
    janela->setWindowTitle(caption);
    SetTag(acaoMarcada, 99);
    struct Desmarca {
        QObject* a;
        ~Desmarca() { SetTag(a, 0); }
    } desmarca{acaoMarcada};
    Dialogos::Modal(*janela);
}

// When `busca`'s Tag is 100: puts `alvo` into edit (unless editing or inserting), copies the chosen
// key (as an integer) into `campoAlvo` and resets the Tag to 0. Then empties `busca` when it is a
// list registered with a parameter that is on (the customer and product search lists).
void RetornaBusca(DataSet& alvo, const QString& campoAlvo, DataSet& busca, const QString& campoBusca);

// Registers a search list emptied by RetornaBusca while `parametro` is on (CF_VERCF_VAZIO with
// EsvaziaBuscaCliFor, ES_VEREST_VAZIO with EsvaziaBuscaMercadoria).
void RegistraListaEsvaziada(DataSet* lista, const QString& parametro, std::function<void()> esvazia);

// Prepares on the program's connection the statements that the first searches typed in a search
// window run: the text at the beginning of the chosen field, and contained in it (`opcoes` with its
// `modo` and `texto` set for each, the statement built by `monta`), in a list read `pacote` rows at
// a time. The window does it as it opens, so that the first search does not pay for them.
template <class Opcoes, class Monta>
void PreparaPrimeirasBuscas(const Opcoes& opcoes, int pacote, const Monta& monta)
{
    for (const QString& modo : {QStringLiteral("COMECE COM"), QStringLiteral("CONTENHA")}) {
        Opcoes b = opcoes;
        b.modo = modo;
        b.texto = QStringLiteral("A");
        DataSet ds(dmSYS->SQLConn, QString());
        ds.setPacketRecords(pacote);
        ds.setConsulta(monta(b));
        ds.PreparaLeitura();
    }
}

// Runs `prepara` once `janela`, being shown, is on screen, before anything typed is handled. An
// error is left to the search itself, which tells the user what failed.
void PreparaAoMostrar(QObject* janela, std::function<void()> prepara);
