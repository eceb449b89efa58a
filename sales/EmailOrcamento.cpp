/*
 * Draws the pages of a report into picture files and mails the first of them. The two steps meet
 * only on disk: ExportaPaginasRelatorio must already have written Pagina1.jpg, with modo 1, into
 * the folder that Envia reads from VE_EMAIL_CAMINHO. EmailCliente supplies the registered address,
 * without which Envia refuses to send.
 */
#include "sales/EmailOrcamento.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/report/Pintura.h"
#include "platform/security/EnvioEmail.h"
#include "platform/windows/Caminhos.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>

#include <cmath>
#include <stdexcept>

namespace EmailOrcamento {

QString PastaCertificadosCA;

void ExportaPaginasRelatorio(const Relatorio::Documento& documento, const QString& prefixo, int modo)
{
    if (modo != 0 && modo != 1) return;
    // Screen pixels, 96 to the inch.
    const double pixelsPorMm = 96.0 / 25.4;
    int n = 0;
    for (const Relatorio::Pagina& p : documento.paginas) {
        ++n;
        // The page size is in millimetres: an A4 page of 210 x 297 becomes 794 x 1123 pixels.
        QImage img(int(std::lround(p.tamanho.width() * pixelsPorMm)), int(std::lround(p.tamanho.height() * pixelsPorMm)), QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so the paper colour has to be painted before the
        // page.
        img.fill(Qt::white);
        {
            // The inner block destroys the painter, which ends the painting before the image is
            // saved.
            QPainter pintor(&img);
            Relatorio::pintaPagina(p, pintor, pixelsPorMm);
        }
        const QString arquivo =
            Caminhos::mapeia(prefixo + QStringLiteral("Pagina") + QString::number(n) + (modo == 0 ? QStringLiteral(".bmp") : QStringLiteral(".jpg")));
        // QImage::save does not create folders, so a missing one is made first.
        QDir().mkpath(QFileInfo(arquivo).absolutePath());
        if (!img.save(arquivo, modo == 0 ? "BMP" : "JPG"))
            throw std::runtime_error(QStringLiteral("Não foi possível gravar a página %1 em %2").arg(n).arg(arquivo).toStdString());
    }
}

QString EmailCliente(int idMovimento)
{
    // An unknown sale, a sale without a customer and an empty e-mail all lead to the same empty
    // string.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.EMAIL FROM ENS_MOVIMENTO M JOIN CLF_CLIFOR C ON C.ID_CLIFOR = M.ID_CLIFOR "
                                                "WHERE M.ID_MOVIMENTO = ?"),
                                 {idMovimento});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

RecusaVenda Envia(const QString& registrado, const QString& para)
{
    // Reading the parameters and loading the attachment are inside the try too, so their
    // exceptions also come back as a refusal and do not reach the caller.
    try {
        Email::Conta conta;
        conta.remetente = conta.nomeRemetente = conta.usuario = PegaParametro(QStringLiteral("VE_EMAIL_CONTA")).Texto().trimmed();
        conta.servidor = PegaParametro(QStringLiteral("VE_EMAIL_SMTP")).Texto().trimmed();
        // Not trimmed here, unlike the other texts, because blanks can be part of a password.
        conta.senha = PegaParametro(QStringLiteral("VE_EMAIL_SENHA")).Texto();
        conta.porta = PegaParametro(QStringLiteral("VE_EMAIL_PORTA")).Inteiro(25);
        conta.seguranca = Email::Conta::Seguranca::StartTls;
        conta.pastaCertificadosCA = PastaCertificadosCA;
        // The test is on the registered address although the message goes to `para`: an address
        // typed by hand is not enough by itself.
        if (registrado.isEmpty())
            return {QStringLiteral("Verifique se no cadastro do cliente o campo e-mail esta informado na guia DADOS ADICIONAIS")};
        Email::Mensagem m;
        m.para = para.trimmed();
        m.assunto = QStringLiteral("Orcamento");
        m.corpoHtml = QStringLiteral("<html>\r\n<head>\r\n\r\n  <meta http-equiv=\"content-type\" content=\"text/html; charset=ISO-8859-1\">\r\n"
                                     "</head>\r\n<body text=\"#000000\" bgcolor=\"#FFFFFF\">\r\n"
                                     "<h1>Orcamento - NAO E DOCUMENTO FISCAL.</h1><br>\r\n</body>\r\n</html>\r\n");
        m.corpo = QStringLiteral("Orçamento - este documento não é fiscal");
        QString pasta = PegaParametro(QStringLiteral("VE_EMAIL_CAMINHO")).Texto().trimmed();
        if (pasta.isEmpty()) pasta = QStringLiteral("temp");
        // The separator is added here, so the parameter is expected without a final backslash:
        // "temp" gives "temp\Pagina1.jpg", the file exported under the prefix "temp\".
        m.anexos << Email::AnexoDeArquivo(Caminhos::mapeia(pasta + QStringLiteral("\\Pagina1.jpg")));
        Email::Envia(conta, m);
    } catch (const std::exception& e) {
        return {.mensagem = QStringLiteral("Erro: ") + QString::fromUtf8(e.what()), .erro = true};
    }
    return {};
}

} // namespace EmailOrcamento
