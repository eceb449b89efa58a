#include "verticals/freight/RelatorioFrete.h"

#include "framework/dmSYS.h"
#include "platform/core/Currency.h"
#include "platform/report/Definicao.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/freight/CampoData.h"
#include "verticals/freight/ConsultaFrete.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <memory>

namespace Frete {

Relatorio::Documento RelacaoFretes(const FiltroRelatorio& f)
{
    using namespace Relatorio;
    static const char* const situacoes[] = {" AND (F.STATUS = 'A')", " AND (F.STATUS = 'F')", " AND (F.STATUS <> 'E')"};
    static const char* const ordens[] = {"ORDER BY F.DATA, F.NUMERO", "ORDER BY F.NUMERO, F.DATA", "ORDER BY F.CTRC",
                                         "ORDER BY C1.NOME, F.CTRC", "ORDER BY C2.NOME, F.CTRC"};
    QString condicao = QString::fromLatin1(situacoes[std::clamp(f.situacao, 0, 2)]);
    QVariantList v = {f.inicio, f.fim};
    if (f.idProprietario > 0) {
        condicao += QStringLiteral(" AND F.CODPROPRIETARIO = ?");
        v << f.idProprietario;
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT F.DATA, F.NUMERO, F.CTRC, F.NUMERONF, F.NUM_DT, C1.NOME, C2.NOME, V1.PLACA, F.VALORTOTAL "
                                                "FROM TRA_FRETE F LEFT JOIN CLF_CLIFOR C1 ON C1.ID_CLIFOR = F.CODPROPRIETARIO "
                                                "LEFT JOIN CLF_CLIFOR C2 ON C2.ID_CLIFOR = F.CODMOTORISTA "
                                                "LEFT JOIN TRA_VEICULO V1 ON V1.CODVEICULO = F.CODVEICULO1 "
                                                "WHERE F.DATA >= ? AND F.DATA <= ?%1 %2")
                                     .arg(condicao, QString::fromLatin1(ordens[std::clamp(f.ordem, 0, 4)])),
                                 v);
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("DATA"), QStringLiteral("NUMERO"), QStringLiteral("CTRC2"),
                                                            QStringLiteral("NUM_DT"), QStringLiteral("PROPRIETARIO"), QStringLiteral("MOTORISTA"),
                                                            QStringLiteral("PLACA1"), QStringLiteral("VALORTOTAL")});
    Currency total;
    while (q.next()) {
        const Currency valor = q.value(8).isNull() ? Currency() : Currency::deTextoOuZero(q.value(8).toString());
        total += valor;
        const int ctrc = q.value(2).toInt();
        dados->acrescenta({q.value(0).toDate().toString(QStringLiteral("dd/MM/yy")), QString::number(q.value(1).toInt()).rightJustified(6, QLatin1Char('0')),
                           QString::number(ctrc > 0 ? ctrc : q.value(3).toInt()), q.value(4).isNull() ? QString() : QString::number(q.value(4).toInt()),
                           q.value(5).toString().trimmed(), q.value(6).toString().trimmed(), q.value(7).toString().trimmed(), valor.formatado(2, true)});
    }
    Definicao d;
    d.titulo = QStringLiteral("RELATORIO DE FRETES - ") + f.inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
               f.fim.toString(QStringLiteral("dd/MM/yyyy"));
    d.dados = dados;
    d.cabecalhoPagina.altura = 10;
    d.cabecalhoPagina.texto({0, 0, 190, 6}, d.titulo).negrito().tamanho(11);
    d.cabecalhoColunas.altura = 6;
    d.detalhe.altura = 5;
    struct Coluna {
        const char* titulo;
        const char* campo;
        double de, largura;
        bool direita;
    };
    for (const Coluna& c : {Coluna{"DATA", "DATA", 0, 15, false}, {"NUM.", "NUMERO", 15, 14, false}, {"CTRC/NF", "CTRC2", 29, 16, false},
                            {"DT", "NUM_DT", 45, 14, false}, {"PROPRIETARIO", "PROPRIETARIO", 59, 45, false},
                            {"MOTORISTA", "MOTORISTA", 104, 40, false}, {"PLACA", "PLACA1", 144, 18, false},
                            {"VLR.TOTAL", "VALORTOTAL", 162, 28, true}}) {
        auto& t = d.cabecalhoColunas.texto({c.de, 0, c.largura, 5}, QString::fromLatin1(c.titulo)).negrito().tamanho(8);
        auto& e = d.detalhe.campo({c.de, 0, c.largura, 5}, QString::fromLatin1(c.campo)).tamanho(8);
        if (c.direita) t.alinha(Alinhamento::Direita), e.alinha(Alinhamento::Direita);
    }
    d.resumo.altura = 8;
    d.resumo.texto({110, 2, 80, 5}, QStringLiteral("Total: ") + total.formatado(2, true)).negrito().tamanho(9).alinha(Alinhamento::Direita);
    d.rodapePagina.altura = 6;
    d.rodapePagina.sistema({140, 0, 50, 5}, QStringLiteral("Página - {pagina}")).tamanho(7).alinha(Alinhamento::Direita);
    return diagrama(d);
}

} // namespace Frete

TformTraRelatorio::TformTraRelatorio(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formTraRelatorio"));
    setWindowTitle(QStringLiteral("Relatório de Frete"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    dtInicial = Frete::NovoCampoData(this, "dtInicial");
    dtFinal = Frete::NovoCampoData(this, "dtFinal");
    cbProprietario = Nomeado(new QComboBox(this), "cbProprietario");
    cbSituacao = Nomeado(new QComboBox(this), "cbSituacao");
    cbSituacao->addItems({QStringLiteral("Ativos"), QStringLiteral("Encerrados"), QStringLiteral("Todos")});
    cbSituacao->setCurrentIndex(1);
    cbOrdem = Nomeado(new QComboBox(this), "cbOrdem");
    cbOrdem->addItems({QStringLiteral("Data"), QStringLiteral("Número"), QStringLiteral("CTRC"), QStringLiteral("Proprietário"), QStringLiteral("Motorista")});
    cbOrdem->setCurrentIndex(2);
    f->addRow(QStringLiteral("Data Inicial"), dtInicial);
    f->addRow(QStringLiteral("Data Final"), dtFinal);
    f->addRow(QStringLiteral("Proprietário"), cbProprietario);
    f->addRow(QStringLiteral("Situação"), cbSituacao);
    f->addRow(QStringLiteral("Ordem"), cbOrdem);
    v->addLayout(f);
    auto* b = new QHBoxLayout;
    btnImprimir = Nomeado(new QPushButton(QStringLiteral("&Imprimir"), this), "btnImprimir");
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    btnImprimir->setAutoDefault(false);
    btnFechar->setAutoDefault(false);
    b->addStretch();
    b->addWidget(btnImprimir);
    b->addWidget(btnFechar);
    v->addLayout(b);
    EnterComoTab(this);
    ExecutaAcao([this] {
        Frete::MostraData(dtInicial, DataServidor());
        Frete::MostraData(dtFinal, DataServidor());
        cbProprietario->addItem(QString(), 0);
        for (const Frete::ItemLista& i : Frete::Proprietarios()) cbProprietario->addItem(i.nome, i.id);
    });
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            Frete::FiltroRelatorio r;
            r.inicio = Frete::LeData(dtInicial);
            r.fim = Frete::LeData(dtFinal);
            if (!r.inicio.isValid() || !r.fim.isValid()) {
                Dialogos::MostraAviso(QStringLiteral("Informe datas válidas!"));
                return;
            }
            r.idProprietario = cbProprietario->currentData().toInt();
            r.situacao = cbSituacao->currentIndex();
            r.ordem = cbOrdem->currentIndex();
            Relatorio::Saida::previa(Frete::RelacaoFretes(r), QStringLiteral("Relação de Fretes"));
        });
    });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
}
