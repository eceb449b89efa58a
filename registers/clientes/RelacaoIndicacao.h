#pragma once
// "Relação de Indicação": the quick-sale notes of a period with their customer, the customer who
// referred him and the publicity channel he came through, with the count and value per channel.
#include "platform/report/Definicao.h"
#include "platform/report/FonteDados.h"

#include <QDate>
#include <QImage>

#include <memory>

namespace RelacaoIndicacao {

struct Filtro {
    QDate inicio, fim;
    int indicou = 0;       // the referring customer (0 = any)
    int divulgacao = 0;    // the channel (0 = every channel)
};

struct Dados {
    // NUMERO, DTEMISSAO, CLIENTE, INDICOU, DIVULGACAO, VALORNOTA
    std::shared_ptr<Relatorio::TabelaMemoria> linhas;
    // NOME, TOTAL, COUNT
    std::shared_ptr<Relatorio::TabelaMemoria> totais;
};

// Notes of the quick-sale kind (VE_TIPONOTA_RAPIDA) not deleted, with a channel, every value bound.
Dados Carrega(const Filtro& f);

// The printed report: the rows, then the channel chart and the totals.
Relatorio::Definicao Definicao(const Dados& d, const Filtro& f, const QImage& grafico);

} // namespace RelacaoIndicacao
