/*
 * Fills a test database with the records that billing needs, then lets tests add clients and input
 * files to it. The constructor writes banks, cost centres, revenue accounts, plans and parameters;
 * cliente attaches an active contract to a new client, and its plan and bank codes should be among
 * those written here. The files made by arquivo go into one folder, pasta, and the path it returns
 * is what the readers under test receive.
 */
#include "tests/medicina/Medicina.h"

#include "platform/core/Codificacao.h"

#include <QDir>
#include <QFile>

Medicina::Medicina(BancoTeste::Modo modo) : a(modo)
{
    // Two banks, so that a contract can also sit with one other than the bank set in
    // CO_BANCO_PADRAO_SOC below.
    a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME, NUMERO) VALUES (?, 'CAIXA ECONOMICA', '104')"), {Banco});
    a.executa(QStringLiteral("INSERT INTO CLF_BANCO (CODBANCO, NOME, NUMERO) VALUES (?, 'BRADESCO', '237')"), {OutroBanco});
    a.executa(QStringLiteral("INSERT INTO GER_TIPODOCUMENTO (CODTIPODOCUMENTO, NOME) VALUES (?, 'BOLETO')"), {Documento});
    a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME) VALUES (?, 'MENSALIDADES')"), {CentroMensal});
    a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME) VALUES (?, 'EXAMES')"), {CentroExame});
    // Centre 1 has a literal code; the SOC tests expect it on splits of customers with several
    // lines.
    a.executa(QStringLiteral("INSERT INTO GER_CENTROCUSTO (CODCENTROCUSTO, NOME) VALUES (1, 'GERAL')"));
    // The accounts go in before the plans that refer to them. Each name is built from its code, so
    // account 120 becomes "RECEITA 120".
    for (int p : {ContaBasico, ContaCompleto, ContaExame})
        a.executa(QStringLiteral("INSERT INTO GER_PLANOCONTA (CODPLANOCONTA, NOME, TIPO, NIVEL, ATIVO) VALUES (?, ?, 'R', 'A', 'S')"),
                  {p, QStringLiteral("RECEITA %1").arg(p)});
    a.executa(QStringLiteral("INSERT INTO TRB_PLANO (CODPLANO, NOME, CODPLANOCONTA) VALUES (?, 'BASICO', ?)"), {PlanoBasico, ContaBasico});
    a.executa(QStringLiteral("INSERT INTO TRB_PLANO (CODPLANO, NOME, CODPLANOCONTA) VALUES (?, 'COMPLETO', ?)"), {PlanoCompleto, ContaCompleto});
    a.executa(QStringLiteral("INSERT INTO CNT_MOEDA (CODMOEDA, NOME, SIMBOLO) VALUES (?, 'REAL', 'R$')"), {Moeda});
    a.executa(QStringLiteral("INSERT INTO CNT_CLASSIFICACAO (CODCLASSIFICACAO, NOME) VALUES (1, 'NORMAL')"));
    // Parameters are stored as text. Those holding codes are taken from the same constants as the
    // rows above, so the two cannot drift apart.
    const QList<std::pair<const char*, QString>> parametros = {
        {"CO_MOEDA_PADRAO", QString::number(Moeda)},          {"MT_TIPODOC_PADRAO", QString::number(Documento)},
        {"CO_INSTRUCAO1", QStringLiteral("NAO RECEBER APOS O VENCIMENTO")},
        {"MT_VLR_MIN_PREPAGO", QStringLiteral("150,00")},    {"MT_CC_PADRAO_MENSAL", QString::number(CentroMensal)},
        {"MT_CC_PADRAO_EXAME", QString::number(CentroExame)}, {"MT_PC_PADRAO_EXAME", QString::number(ContaExame)},
        {"CO_BANCO_PADRAO_SOC", QString::number(Banco)}};
    for (const auto& [chave, valor] : parametros) a.parametro(QString::fromLatin1(chave), valor);
}

int Medicina::cliente(const QString& nome, const Contrato& c)
{
    // The client row must exist first, as its id keys the contract.
    const int id = a.cliente(nome);
    a.executa(QStringLiteral("INSERT INTO TRB_CONTRATO (ID_CLIFOR, SITUACAO, CODPLANO, NUMEROCONTRATO, CODBANCO, DIAVENCIMENTO, TIPOVALOR) "
                             "VALUES (?, 'A', ?, ?, ?, ?, ?)"),
              {id, c.plano, QString::fromLatin1(c.numero), c.banco, c.dia, c.tipoValor});
    return id;
}

QString Medicina::arquivo(const QString& nome, const QStringList& linhas)
{
    const QString caminho = QDir(pasta.path()).filePath(nome);
    QFile f(caminho);
    // A failed open gives an empty path and no test failure here; it surfaces when the caller
    // tries to read the file.
    if (!f.open(QIODevice::WriteOnly)) return {};
    // Windows-1252 with CRLF after each line, the last one included. An existing file of the same
    // name is replaced, and the data is on disk when the caller gets the path because f closes on
    // leaving.
    f.write(Codificacao::paraWindows1252(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return caminho;
}
