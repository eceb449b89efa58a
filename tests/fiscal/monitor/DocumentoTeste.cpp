#include "tests/fiscal/monitor/DocumentoTeste.h"

#include "fiscal/monitor/ConfiguracaoMotor.h"
#include "fiscal/nfe/codes/TextoDataHora.h"
#include "fiscal/nfe/ws/FisNFe.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"
#include "tests/fiscal/servico_sefaz/ServicoSefaz.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>

using namespace nfe;

QString ComandoDocumento(const Documento& d)
{
    const QString dh = d.dhEmi.isEmpty() ? QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : d.dhEmi;
    QStringList l;
    l << (d.offline ? QStringLiteral("NFe.CriarNFe([Identificacao]") : QStringLiteral("NFe.CriarEnviarNFe([Identificacao]"));
    l << (d.modelo == 65 ? QStringLiteral("NaturezaOperacao=VENDA") : QStringLiteral("NaturezaOperacao=VENDA DE MERCADORIA"));
    l << QStringLiteral("cNF=%1").arg(d.cNF, 8, 10, QLatin1Char('0')) << QStringLiteral("Modelo=%1").arg(d.modelo)
      << QStringLiteral("Numero=%1").arg(d.numero, 6, 10, QLatin1Char('0')) << QStringLiteral("Serie=1")
      << QStringLiteral("dhSaiEnt=") + dh << QStringLiteral("dhEmi=") + dh << QStringLiteral("verProc=12.01.10")
      << (d.interestadual ? QStringLiteral("cUF=RJ") : QStringLiteral("cUF=SP"))
      << (d.interestadual ? QStringLiteral("CidadeCod=RIO DE JANEIRO") : QStringLiteral("CidadeCod=SAO PAULO"))
      << QStringLiteral("Tipo=1") << QStringLiteral("FormaPag=0") << QStringLiteral("Finalidade=1") << QStringLiteral("indFinal=1")
      << QStringLiteral("idDest=%1").arg(d.interestadual && d.modelo == 55 ? 2 : 1);
    if (d.modelo == 65)
        l << QStringLiteral("tpImp=4") << QStringLiteral("IndPres=1");
    else
        l << QStringLiteral("tpImp=1");
    if (d.offline)
        l << QStringLiteral("nFormaEmissao=3") << QStringLiteral("dhCont=") + dh << QStringLiteral("xJust=SISTEMA INDISPONIVEL");
    l << QStringLiteral("[Emitente]") << QStringLiteral("CNPJ=11222333000181") << QStringLiteral("IE=110042490114")
      << QStringLiteral("Razao=COMERCIAL BALCORA LTDA") << QStringLiteral("Fantasia=BALCORA") << QStringLiteral("Fone=1132567890")
      << QStringLiteral("CEP=01305100") << QStringLiteral("Logradouro=RUA AUGUSTA") << QStringLiteral("Numero=1500")
      << QStringLiteral("Complemento=LOJA 2") << QStringLiteral("Bairro=CONSOLACAO") << QStringLiteral("CidadeCod=3550308")
      << QStringLiteral("Cidade=SAO PAULO") << QStringLiteral("UF=SP") << QStringLiteral("PaisCod=1058") << QStringLiteral("Pais=BRASIL")
      << QStringLiteral("CRT=3");
    l << QStringLiteral("[Destinatario]");
    if (d.modelo == 65) {
        l << QStringLiteral("CNPJ=52998224725") << QStringLiteral("indIEDest=9") << QStringLiteral("NomeRazao=CONSUMIDOR FINAL")
          << QStringLiteral("Fone=") << QStringLiteral("CEP=01001000") << QStringLiteral("Logradouro=PRACA DA SE") << QStringLiteral("Numero=1")
          << QStringLiteral("Complemento=") << QStringLiteral("Bairro=SE") << QStringLiteral("CidadeCod=3550308")
          << QStringLiteral("Cidade=SAO PAULO") << QStringLiteral("UF=SP");
    } else if (d.interestadual) {
        l << QStringLiteral("CNPJ=11444777000161") << QStringLiteral("IE=81862383") << QStringLiteral("indIEDest=1")
          << QStringLiteral("NomeRazao=CLIENTE ATACADISTA SA") << QStringLiteral("Fone=2122223333") << QStringLiteral("CEP=20040002")
          << QStringLiteral("Logradouro=AVENIDA RIO BRANCO") << QStringLiteral("Numero=100") << QStringLiteral("Complemento=")
          << QStringLiteral("Bairro=CENTRO") << QStringLiteral("CidadeCod=3304557") << QStringLiteral("Cidade=RIO DE JANEIRO")
          << QStringLiteral("UF=RJ");
    } else {
        l << QStringLiteral("CNPJ=11444777000161") << QStringLiteral("IE=") << QStringLiteral("indIEDest=9")
          << QStringLiteral("NomeRazao=CLIENTE DE SAO PAULO LTDA") << QStringLiteral("Fone=1122223333") << QStringLiteral("CEP=01001000")
          << QStringLiteral("Logradouro=PRACA DA SE") << QStringLiteral("Numero=10") << QStringLiteral("Complemento=SALA 2")
          << QStringLiteral("Bairro=SE") << QStringLiteral("CidadeCod=3550308") << QStringLiteral("Cidade=SAO PAULO") << QStringLiteral("UF=SP");
    }
    l << QStringLiteral("IM=") << QStringLiteral("PaisCod=1058") << QStringLiteral("Pais=Brasil") << QStringLiteral("Email=COMPRAS@CLIENTE.COM.BR");
    double total = 0, baseIcms = 0, icms = 0;
    for (int i = 1; i <= d.itens; ++i) {
        const QString n = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        const double valor = 10.0 + i;
        total += 2 * valor;
        l << QStringLiteral("[Produto") + n + QLatin1Char(']') << QStringLiteral("CFOP=%1").arg(d.interestadual ? 6102 : 5102)
          << QStringLiteral("Codigo=%1").arg(1000 + i) << QStringLiteral("Descricao=PRODUTO DE TESTE %1").arg(i)
          << QStringLiteral("cEAN=SEM GTIN") << QStringLiteral("cEANTRIB=SEM GTIN") << QStringLiteral("NCM=22021000")
          << QStringLiteral("Unidade=UN") << QStringLiteral("Quantidade=2.0000") << QStringLiteral("ValorUnitario=%1").arg(valor, 0, 'f', 4)
          << QStringLiteral("ValorTotal=%1").arg(2 * valor, 0, 'f', 4) << QStringLiteral("uTrib=UN") << QStringLiteral("qTrib=2.0000")
          << QStringLiteral("vUnTrib=%1").arg(valor, 0, 'f', 4) << QStringLiteral("vSeg=0.0000") << QStringLiteral("vOutro=")
          << QStringLiteral("indTot=1") << QStringLiteral("CEST=") << QStringLiteral("vFrete=") << QStringLiteral("vDesc=");
        l << QStringLiteral("[ICMS") + n + QLatin1Char(']') << QStringLiteral("Orig=0") << QStringLiteral("CST=00");
        if (d.modelo == 55) {
            const double v = 2 * valor * 0.18;
            baseIcms += 2 * valor;
            icms += v;
            l << QStringLiteral("modBC=3") << QStringLiteral("vBC=%1").arg(2 * valor, 0, 'f', 4) << QStringLiteral("pICMS=18.0000")
              << QStringLiteral("vICMS=%1").arg(v, 0, 'f', 4);
        } else {
            l.removeLast();
            l << QStringLiteral("CST=40");
        }
        l << QStringLiteral("[PIS") + n + QLatin1Char(']') << QStringLiteral("CST=04");
        l << QStringLiteral("[COFINS") + n + QLatin1Char(']') << QStringLiteral("CST=04");
    }
    l << QStringLiteral("[Total]") << QStringLiteral("ValorProduto=%1").arg(total, 0, 'f', 4);
    if (d.modelo == 55)
        l << QStringLiteral("BaseICMSSubstituicao=0.0000") << QStringLiteral("vST=0.0000")
          << QStringLiteral("vBC=%1").arg(baseIcms, 0, 'f', 4) << QStringLiteral("vICMS=%1").arg(icms, 0, 'f', 4);
    l << QStringLiteral("vTotTrib=0") << QStringLiteral("ValorNota=%1").arg(total, 0, 'f', 4) << QStringLiteral("vFrete=0.0000")
      << QStringLiteral("vOutro=0.0000") << QStringLiteral("vDesc=0.0000") << QStringLiteral("vFCPUFDest=0.0000")
      << QStringLiteral("vICMSUFDest=0.0000") << QStringLiteral("vICMSUFRemet=0.0000");
    if (d.modelo == 65)
        l << QStringLiteral("[Transportador]") << QStringLiteral("modFrete=9");
    l << QStringLiteral("[Transportador]") << QStringLiteral("modFrete=9");
    l << QStringLiteral("[PAG001]") << QStringLiteral("tpag=01") << QStringLiteral("vPag=%1").arg(total, 0, 'f', 4)
      << QStringLiteral("CNPJ=") << QStringLiteral("tBand=") << QStringLiteral("cAut=");
    l << QStringLiteral("[DadosAdicionais]") << QStringLiteral("Complemento= VALOR APROXIMADO DOS TRIBUTOS R$ 1.0000 1.0000% - Fonte IBPT - ");
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void ConfiguraMotorTeste(const QString& pastaLocal, const ServicoSefaz& servico, const QString& raiz)
{
    const PkiTeste& pki = PkiTeste::instancia();
    TFisNFe motor;
    auto& c = motor.Configuracoes();
    c.Certificados().SetArquivoPFX(pki.pfxEmpresa);
    c.Certificados().SetSenha(QString::fromLatin1(PkiTeste::kSenha));
    c.WebServices().SetUF(QStringLiteral("SP"));
    c.WebServices().SetAmbiente(TTipoAmbiente::taHomologacao);
    c.WebServices().SetPastaCertificadosCA(pki.pastaCA);
    c.WebServices().SetTimeOut(5000);
    c.WebServices().SetTentativas(1);
    c.WebServices().TimeZoneConf.SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
    c.WebServices().TimeZoneConf.SetTimeZoneStr(QStringLiteral("-03:00"));
    const QString tabela = raiz + QStringLiteral("/servicos-teste.ini");
    QFile t(tabela);
    t.open(QIODevice::WriteOnly);
    t.write(servico.tabelaServicos().toUtf8());
    t.close();
    c.Arquivos().SetIniServicos(tabela);
    c.Arquivos().SetPathSchemas(QStringLiteral(BALCORA_SCHEMAS_MONITOR));
    c.Geral().SetIdCSC(QStringLiteral("1"));
    c.Geral().SetCSC(QLatin1String(ServicoSefaz::kCsc));
    QDir().mkpath(pastaLocal);
    IniTexto ini;
    monitor::GravaConfiguracaoMotor(c, ini);
    ini.grava(pastaLocal + QStringLiteral("/MonitorFiscalNFe.ini"));
}

