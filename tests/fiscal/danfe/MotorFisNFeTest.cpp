// The engine and a printing component linked: the engine's print calls reach the printouts, which
// read the engine's documents, events and voiding.
#include "fiscal/nfe/danfe/DANFeRL.h"
#include "fiscal/nfe/danfe/MotorFisNFe.h"
#include "fiscal/nfe/lista/NotasFiscais.h"
#include "fiscal/nfe/ws/FisNFe.h"
#include "platform/core/Texto.h"
#include "platform/report/SaidaGravada.h"
#include "platform/windows/Caminhos.h"

#include "Amostras.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nfe;
using namespace nfe::danfe;

TEST(MotorFisNFe, ChamadasDoMotorImprimemOQueEleTem)
{
    QTemporaryDir pasta;
    Caminhos::definePastaPrograma(pasta.path());
    SaidaGravada saida;
    TFisNFe motor;
    EXPECT_ANY_THROW(motor.ImprimeEvento());   // "Componente DANFE não associado."

    amostras::preencheNFe(motor.NotasFiscais.Add().NFe, 3, 77);
    TFisNFeDANFeRL danfe;
    danfe.SetPathPDF(pasta.path() + QStringLiteral("/pdf/"));
    {
        MotorFisNFe ligacao(motor, danfe);
        EXPECT_EQ(motor.DANFE(), &ligacao);
        EXPECT_EQ(danfe.FisNFe(), &ligacao);

        const QString pdf = motor.NotasFiscais.ImprimeDanfePdf();
        EXPECT_TRUE(QFileInfo::exists(TFisDFeReport::CaminhoLocal(pdf))) << pdf.toStdString();

        // A correction letter in the engine's batch prints with its texts.
        TInfEventoCollectionItem& ev = motor.EventoNFe.Evento.New();
        ev.InfEvento.chNFe = SoNumeros(motor.NotasFiscais[0].NFe.infNFe.ID);
        ev.InfEvento.tpEvento = TTipoEvento::teCCe;
        ev.InfEvento.nSeqEvento = 1;
        ev.InfEvento.Id = QStringLiteral("ID110110") + ev.InfEvento.chNFe + QStringLiteral("01");
        ev.InfEvento.detEvento.xCorrecao = QStringLiteral("ONDE SE LE PESO 10 KG LEIA-SE 12 KG");
        ev.RetInfEvento.cStat = 135;
        ev.RetInfEvento.nProt = QStringLiteral("135260000012345");
        const std::vector<EventoImpresso>* eventos = ligacao.Eventos();
        ASSERT_EQ(eventos->size(), 1u);
        EXPECT_EQ(eventos->front().tpEvento, QStringLiteral("110110"));
        EXPECT_EQ(eventos->front().nProt, QStringLiteral("135260000012345"));
        motor.ImprimeEvento();   // to the preview or the printer, as the component is set
        std::vector<Relatorio::Documento> saidos = saida.previas;
        for (const auto& i : saida.impressoes) saidos.push_back(i.documento);
        ASSERT_FALSE(saidos.empty());
        bool achou = false;
        for (const auto& pagina : saidos.back().paginas)
            achou = achou || !pagina.contendo(QStringLiteral("ONDE SE LE PESO 10 KG")).empty();
        EXPECT_TRUE(achou);

        motor.InutNFe.nNFIni = 10;
        motor.InutNFe.nNFFin = 15;
        motor.InutNFe.RetInutNFe.cStat = 102;
        EXPECT_EQ(ligacao.Inutilizacao()->nNFFin, 15);
        EXPECT_EQ(ligacao.Inutilizacao()->cStat, 102);
    }
    // Unlinked again when the link goes.
    EXPECT_EQ(motor.DANFE(), nullptr);
    EXPECT_EQ(danfe.FisNFe(), nullptr);
    Caminhos::definePastaPrograma(QString());
}
