/*
 * Carries the row chosen in a search back into the caller's record, then empties the search list
 * if it is in the static registry with its parameter on.
 */
#include "framework/Busca.h"

#include "framework/Parametros.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

#include <exception>

namespace {

struct ListaEsvaziada {
    QPointer<DataSet> lista;
    QString parametro;
    std::function<void()> esvazia;
};

QList<ListaEsvaziada>& listas()
{
    static QList<ListaEsvaziada> l;
    return l;
}

} // namespace

void RegistraListaEsvaziada(DataSet* lista, const QString& parametro, std::function<void()> esvazia)
{
    // Registering a list again replaces its entry; entries whose list was destroyed go too.
    listas().removeIf([lista](const ListaEsvaziada& l) { return l.lista == lista || !l.lista; });
    listas().append({lista, parametro, std::move(esvazia)});
}

void RetornaBusca(DataSet& alvo, const QString& campoAlvo, DataSet& busca, const QString& campoBusca)
{
    if (busca.Tag == 100) {
        const qint64 chave = busca.FieldByName(campoBusca).AsInteger();
        if (!alvo.emEdicao()) alvo.Edit();
        alvo.FieldByName(campoAlvo).SetAsInteger(chave);
        busca.Tag = 0;
    }
    // Runs without a pick as well, so a cancelled search is also emptied.
    for (const ListaEsvaziada& l : listas()) {
        if (l.lista == &busca && PegaParametro(l.parametro).Ligado() && l.esvazia) l.esvazia();
    }
}

void PreparaAoMostrar(QObject* janela, std::function<void()> prepara)
{
    // The zero timer fires from the event loop; with janela as context, it is dropped if the
    // window is destroyed first.
    QTimer::singleShot(0, janela, [prepara = std::move(prepara)] {
        try {
            prepara();
        } catch (const std::exception&) {
            // Left to the search itself, which tells the user what failed.
        }
    });
}
