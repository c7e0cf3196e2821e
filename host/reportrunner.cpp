#include "reportrunner.h"

#include "report.h"
#include "sumarioinventariorelatorio.h"
#include "u_korva.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// The sequential of a price table in use, as the form's validation finds it.
double sequencialTabela(const QString &numero)
{
    const QString tabela = QStringLiteral("KORVA_VEN.TABELA_PRECO");
    const QString chave = QStringLiteral("NUMERO_TABELA");
    const QString emUso = QStringLiteral("CANCELADO = 0");
    const QVariant descricao =
        BuscaCampo(tabela, QStringLiteral("DESCRICAO"), chave, emUso, numero);
    if (descricao.isNull() || descricao.toString().isEmpty())
        refuse(QStringLiteral("Tabela de Preço não cadastrada ou está cancelada!"));
    return BuscaCampo(tabela, QStringLiteral("SEQUENCIAL_TABELA_PRECO"), chave, emUso, numero)
        .toDouble();
}

} // namespace

int renderReport(SumarioInventarioRelatorio &relatorio, const ReportRequest &request)
{
    if (request.basis < 0 || request.basis > 4)
        refuse(QStringLiteral("the valuation basis is a number from 0 to 4"));
    double sequencial = 0;
    if (request.basis == 2) {
        if (request.priceTable.isEmpty())
            refuse(QStringLiteral("Informe a Tabela de Preço!"));
        sequencial = sequencialTabela(request.priceTable);
    }

    relatorio.caixasMarcadas = [boxes = request.boxes] { return boxes; };
    relatorio.abreRelatorio(request.inventory, request.basis, sequencial);
    report::Report *layout = relatorio.layout(request.basis);

    const QString partial = request.pdf + QStringLiteral(".partial");
    QFile::remove(partial);
    try {
        layout->exportPdf(partial);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    if (QFileInfo::exists(request.pdf) && !QFile::remove(request.pdf)) {
        QFile::remove(partial);
        refuse(QStringLiteral("cannot replace %1").arg(request.pdf));
    }
    if (!QFile::rename(partial, request.pdf)) {
        QFile::remove(partial);
        refuse(QStringLiteral("cannot write %1").arg(request.pdf));
    }
    return layout->pageCount();
}
