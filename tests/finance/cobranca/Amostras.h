#pragma once
// Sample slip-lot rows and golden-file helpers shared by the remittance and return tests.

#include "finance/cobranca/ArquivoRemessa.h"
#include "finance/cobranca/TituloLote.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <gtest/gtest.h>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace Amostras {

constexpr int64_t TipoDebitoAutomatico = 9;
constexpr int64_t TipoNotaCredito = 12;

inline Cobranca::TiposNaoEnviados naoEnviados()
{
    return {TipoDebitoAutomatico, TipoNotaCredito};
}

// Three titles to send (a person with accents and no our-number, a company with a long name
// and an our-number already stored, a person without one) and an automatic-debit row between
// them that every writer but UNICRED passes over.
inline std::vector<Cobranca::TituloLote> lote(const QString& nossoNumeroGuardado)
{
    using namespace Cobranca;
    std::vector<TituloLote> v(4);
    TituloLote& a = v[0];
    a.idConta = 501; a.idCliFor = 11; a.codigo = 3; a.codTipoDocumento = 1;
    a.duplicata = "000123-1"; a.dtEmissao = {2024, 6, 1}; a.dtVencimento = {2024, 6, 10};
    a.valor = Currency::deCentavos(15000);
    a.nome = "José da Conceição Araújo"; a.pessoa = "F"; a.cgcCpf = "12345678901";
    a.instrucao = {"Não receber após o vencimento", "Juros de mora após o vencimento", "", ""};
    a.instrucao60 = "Cobrança referente ao pedido 123";
    a.bairro = "Centro"; a.cidade = "São Paulo"; a.estado = "SP"; a.cep = "01001000";
    a.taxaMulta = Taxa::deTexto("2");
    a.endereco = {"Rua das Flores", 120, "Apto 3", "Centro", "São Paulo", "SP", "01001000", "1133334444", "jose@exemplo.com.br"};

    TituloLote& d = v[1];
    d = a;
    d.idConta = 502; d.codigo = 4; d.codTipoDocumento = TipoDebitoAutomatico; d.duplicata = "000130-1";
    d.debNomeCliente = ""; d.debAgencia = "1234"; d.debIdentificacao = "998877";

    TituloLote& b = v[2];
    b.idConta = 503; b.idCliFor = 12; b.codigo = 5; b.codTipoDocumento = 1;
    b.duplicata = "000124-1"; b.dtEmissao = {2025, 2, 1}; b.dtVencimento = {2025, 2, 22};
    b.valor = Currency::deCentavos(123456);
    b.nome = "Padaria Pão Quente Comércio de Alimentos Ltda"; b.nomeFantasia = "Pão Quente"; b.pessoa = "J";
    b.cgcCpf = "12345678000195";
    b.instrucao = {"Protestar após 5 dias", "", "", "Mensagem quatro"};
    b.bairro = "Vila Nova"; b.cidade = "Campinas"; b.estado = "SP"; b.cep = "13010100";
    b.nossoNumero = nossoNumeroGuardado;
    b.endereco = {"Avenida Brasil", 4500, "", "Vila Nova", "Campinas", "SP", "13010100", "1932325555", ""};

    TituloLote& c = v[3];
    c = a;
    c.idConta = 504; c.idCliFor = 13; c.codigo = 7; c.duplicata = "000125-2";
    c.dtEmissao = {2025, 3, 1}; c.dtVencimento = {2025, 3, 15}; c.valor = Currency::deCentavos(5050);
    c.nome = "Maria Souza"; c.cgcCpf = "98765432100"; c.cpfResp = "11122233344";
    c.endereco = {"Rua Um", std::nullopt, "", "", "Jundiaí", "SP", "13201", "", ""};
    c.debNomeCliente = "M SOUZA"; c.debAgencia = "0001"; c.debIdentificacao = "ABC123";
    return v;
}

inline QList<QByteArray> linhas(const QByteArray& arquivo)
{
    QList<QByteArray> l = arquivo.split('\n');
    EXPECT_TRUE(l.last().isEmpty()) << "o arquivo deve terminar em CR LF";
    l.removeLast();
    for (QByteArray& x : l) {
        EXPECT_TRUE(x.endsWith('\r')) << "linha sem CR LF";
        x.chop(1);
    }
    return l;
}

// Every line has the layout's width; CNAB 400 files number their records 1, 2, 3 ... at 395-400.
inline void confereFormato(const QByteArray& arquivo, int largura, bool sequencial400)
{
    const QList<QByteArray> l = linhas(arquivo);
    for (int i = 0; i < l.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(l[i].size(), largura);
        EXPECT_FALSE(l[i].contains('\r'));
        if (sequencial400) {
            EXPECT_EQ(l[i].mid(394, 6).toInt(), i + 1);
        }
    }
}

// Compares with a reviewed file under esperados/. A missing file fails; with the variable
// BALCORA_GRAVA_ESPERADOS set the current output is written there for review.
inline void confereComEsperado(const QByteArray& obtido, const QString& nome)
{
    const QString caminho = QStringLiteral(BALCORA_FONTES "/tests/finance/cobranca/esperados/") + nome;
    if (qEnvironmentVariableIsSet("BALCORA_GRAVA_ESPERADOS")) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(obtido);
    }
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "arquivo esperado ausente: " << caminho.toStdString();
    EXPECT_EQ(obtido, f.readAll()) << "difere de " << caminho.toStdString();
}

inline QByteArray campo(const QByteArray& linha, int de, int ate)
{
    return linha.mid(de - 1, ate - de + 1);
}

} // namespace Amostras
