/*
 * Shared pieces for the support windows: running a step with its errors shown, filling a staff
 * box, describing print columns and adding the print and close buttons. A click on the print
 * button goes through ExecutaPassoSuporte, so print steps report errors the same way as steps the
 * windows run directly. Nothing is kept between calls.
 */
#include "verticals/support/JanelasSuporte.h"

#include "framework/TrataErro.h"
#include "framework/dmSYS.h"
#include "platform/core/Abort.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/support/ParcelaServico.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlQuery>

bool ExecutaPassoSuporte(const std::function<void()>& passo)
{
    return ExecutaAcao([&passo] {
        // Recusa derives from std::runtime_error, so its handler must stay first; otherwise a
        // refusal would reach TrataErroGravacao as if the database had raised it.
        try {
            passo();
        } catch (const ParcelaServico::Recusa& r) {
            Dialogos::Mensagem(r.mensagem());
            Abort();
        } catch (const std::runtime_error& e) {
            TrataErroGravacao(QString::fromUtf8(e.what()));
        }
    });
}

void PreencheFuncionarios(QComboBox* c, int atual, bool demitidos)
{
    c->clear();
    c->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO, COALESCE(APELIDO, NOME) FROM USR_FUNCIONARIO "
                                                "WHERE DTDEMISSAO IS NULL OR ID_FUNCIONARIO = ? OR ? = 1 ORDER BY 2"),
                                 {atual, demitidos ? 1 : 0});
    while (q.next()) c->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    // findData gives -1 for someone not in the list, and max turns that into 0, the blank item.
    c->setCurrentIndex(std::max(0, c->findData(atual)));
}

void DefineColunaImpressao(DataSet* ds, const char* nome, TipoCampo tipo, const char* rotulo, int largura, int tag, const char* mascara)
{
    Campo& f = ds->adicionaCampo(QLatin1String(nome), tipo, tipo == TipoCampo::Texto ? 100 : 0, tipo == TipoCampo::Moeda ? 2 : 0);
    f.setDisplayLabel(QString::fromUtf8(rotulo));
    f.setDisplayWidth(largura);
    if (mascara) f.setOrigin(QLatin1String(mascara));
    f.Tag = tag;
}

void BotoesImpressao(QDialog* janela, QBoxLayout* layout, QPushButton*& imprimir, QPushButton*& fechar, std::function<void()> imprime)
{
    auto* b = new QHBoxLayout;
    b->addStretch();
    imprimir = Nomeado(new QPushButton(QStringLiteral("&Imprimir"), janela), "btnImprimir");
    fechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), janela), "btnFechar");
    b->addWidget(imprimir);
    b->addWidget(fechar);
    layout->addLayout(b);
    // The lambda copies `imprime`, which must outlive this call; `janela` as context ends the
    // connection with the window.
    QObject::connect(imprimir, &QPushButton::clicked, janela, [imprime] { ExecutaPassoSuporte(imprime); });
    QObject::connect(fechar, &QPushButton::clicked, janela, &QDialog::reject);
}
