#include "errors/tf_processarcontabilizacaoinconsistencia.h"

#include "app/dialogs.h"
#include "app/emptygridtext.h"
#include "app/guard.h"
#include "data/u_korva.h"
#include "db/query.h"
#include "forms/speedbutton.h"
#include "forms/toolbarpanel.h"
#include "report/band.h"
#include "report/dbmemo.h"
#include "report/displayformat.h"
#include "report/label.h"
#include "report/line.h"
#include "report/querypipeline.h"
#include "report/report.h"
#include "report/systemvariable.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QSvgRenderer>
#include <QTableView>
#include <QVBoxLayout>

// Stays outside the anonymous namespace because Q_INIT_RESOURCE declares a function of the global
// namespace and cannot be used inside another one.
static void initErrorsResources()
{
    Q_INIT_RESOURCE(errors);
}

// Set by the error dialog after construction. Both the dialog and the destructor clear it only if
// it still points at the form going away, so an older form cannot wipe the pointer to a newer one.
TF_ProcessarContabilizacaoInconsistencia *F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

// One grid column. Its position in colunas() is also its section number in the model and the view.
struct Coluna
{
    const char *name;
    QString caption;
    QString field;
    int width; // 0: the rest of the grid's width
};

// The order here is the order on screen. The column of width 0 has to stay last, because the view
// stretches its last section and no other.
const QList<Coluna> &colunas()
{
    static const QList<Coluna> list{
        {"cxGrid1DBTableView1CODIGO_EMPRESA", QStringLiteral("Empresa"),
         QStringLiteral("CODIGO_EMPRESA"), 76},
        {"cxGrid1DBTableView1DATA", QStringLiteral("Data"), QStringLiteral("DATA"), 74},
        {"cxGrid1DBTableView1CHAVE", QStringLiteral("Chave"), QStringLiteral("CHAVE"), 69},
        {"cxGrid1DBTableView1ESPECIE", QStringLiteral("Espécie"), QStringLiteral("ESPECIE"), 126},
        {"cxGrid1DBTableView1DOCUMENTO", QStringLiteral("Documento"), QStringLiteral("DOCUMENTO"),
         146},
        {"cxGrid1DBTableView1DESCRICAO", QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"),
         0},
    };
    return list;
}

// The grid's data source: the cached rows of the query, in the grid's columns.
class InconsistenciaModel : public QAbstractTableModel
{
public:
    // The query is borrowed, not owned: both it and the model are children of the form.
    InconsistenciaModel(db::Query *query, QObject *parent)
        : QAbstractTableModel(parent), m_query(query)
    {
        setObjectName(QStringLiteral("DS_Inconsistencia"));
    }

    // Rebuilds the column map after the query opens or closes. The reset makes the view drop its
    // old rows and ask for the new count, so it must enclose the change of the map.
    void refresh()
    {
        beginResetModel();
        m_columns.clear();
        if (m_query->isActive()) {
            for (const Coluna &c : colunas()) {
                const db::Field *f = m_query->findField(c.field);
                // A column the result lacks is kept as -1 instead of being skipped, so later
                // columns do not shift to the left; data() leaves its cells blank.
                m_columns.append(f ? f->index() : -1);
            }
        }
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A table has no child rows, hence 0 under a valid parent. A closed query also counts as
        // 0, so its records are not asked for.
        return parent.isValid() || !m_query->isActive() ? 0 : m_query->recordCount();
    }

    int columnCount(const QModelIndex &parent = {}) const override
    {
        // Does not depend on the query being open: the headers stay visible and the constructor
        // can set widths before the first open.
        return parent.isValid() ? 0 : int(colunas().size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // The limit is the map's size, not that of colunas(): the map is empty while the query is
        // closed, and every cell then yields nothing.
        if (role != Qt::DisplayRole || !index.isValid() || index.column() >= m_columns.size())
            return {};
        const int column = m_columns.at(index.column());
        if (column < 0)
            return {};
        // Reads by row and field index, so painting the grid asks for no current record to be
        // moved.
        return report::DisplayFormat::plainText(m_query->value(index.row(), column));
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= colunas().size())
            return {};
        if (role == Qt::DisplayRole)
            return colunas().at(section).caption;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }

private:
    db::Query *m_query;
    // For each grid column, the index of its field in the query, or -1 if the field is missing;
    // empty while the query is closed.
    QList<int> m_columns;
};

// Draws an SVG resource as a 16 by 16 icon. The pixmap starts with undefined content, so it is
// made transparent before the drawing goes on top.
QIcon glifo(const QString &resource)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    // The painter must let go of the pixmap before the icon takes it.
    painter.end();
    return QIcon(pixmap);
}

// Adds an element of type T to a band and gives it the common look: black text, with position and
// width but no height. Callers set what differs, such as the caption, the data field or the
// alignment.
template <typename T>
T *texto(report::Band *band, const QString &name, double left, double top, double width,
         double points, bool bold = false, bool italic = false)
{
    T *element = band->add<T>(name);
    element->setGeometry(left, top, width);
    element->setFont(points, bold, italic);
    element->setColor(Qt::black);
    return element;
}

// For fixed captions: the width passed on is 0 because auto size lets the text decide it.
report::Label *rotulo(report::Band *band, const QString &name, const QString &caption, double left,
                      double top, double points, bool italic = false)
{
    auto *label = texto<report::Label>(band, name, left, top, 0, points, false, italic);
    label->setCaption(caption);
    label->setAutoSize(true);
    return label;
}

// A horizontal rule from the band's left edge to 202.142, the same right edge the page number in
// the footer is aligned to.
void linha(report::Band *band, const QString &name, double top)
{
    auto *line = band->add<report::Line>(name);
    line->setGeometry(0, top, 202.142, 0.265);
    line->setPosition(report::Line::Position::Top);
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *owner)
    : TF_Single_Form5(owner, DerivedFormCreate()), ToolButton1(nullptr), B_Imprime(new SpeedButton),
      cxGrid1(new QWidget(this)), cxGrid1DBTableView1(new QTableView(cxGrid1)),
      cxGrid1DBTableView1Footer(new QLabel(cxGrid1)), DS_Inconsistencia(nullptr),
      Q_Inconsistencia(new db::Query(QStringLiteral("Data_Base"), this)),
      Relatorio(new report::Report(this)), Q_Relatorio(nullptr), pplbEmpresa(nullptr),
      pplbPeriodo(nullptr)
{
    initErrorsResources();
    m_pipeline =
        std::make_unique<report::QueryPipeline>(Q_Inconsistencia, QStringLiteral("Q_Relatorio"));
    Q_Relatorio = m_pipeline.get();
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(885, 560);

    ToolButton1 = Panel_ToolBar->addDivider(QStringLiteral("ToolButton1"));
    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    B_Imprime->setText(QStringLiteral("&Imprime"));
    B_Imprime->setToolTip(QStringLiteral("Imprimir o relatório"));
    B_Imprime->setIcon(glifo(QStringLiteral(":/errors/images/imprime.svg")));
    B_Imprime->setOnClick(this, &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick);
    Panel_ToolBar->addToToolBar(B_Imprime);

    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->setSql({
        QStringLiteral("select i.*,"),
        QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
        QStringLiteral("  from korva_fis.inconsistencia_contabilizacao i"),
        QStringLiteral("order by i.data,"),
        QStringLiteral("         i.especie"),
        QStringLiteral(" "),
    });

    auto *model = new InconsistenciaModel(Q_Inconsistencia, this);
    DS_Inconsistencia = model;
    const auto refresh = [this, model](db::Query *) {
        model->refresh();
        atualizaRodape();
    };
    connect(Q_Inconsistencia, &db::Query::afterOpen, this, refresh);
    connect(Q_Inconsistencia, &db::Query::afterClose, this, refresh);

    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setModel(DS_Inconsistencia);
    cxGrid1DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1DBTableView1->verticalHeader()->hide();
    // The description column takes whatever width the others leave.
    cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(true);
    app::EmptyGridText::attach(cxGrid1DBTableView1);
    for (int c = 0; c < colunas().size(); ++c) {
        if (colunas().at(c).width > 0)
            cxGrid1DBTableView1->setColumnWidth(c, colunas().at(c).width);
    }
    cxGrid1DBTableView1Footer->setObjectName(QStringLiteral("cxGrid1DBTableView1Footer"));
    cxGrid1DBTableView1Footer->setFixedWidth(colunas().at(0).width);
    cxGrid1DBTableView1Footer->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(0, 2, 0, 2);
    footer->addWidget(cxGrid1DBTableView1Footer);
    footer->addStretch();
    auto *grid = new QVBoxLayout(cxGrid1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(cxGrid1DBTableView1);
    grid->addLayout(footer);

    // The grid fills the client area below the toolbar strip.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, Panel_ToolBar->height(), 0, 0);
    layout->addWidget(cxGrid1);

    montaRelatorio();

    connect(Relatorio, &report::Report::beforePrint, this,
            [this] { RelatorioBeforePrint(Relatorio); });

    Q_Inconsistencia->open();
    atualizaRodape();
    FormCreate(this);
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    // The query closes as it goes, after the grid it would refresh.
    disconnect(Q_Inconsistencia, nullptr, this, nullptr);
    // The pipeline is a member and is destroyed before the report, which is a child object deleted
    // later by the base class. Detaching it here keeps the report from holding a dangling pointer.
    Relatorio->setPipeline(nullptr);
    if (F_ProcessarContabilizacaoInconsistencia == this)
        F_ProcessarContabilizacaoInconsistencia = nullptr;
}

QString TF_ProcessarContabilizacaoInconsistencia::totalText(int count)
{
    return report::DisplayFormat::formatNumber(count, QStringLiteral("Total:,0"));
}

// The footer counts the rows that have a company code, as a count over the
// column does.
void TF_ProcessarContabilizacaoInconsistencia::atualizaRodape()
{
    // Stays 0 when the query is closed or has no such column. Of five rows, one without a company
    // code, four are counted, though the grid lists all five.
    int count = 0;
    if (Q_Inconsistencia->isActive()) {
        const db::Field *empresa = Q_Inconsistencia->findField(QStringLiteral("CODIGO_EMPRESA"));
        for (int row = 0; empresa && row < Q_Inconsistencia->recordCount(); ++row) {
            if (!Q_Inconsistencia->value(row, empresa->index()).isNull())
                ++count;
        }
    }
    cxGrid1DBTableView1Footer->setText(totalText(count));
}

// The texts are taken once, when the form is built, and are not read again for each print.
void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject *sender)
{
    TF_Single_Form5::FormCreate(sender);

    const double empresa = EmpresaAtual().toDouble();
    sEmpresaContabil = NomeEmpresa(empresa);

    const QString shortDate = report::RegionalSettings::current().shortDateFormat();
    const QString primeira = report::DisplayFormat::formatDateTime(DataServidor(), shortDate);
    const QString segunda = report::DisplayFormat::formatDateTime(DataServidor(), shortDate);
    sPeriodoContabil = primeira + QStringLiteral(" a ") + segunda;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject *sender)
{
    Q_UNUSED(sender);
    Relatorio->setDeviceType(report::Report::DeviceType::Printer);
    QPrinter printer(QPrinter::HighResolution);
    // The report's paper size goes to the printer before the setup dialog opens, so the dialog
    // starts from the sheet the layout was made for.
    printer.setPageSize(QPageSize(Relatorio->paperSize(), QPageSize::Millimeter));
    printer.setPageOrientation(QPageLayout::Portrait);
    // Cancelling the dialog ends here, before the report is reset or anything is printed.
    if (!app::dialogs().printSetup(this, printer))
        return;
    Relatorio->reset();
    Relatorio->print(printer);
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(QObject *sender)
{
    Q_UNUSED(sender);
    pplbEmpresa->setCaption(sEmpresaContabil);
    pplbPeriodo->setCaption(sPeriodoContabil);
}

// Builds the report's bands in code. It adds new elements on each call, so it is meant to run once
// per form, from the constructor.
void TF_ProcessarContabilizacaoInconsistencia::montaRelatorio()
{
    Relatorio->setObjectName(QStringLiteral("Relatorio"));
    Relatorio->setDocumentName(QStringLiteral("Relação Inconsistências Contabilização"));
    // In millimetres, as B_ImprimeClick() passes this size to the printer in that unit.
    Relatorio->setPaperSize(QSizeF(210.079, 296.863));
    Relatorio->setOrientation(report::Report::Orientation::Portrait);
    Relatorio->setMargins(6.35, 6.35, 6.35, 19.05);
    Q_Relatorio->setUserName(QStringLiteral("Q_Relatorio"));
    Relatorio->setPipeline(Q_Relatorio);

    report::Band *header = Relatorio->pageHeader();
    header->setHeight(38.1);
    auto *title = texto<report::Label>(header, QStringLiteral("pplbTitulo"), 99.748, 11.377, 97.102,
                                       14, true);
    title->setCaption(QStringLiteral("Relação Inconsistências Contabilização"));
    title->setAlignment(Qt::AlignRight);
    linha(header, QStringLiteral("ppLineTitulo"), 18.256);
    rotulo(header, QStringLiteral("pplbEmpresaTitulo"), QStringLiteral("Empresa:"), 0.794, 20.638,
           9, true);
    pplbEmpresa = texto<report::Label>(header, QStringLiteral("pplbEmpresa"), 15.61, 20.638,
                                       113.242, 9, false, true);
    // A placeholder until RelatorioBeforePrint() fills in the company name.
    pplbEmpresa->setCaption(QStringLiteral("-"));
    rotulo(header, QStringLiteral("pplbPeriodoTitulo"), QStringLiteral("Período:"), 2.117, 25.4, 9,
           true);
    pplbPeriodo = texto<report::Label>(header, QStringLiteral("pplbPeriodo"), 15.61, 25.4, 67.733,
                                       9, false, true);
    pplbPeriodo->setCaption(QStringLiteral("-"));
    linha(header, QStringLiteral("ppLineColunasTopo"), 32.808);
    linha(header, QStringLiteral("ppLineColunasBase"), 37.306);
    const struct
    {
        const char *name;
        QString caption;
        double left;
    } captions[] = {
        {"pplbColEmpresa", QStringLiteral("Empresa"), 0.794},
        {"pplbColData", QStringLiteral("Data"), 13.229},
        {"pplbColChave", QStringLiteral("Chave"), 40.217},
        {"pplbColEspecie", QStringLiteral("Espécie"), 49.477},
        {"pplbColDocumento", QStringLiteral("Documento"), 86.519},
        {"pplbColDescricao", QStringLiteral("Descrição"), 107.95},
    };
    // The captions sit at 33.338, between the rules at 32.808 and 37.306. They are left aligned
    // even over right-aligned fields: "Chave" starts at 40.217 because its numbers end at 30.956 +
    // 17.463 = 48.419.
    for (const auto &c : captions)
        rotulo(header, QString::fromLatin1(c.name), c.caption, c.left, 33.338, 8);

    report::Band *detail = Relatorio->detail();
    detail->setHeight(3.704);
    const struct
    {
        const char *field;
        double left;
        double width;
        bool right;
    } fields[] = {
        {"CODIGO_EMPRESA", 0.529, 11.113, true}, {"DATA", 13.229, 16.933, false},
        {"CHAVE", 30.956, 17.463, true},         {"ESPECIE", 49.213, 35.983, false},
        {"DOCUMENTO", 86.519, 20.638, false},
    };
    for (const auto &f : fields) {
        // The field name also forms the element's name, for example ppDBDATA for DATA.
        const QString field = QString::fromLatin1(f.field);
        auto *text =
            texto<report::DBText>(detail, QStringLiteral("ppDB") + field, f.left, 0, f.width, 8);
        text->setDataField(field);
        if (f.right)
            text->setAlignment(Qt::AlignRight);
    }
    auto *descricao =
        texto<report::DBMemo>(detail, QStringLiteral("ppDBDESCRICAO_ERRO"), 107.95, 0, 85.461, 8);
    descricao->setDataField(QStringLiteral("DESCRICAO_ERRO"));
    // Lets a long description wrap within its 85.461 width and grow downwards, past the single
    // line the band's height of 3.704 allows for.
    descricao->setStretch(true);

    report::Band *footer = Relatorio->pageFooter();
    footer->setHeight(5.027);
    linha(footer, QStringLiteral("ppLineRodape"), 0);
    rotulo(footer, QStringLiteral("pplbRodape"),
           QStringLiteral("Korva - Sistemas Corporativos - RB"), 0, 1, 9);
    rotulo(footer, QStringLiteral("pplbEmissao"), QStringLiteral("Emissão:"), 138.377, 1, 9);
    auto *date = texto<report::SystemVariable>(footer, QStringLiteral("ppSystemVariableData"),
                                               153.723, 1, 0, 9);
    date->setKind(report::SystemVariable::Kind::Date);
    date->setAutoSize(true);
    rotulo(footer, QStringLiteral("pplbPagina"), QStringLiteral("Pag.:"), 178.859, 1, 9);
    // The width is worked out from the right edge of the rules: 202.142 - 194.998 = 7.144. With
    // right alignment the number ends flush with them, however many digits it has.
    auto *page = texto<report::SystemVariable>(footer, QStringLiteral("ppSystemVariablePagina"),
                                               194.998, 1, 202.142 - 194.998, 9);
    page->setKind(report::SystemVariable::Kind::PageNumber);
    page->setAlignment(Qt::AlignRight);
}
