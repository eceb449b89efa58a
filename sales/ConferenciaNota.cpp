#include "sales/ConferenciaNota.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/Transacao.h"

#include <QSqlQuery>
#include <QVariant>

#include <cmath>

bool LinhaConferencia::completa() const { return std::llround(quantidade) == std::llround(conferida); }

QList<LinhaConferencia> CarregaConferencia(int idMovimento, const QDate& dia)
{
    QList<LinhaConferencia> lista;
    const bool devolucoes = PegaParametro(QStringLiteral("VE_CONFERE_DEVOL")).Ligado();
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT I.ID_ITENSMOVIMENTO, I.CODIGOMERCADORIA, COALESCE(I.CODGRADE, 0), I.CODIGO_PADRAO, "
                                                "I.MERCADORIA, I.GRADE, I.QUANTIDADE, I.VALORMERCADORIA FROM VW_ITENS_VENDA I "
                                                "JOIN ENS_ITENSMOVIMENTO E ON E.ID_ITENSMOVIMENTO = I.ID_ITENSMOVIMENTO "
                                                "WHERE I.ID_MOVIMENTO = ? AND E.ID_SOLICITANTE IS NULL AND E.DTLANCAMENTO = ? "
                                                "AND I.CODIGOMERCADORIA > 0 ORDER BY I.ID_ITENSMOVIMENTO"),
                                 {idMovimento, dia});
    while (q.next()) {
        const double quantidade = q.value(6).toDouble();
        if (quantidade < 0 && !devolucoes) continue;
        const int produto = q.value(1).toInt();
        const int grade = q.value(2).toInt();
        LinhaConferencia* linha = nullptr;
        for (LinhaConferencia& l : lista)
            if (l.idMercadoria == produto && (grade <= 0 || l.codGrade == grade)) {
                linha = &l;
                break;
            }
        if (!linha) {
            lista.append(LinhaConferencia());
            linha = &lista.last();
            linha->idMercadoria = produto;
            linha->codGrade = grade;
        }
        linha->itens << q.value(0).toInt();
        linha->codigoPadrao = q.value(3).toString().trimmed();
        linha->mercadoria = q.value(4).toString().trimmed();
        linha->grade = q.value(5).toString().trimmed();
        linha->quantidade += quantidade;
        linha->valor = MoedaDe(q.value(7));
    }
    return lista;
}

int ContaUnidadeConferencia(QList<LinhaConferencia>& lista, int idMercadoria, int codGrade)
{
    for (int i = 0; i < lista.size(); ++i) {
        LinhaConferencia& l = lista[i];
        if (l.idMercadoria != idMercadoria || (codGrade > 0 && l.codGrade != codGrade)) continue;
        l.conferida += 1;
        return i;
    }
    return -1;
}

void AlternaLinhaConferencia(LinhaConferencia& linha) { linha.conferida = linha.completa() ? 0 : linha.quantidade; }

int GravaConferencia(int idMovimento, const QList<LinhaConferencia>& lista, int idFuncionario)
{
    if (idFuncionario <= 0) return 0;
    int gravadas = 0;
    Transacao t(dmSYS->SQLConn);
    for (const LinhaConferencia& l : lista) {
        if (!l.completa()) continue;
        for (int item : l.itens)
            gravadas += dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET ID_SOLICITANTE = ? WHERE ID_ITENSMOVIMENTO = ? "
                                                      "AND ID_MOVIMENTO = ? AND ID_SOLICITANTE IS NULL"),
                                       {idFuncionario, item, idMovimento})
                            .numRowsAffected();
    }
    t.commit();
    return gravadas;
}
