/*
 * Turns a seed and a plant size into a fixed sequence of table rows and hands them one by one to a
 * sink, which does the writing. writeDemo settles the size of the large plant, runs the small
 * hand-made cases and then, if wanted, the generated plant, and closes with the sink's finish().
 * Both stages draw from one random generator, so the order of the draws is part of the result: an
 * extra draw changes the random figures after it. Ids of boxes, counts and entries come from
 * counters that also carry on from stage to stage. Rows that others refer to go out first.
 */
#include "demogenerator_p.h"

#include "db/daynumber.h"

#include <QByteArray>
#include <QDate>
#include <QTime>

#include <optional>
#include <stdexcept>

namespace server {

namespace {

// splitmix64: small, fast and the same on every platform.
class SplitMix64
{
public:
    explicit SplitMix64(quint64 seed) : m_state(seed) {}

    quint64 next()
    {
        // The state moves by a fixed odd step and the mixing works on a copy, so any seed will do,
        // zero included. The sums and products wrap around, which is well defined for unsigned
        // types only.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 <= result < n
    int below(int n) { return int(next() % quint64(n)); }

private:
    quint64 m_state;
};

// Dates travel as day numbers with the time of day as the fraction, so 18:00 adds 0.75. This is
// why times are shifted below by i / 1440.0 for minutes and i / 86400.0 for seconds.
double at(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return db::toDayNumber(QDate(y, m, d), QTime(h, mi, s));
}

using Null = std::nullopt_t;
constexpr Null null = std::nullopt;

// The rows of one table, handed to the sink value by value.
class Row
{
public:
    Row(DemoSink &sink, DemoTable table) : m_sink(sink), m_table(table) {}

    // Takes the values in the order of the table's columns in demosink.cpp. Keep to one random
    // draw per argument list: C++ leaves the order of evaluating arguments open, and the rows must
    // not depend on the compiler.
    template <typename... Args> void operator()(const Args &...args)
    {
        const DemoValue values[] = {value(args)...};
        m_sink.row(m_table, values);
    }

private:
    static DemoValue value(Null) { return {}; }
    // Without this overload an int would convert equally well to qint64 and to double, and the
    // call would be ambiguous.
    static DemoValue value(int v) { return qint64(v); }
    static DemoValue value(qint64 v) { return v; }
    static DemoValue value(double v) { return v; }
    static DemoValue value(const char *v) { return QByteArray(v); }
    static DemoValue value(const QByteArray &v) { return v; }
    template <typename T> static DemoValue value(const std::optional<T> &v)
    {
        // An empty optional gives the same empty value as null.
        return v ? value(*v) : DemoValue();
    }

    DemoSink &m_sink;
    DemoTable m_table;
};

// A product of the small plant. The table below must stay in order of seq without gaps, since
// product() finds an entry by its position.
struct Product
{
    int seq;
    const char *description;
    int nominalGrams; // typical box weight
    int spreadGrams;  // catch weight varies this much around it
};

// clang-format off
const Product kProducts[] = {
    {1, "PICANHA BOVINA RESFRIADA", 18000, 4000},
    {2, "ALCATRA BOVINA RESFRIADA", 24000, 5000},
    {3, "CONTRAFILÉ BOVINO RESFRIADO", 25000, 5000},
    {4, "MAMINHA BOVINA RESFRIADA", 16000, 3000},
    {5, "FRALDINHA BOVINA RESFRIADA", 15000, 3000},
    {6, "CUPIM BOVINO RESFRIADO", 20000, 4000},
    {7, "ACÉM BOVINO CONGELADO", 26000, 4000},
    {8, "MÚSCULO BOVINO CONGELADO", 25000, 4000},
    {9, "COSTELA BOVINA CONGELADA", 28000, 6000},
    {10, "PATINHO BOVINO RESFRIADO", 22000, 4000},
    {11, "LOMBO SUÍNO RESFRIADO", 20000, 3000},
    {12, "PERNIL SUÍNO CONGELADO", 24000, 4000},
    {13, "PALETA SUÍNA CONGELADA", 22000, 4000},
    {14, "COSTELINHA SUÍNA RESFRIADA", 18000, 3000},
    {15, "BARRIGA SUÍNA (PANCETA) RESFRIADA", 17000, 3000},
    {16, "TOUCINHO SUÍNO CONGELADO", 20000, 2000},
    {17, "PEITO DE FRANGO CONGELADO", 18000, 600},
    {18, "COXA E SOBRECOXA DE FRANGO CONGELADA", 18000, 600},
    {19, "ASA DE FRANGO CONGELADA", 15000, 500},
    {20, "FILÉ DE PEITO DE FRANGO CONGELADO", 12000, 400},
    {21, "CORAÇÃO DE FRANGO CONGELADO", 10000, 200},
    {22, "FRANGO INTEIRO CONGELADO", 19000, 1500},
    {23, "MIÚDOS DE FRANGO CONGELADOS", 10000, 300},
    {24, "DRUMETE DE FRANGO CONGELADO", 12000, 400},
};
// clang-format on

constexpr int kProductWithoutValues = 7;

const char *especie(int seq)
{
    if (seq <= 10)
        return "BOVINO";
    return seq <= 16 ? "SUINO" : "AVES";
}

// Serves one run: the generator and the id counters live here and start afresh with a new writer.
// The sink is held by reference and must outlive it.
class DemoWriter
{
public:
    DemoWriter(DemoSink &sink, quint64 seed)
        : m_rng(seed), m_empresa(sink, DemoTable::Empresa),
          m_almoxarifado(sink, DemoTable::Almoxarifado), m_produto(sink, DemoTable::Produto),
          m_tabela(sink, DemoTable::TabelaPreco), m_item(sink, DemoTable::TabelaPrecoItem),
          m_parametros(sink, DemoTable::Parametros), m_inventario(sink, DemoTable::Inventario),
          m_inventarioProduto(sink, DemoTable::InventarioProduto),
          m_lote(sink, DemoTable::LoteEntrada), m_contagem(sink, DemoTable::InventarioContagem),
          m_custo(sink, DemoTable::CustoProduto),
          m_custoMedio(sink, DemoTable::CustoMedioHistorico),
          m_entrada(sink, DemoTable::EntradaMaterial),
          m_pendencia(sink, DemoTable::DocumentoPendencia)
    {}

    void writeSmall()
    {
        companies();
        products();
        priceTables();
        values();
        inventory1();
        inventory2();
        inventory3();
        inventory4();
        postingInconsistencies();
    }

    // Needs writeSmall() first: the plant uses company 1, warehouse 4 and price table 11, which
    // are written there.
    void writePlant(const DemoPlant &plant);

private:
    // A box weight in kilograms, whole grams.
    double weight(int nominalGrams, int spreadGrams)
    {
        // The 1 added to the spread makes both ends reachable and keeps the argument of below()
        // above zero. For 18000 and 4000 this is 16000 plus 0 to 4000 grams, so 16 to 20 kg.
        const int grams = nominalGrams - spreadGrams / 2 + m_rng.below(spreadGrams + 1);
        return grams / 1000.0;
    }
    double weight(int seq) { return weight(product(seq).nominalGrams, product(seq).spreadGrams); }

    // A date-time in the `days` days from `from`, to the second.
    double within(double from, int days)
    {
        // Day and second are drawn in two statements to fix their order. The result stays below
        // from + days.
        const int day = m_rng.below(days);
        const int second = m_rng.below(86400);
        return from + day + second / 86400.0;
    }

    // Valid for 1 to 24; the products of writePlant have numbers above 10000 and pass their
    // weights directly.
    static const Product &product(int seq) { return kProducts[seq - 1]; }

    // A money value with two decimals between low and high.
    double money(double low, double high)
    {
        // Works in whole cents: money(10, 40) is 1000 plus 0 to 3000 cents, both ends included.
        const int cents = int(low * 100) + m_rng.below(int((high - low) * 100) + 1);
        return cents / 100.0;
    }

    // Writes a box and returns its id for count(). Without `left` the box is still in stock; a
    // caller that drops the id leaves the box uncounted. When kg is given no weight is drawn,
    // which shifts the random figures that follow.
    qint64 box(int seq, int almoxarifado, double labelled, std::optional<double> left = {},
               std::optional<QByteArray> label = {}, std::optional<double> kg = {})
    {
        const qint64 id = ++m_lastBox;
        m_lote(id, 7000000 + id, seq, almoxarifado, kg ? *kg : weight(seq), labelled, left, label);
        return id;
    }

    // The box must be written before its count. In count(ip, box(...)) this holds because
    // arguments are evaluated before the body runs.
    void count(qint64 inventarioProduto, qint64 lote, const char *leitura, double readAt)
    {
        m_contagem(++m_lastCount, inventarioProduto, lote, leitura, readAt, "CONTADOR");
    }

    qint64 inventoryProduct(int inventario, int position, int seq)
    {
        // Position 3 of inventory 1 gives 10003. Positions up to 9999 keep clear of the next
        // inventory; the large plant may go beyond that because 5 is the highest inventory number.
        const qint64 id = qint64(inventario) * 10000 + position;
        m_inventarioProduto(id, inventario, seq);
        return id;
    }

    // Boxes of an ordinary product: in stock before the cut-off and counted,
    // with a few older boxes that left stock long before.
    void ordinaryBoxes(qint64 ip, int seq, int almoxarifado, double from, double readAt,
                       int counted)
    {
        for (int i = 0; i < counted; ++i)
            count(ip, box(seq, almoxarifado, within(from, 10)), "M", readAt + i / 1440.0);
        // One uncounted box, labelled 20 days before `from` and gone 15 days later, so it is out
        // of stock by the time of the count.
        box(seq, almoxarifado, from - 20, from - 5);
    }

    void entry(int almoxarifado, int material, double when)
    {
        const qint64 id = ++m_lastEntry;
        // A whole number from 100 to 999, drawn in a statement of its own so that it comes before
        // the price.
        const double quantity = 100.0 + m_rng.below(900);
        const double unitValue = money(8, 35);
        // The company must match the owner of the warehouse set in companies(): 3 belongs to
        // company 2, the others to company 1.
        m_entrada(id, almoxarifado == 3 ? 2 : 1, almoxarifado, material, when, quantity, unitValue,
                  QByteArray::number(100 + id));
    }

    void companies()
    {
        m_empresa(1, "Frigorífico São Tomé Ltda", "São Tomé Carnes", "12.345.678/0001-90");
        m_empresa(2, "Indústria de Alimentos Serra Azul Ltda", "Serra Azul", "98.765.432/0001-10");
        m_almoxarifado(1, "Câmara Fria 01 - Resfriados", 1);
        m_almoxarifado(2, "Câmara 02 - Congelados", 1);
        m_almoxarifado(3, "Câmara Fria Filial", 2);
        m_almoxarifado(4, "Câmara de Estocagem Central", 1);
    }

    void products()
    {
        for (const Product &p : kProducts)
            m_produto(p.seq, 1000 + p.seq, 50000 + p.seq, p.description, "KG", especie(p.seq));
    }

    void priceTables()
    {
        m_tabela(11, 100, "TABELA ESTOQUE MATRIZ", 0, 1);
        m_tabela(12, 110, "TABELA ATACADO MATRIZ", 0, 1);
        m_tabela(13, 90, "TABELA ESTOQUE 2023", 1, 1);
        m_tabela(14, 200, "TABELA VAREJO FILIAL", 0, 2);
        m_parametros(1, 11);
    }

    // Records of the four value routines, each with one record after the
    // reference dates of inventories 1, 2 and 4 that must be passed over.
    void values()
    {
        for (const Product &p : kProducts) {
            if (p.seq == kProductWithoutValues)
                continue;
            // Warehouse 4 is left out because it holds just the products of writePlant, which get
            // their values there.
            for (int almoxarifado = 1; almoxarifado <= 3; ++almoxarifado) {
                m_custo(p.seq, almoxarifado, at(2024, 2, 1), money(10, 40));
                // For inventory 1, based on 10 March 18:00, this is the latest cost not after the
                // base date: the one above is older and the one below comes too late.
                m_custo(p.seq, almoxarifado, at(2024, 3, 10), money(10, 40));
                m_custo(p.seq, almoxarifado, at(2024, 3, 25), money(10, 40));
                entry(almoxarifado, 50000 + p.seq, at(2024, 3, 1, 9, 30));
                entry(almoxarifado, 50000 + p.seq, at(2024, 3, 30, 14));
            }
            for (int empresa = 1; empresa <= 2; ++empresa) {
                m_custoMedio(50000 + p.seq, empresa, at(2024, 2, 1), money(10, 40));
                m_custoMedio(50000 + p.seq, empresa, at(2024, 3, 1), money(10, 40));
                m_custoMedio(50000 + p.seq, empresa, at(2024, 3, 31), money(10, 40));
            }
            // The first period ends on 29 February. The next two have no end date, so a day in
            // April falls in both and the start date has to tell them apart.
            m_item(11, p.seq, at(2024, 1, 1), at(2024, 2, 29), money(15, 45), null);
            // Products 3, 6, 9 and so on carry an adjustment and the others none, so both cases
            // occur in the stock price table.
            m_item(11, p.seq, at(2024, 3, 1), null, money(15, 45),
                   p.seq % 3 == 0 ? std::optional<double>(5.0) : std::nullopt);
            m_item(11, p.seq, at(2024, 4, 1), null, money(15, 45), null);
            m_item(12, p.seq, at(2024, 1, 1), null, money(12, 40), -3.5);
            m_item(13, p.seq, at(2023, 1, 1), at(2023, 12, 31), money(10, 30), null);
            m_item(14, p.seq, at(2024, 2, 15), null, money(16, 50), null);
        }
    }

    void inventory1()
    {
        const double base = at(2024, 3, 10, 18);
        const double readAt = at(2024, 3, 11, 7);
        m_inventario(1, at(2024, 3, 11), at(2024, 3, 11, 6), at(2024, 3, 11, 17, 30), base, 2, 1,
                     "Inventário mensal março/2024 - Câmara 01", "SUPERVISOR");

        const qint64 picanha = inventoryProduct(1, 1, 1);
        ordinaryBoxes(picanha, 1, 1, at(2024, 2, 20), readAt, 6);
        // This box and the next lie one second apart on either side of the cut-off, while the six
        // above are labelled in February.
        count(picanha, box(1, 1, at(2024, 3, 10, 23, 59, 58)), "M", readAt);
        count(picanha, box(1, 1, at(2024, 3, 10, 23, 59, 59)), "M", readAt);

        const qint64 alcatra = inventoryProduct(1, 2, 2);
        ordinaryBoxes(alcatra, 2, 1, at(2024, 2, 20), readAt, 4);
        // These four boxes share one label date, so the departure time alone tells them apart. The
        // first departure equals the base date to the second, which shows whether a comparison is
        // strict.
        count(alcatra, box(2, 1, at(2024, 3, 5), at(2024, 3, 10, 18)), "A", readAt);
        count(alcatra, box(2, 1, at(2024, 3, 5), at(2024, 3, 10, 18, 0, 1)), "A", readAt);
        count(alcatra, box(2, 1, at(2024, 3, 5), at(2024, 3, 11, 8)), "A", readAt);
        count(alcatra, box(2, 1, at(2024, 3, 5)), "A", readAt);

        const qint64 contrafile = inventoryProduct(1, 3, 3);
        ordinaryBoxes(contrafile, 3, 1, at(2024, 2, 20), readAt, 5);
        // No count() here: the boxes are labelled 2 to 4 March at 10:00, before the base date, and
        // have no departure.
        for (int i = 0; i < 3; ++i)
            box(3, 1, at(2024, 3, 2 + i, 10));

        // The id is not kept because no count row refers to this product.
        inventoryProduct(1, 4, 4);
        for (int i = 0; i < 4; ++i)
            box(4, 1, at(2024, 3, 1 + i, 11));

        const qint64 fraldinha = inventoryProduct(1, 5, 5);
        for (int i = 0; i < 3; ++i) {
            const qint64 lote = box(5, 1, at(2024, 3, 3, 9 + i), {},
                                    QByteArray("FRALDINHA BOV. RESF. (ETIQUETA ANTIGA)"));
            count(fraldinha, lote, "M", readAt);
        }

        // The boxes are written to warehouse 2 although the inventory is of warehouse 1, so they
        // are read here without being stock here.
        const qint64 cupim = inventoryProduct(1, 6, 6);
        for (int i = 0; i < 3; ++i)
            count(cupim, box(6, 2, at(2024, 3, 4, 10 + i)), "M", readAt);

        const qint64 acem = inventoryProduct(1, 7, 7);
        ordinaryBoxes(acem, 7, 1, at(2024, 2, 25), readAt, 3);

        const qint64 musculo = inventoryProduct(1, 8, 8);
        ordinaryBoxes(musculo, 8, 1, at(2024, 2, 25), readAt, 3);
        // Apart from its reading code this box is like the counted ones: in stock and labelled
        // before the cut-off.
        count(musculo, box(8, 1, at(2024, 3, 6)), "X", readAt);

        const int ordinary[] = {10, 11, 14, 17};
        int position = 9;
        for (int seq : ordinary) {
            const qint64 ip = inventoryProduct(1, position++, seq);
            // The number of boxes, 3 to 10, is an argument and so is drawn before the figures
            // drawn inside ordinaryBoxes().
            ordinaryBoxes(ip, seq, 1, at(2024, 2, 18), readAt, 3 + m_rng.below(8));
        }
    }

    void inventory2()
    {
        const double readAt = at(2024, 3, 15, 8);
        m_inventario(2, at(2024, 3, 14), at(2024, 3, 14, 7), at(2024, 3, 15, 16, 30), null, 1, 2,
                     "Inventário congelados - Câmara 02", "SUPERVISOR");
        const int seqs[] = {12, 13, 17, 18, 19, 20};
        int position = 1;
        for (int seq : seqs) {
            const qint64 ip = inventoryProduct(2, position++, seq);
            ordinaryBoxes(ip, seq, 2, at(2024, 2, 22), readAt, 2 + m_rng.below(6));
            // Product 12 alone carries the edge cases of this inventory, two of them labelled one
            // second apart around midnight.
            if (seq == 12) {
                count(ip, box(12, 2, at(2024, 3, 14, 23, 59, 59)), "M", readAt);
                count(ip, box(12, 2, at(2024, 3, 15)), "M", readAt);
                // The box left an hour after it was read, but without a base date there is nothing
                // to compare its departure with.
                count(ip, box(12, 2, at(2024, 3, 1), at(2024, 3, 15, 9)), "A", readAt);
            }
        }
    }

    void inventory3()
    {
        m_inventario(3, at(2024, 4, 1), null, null, null, 0, 1, "Inventário programado - Câmara 01",
                     "SUPERVISOR");
        const int seqs[] = {1, 2, 11};
        int position = 1;
        for (int seq : seqs) {
            const qint64 ip = inventoryProduct(3, position++, seq);
            // An M and an A box per product, so both reading codes occur. The label of 20 March is
            // later than the base date of inventory 1, which covers the same warehouse and
            // products.
            count(ip, box(seq, 1, at(2024, 3, 20)), "M", at(2024, 4, 1, 8));
            count(ip, box(seq, 1, at(2024, 3, 20), at(2024, 3, 28)), "A", at(2024, 4, 1, 8));
        }
    }

    void inventory4()
    {
        const double readAt = at(2024, 3, 21, 8);
        m_inventario(4, at(2024, 3, 21), at(2024, 3, 21, 7), at(2024, 3, 21, 12), at(2024, 3, 20),
                     2, 3, "Inventário filial", "GERENTE");
        const int seqs[] = {11, 14, 17, 22};
        int position = 1;
        for (int seq : seqs) {
            const qint64 ip = inventoryProduct(4, position++, seq);
            ordinaryBoxes(ip, seq, 3, at(2024, 2, 28), readAt, 2 + m_rng.below(5));
            // In stock since 15 March, before the base date, and not counted.
            box(seq, 3, at(2024, 3, 15));
        }
    }

    void postingInconsistencies()
    {
        // The adjacent literals join into one text. Accented letters take two bytes in UTF-8, so
        // its size in bytes is larger than its length in characters.
        const QByteArray longText =
            "Conta contábil de débito não encontrada para a natureza de operação 5101 "
            "(venda de produção do estabelecimento) no centro de custo 310 - Desossa. "
            "Verifique o cadastro de parâmetros contábeis da natureza de operação, o "
            "plano de contas vigente na data do documento e o vínculo do centro de custo "
            "com a unidade de negócio antes de contabilizar novamente o documento.";
        m_pendencia(1, "000123", 1, at(2024, 3, 11), 5501, "NF-e SAÍDA",
                    "Histórico padrão 12 "
                    "sem conta de crédito.");
        m_pendencia(1, "000123", 2, at(2024, 3, 11), 5501, "NF-e SAÍDA", longText);
        // Rows 3 and 4 are dated a day before rows 1 and 2, so ordering by date and ordering by
        // number give different results.
        m_pendencia(1, "000123", 3, at(2024, 3, 10), 5502, "DEVOLUÇÃO",
                    "Centro de custo "
                    "obrigatório não informado.");
        m_pendencia(1, "000123", 4, at(2024, 3, 10), 5503, "ICMS",
                    "Conta de ICMS a recolher "
                    "não parametrizada.");
        m_pendencia(1, "000123", 5, at(2024, 3, 11), 5504, "ICMS",
                    "Período contábil de "
                    "março/2024 fechado.");
        m_pendencia(1, "000124", 1, at(2024, 3, 12), 5601, "NF-e ENTRADA",
                    "Fornecedor sem "
                    "conta contábil.");
        m_pendencia(2, "7001", 1, at(2024, 3, 21), 9101, "NF-e SAÍDA",
                    "Empresa sem plano de "
                    "contas vigente.");
        m_pendencia(2, "7001", 2, at(2024, 3, 21), 9101, "NF-e SAÍDA",
                    "Lote contábil não "
                    "informado.");
    }

    SplitMix64 m_rng;
    // The last id given out; the first is 1. The counters are not reset between inventories, which
    // keeps the ids unique over the whole run.
    qint64 m_lastBox = 0;
    qint64 m_lastCount = 0;
    qint64 m_lastEntry = 0;
    Row m_empresa, m_almoxarifado, m_produto, m_tabela, m_item, m_parametros, m_inventario,
        m_inventarioProduto, m_lote, m_contagem, m_custo, m_custoMedio, m_entrada, m_pendencia;
};

// Rows go to the sink as they are made and nothing is collected, so memory use here does not grow
// with the number of boxes.
void DemoWriter::writePlant(const DemoPlant &plant)
{
    const char *kinds[] = {"BOVINO", "SUINO", "AVES"};
    const char *cuts[] = {"CORTE BOVINO", "CORTE SUÍNO", "CORTE DE FRANGO"};
    const double base = at(2024, 5, 31);
    // 0.99998 of a day is about 23:59:58.3, between the seconds 58 and 59, the same cut-off as in
    // inventory 1.
    const double cutOff = base + 0.99998;
    const double readAt = at(2024, 6, 1, 7);
    m_inventario(5, at(2024, 6, 1), at(2024, 6, 1, 6), at(2024, 6, 1, 20), base, 2, 4,
                 "Inventário geral - Estocagem Central", "SUPERVISOR");
    const int digits = qMax(4, int(QByteArray::number(plant.products).size()));
    for (int k = 1; k <= plant.products; ++k) {
        const int seq = 10000 + k;
        // Picks species, cut and storage together: k = 1 is frozen pork, k = 2 frozen poultry, k =
        // 3 chilled beef.
        const int kind = k % 3;
        const QByteArray description = QByteArray(cuts[kind]) + " REF. " +
                                       QByteArray::number(k).rightJustified(digits, '0') +
                                       (kind == 0 ? " RESFRIADO" : " CONGELADO");
        m_produto(seq, 20000 + k, 60000 + k, description, "KG", kinds[kind]);
        m_custo(seq, 4, at(2024, 5, 1), money(10, 40));
        m_custoMedio(60000 + k, 1, at(2024, 5, 1), money(10, 40));
        m_item(11, seq, at(2024, 5, 1), null, money(15, 45), null);
        entry(4, 60000 + k, at(2024, 5, 20, 10));

        // 12 to 26 kg depending on k; the spread of 3000 below moves a box at most 1.5 kg from it.
        const int nominal = 12000 + 1000 * (k % 15);
        const qint64 ip = inventoryProduct(5, k, seq);
        // The differences add up to exactly plant.boxes. Ten boxes over three products give 3, 6 -
        // 3 = 3 and 10 - 6 = 4; with fewer boxes than products some get none.
        const qint64 counted =
            plant.boxes * k / plant.products - plant.boxes * (k - 1) / plant.products;
        for (qint64 i = 0; i < counted; ++i) {
            const int roll = m_rng.below(100);
            // Drawn before roll is looked at, so a box with roll 0 uses up these figures too and
            // then replaces the date. Moving the draw into a branch would change the boxes that
            // follow.
            double labelled = within(base - 31, 30);
            std::optional<double> left;
            const char *leitura = "M";
            if (roll == 0) {
                // 0.1 to 0.29 days after the cut-off, about 02:24 to 06:58 on 1 June, still before
                // the readings begin at 07:00.
                labelled = cutOff + 0.1 + m_rng.below(20) / 100.0;
            } else if (roll == 1) {
                leitura = "A";
                // Between 04:48 and about 11:46 on the base day, so later than the base date,
                // which is midnight. The label keeps its earlier date.
                left = base + 0.2 + m_rng.below(30) / 100.0;
            }
            // Written directly, since box() looks up its weights with product(), which does not
            // know these products.
            const qint64 id = ++m_lastBox;
            m_lote(id, 7000000 + id, seq, 4, weight(nominal, 3000), labelled, left,
                   std::optional<QByteArray>());
            // Readings are one second apart and start again at 07:00 for the next product.
            count(ip, id, leitura, readAt + i / 86400.0);
        }
        for (int i = 0; i < 2; ++i) {
            const qint64 id = ++m_lastBox;
            m_lote(id, 7000000 + id, seq, 4, weight(nominal, 3000), base - 3, null,
                   std::optional<QByteArray>());
        }
    }
}

} // namespace

DemoPlant demoPlant(const DemoOptions &opt)
{
    constexpr int kMaxProducts = 1000000;
    constexpr qint64 kMaxBoxes = 100000000;
    constexpr int kBoxesPerProduct = 100;
    if (opt.products < 0 || opt.products > kMaxProducts)
        throw std::invalid_argument("the plant takes 1 to 1,000,000 products");
    if (opt.boxesPerProduct < 0 || opt.boxes < 0 || opt.boxes > kMaxBoxes)
        throw std::invalid_argument("the plant takes 0 to 100,000,000 counted boxes");
    // Zero means not given, so the two conflict when both are above zero.
    if (opt.boxesPerProduct > 0 && opt.boxes > 0)
        throw std::invalid_argument("counted boxes go per product or in all, not both");

    DemoPlant plant;
    switch (opt.size) {
    case DemoSize::Small:
        break;
    case DemoSize::Large:
        plant.products = 5000;
        break;
    case DemoSize::Huge:
        plant.products = 50000;
        break;
    }
    // Replaces the figure of any size: Large with 20 products gives 20 products and, unless told
    // otherwise, 2,000 boxes.
    if (opt.products > 0)
        plant.products = opt.products;
    if (plant.products == 0) {
        if (opt.boxesPerProduct > 0 || opt.boxes > 0)
            throw std::invalid_argument("counted boxes need the plant's products");
        return plant;
    }
    // 64 bits, because a large per-product figure times up to 1,000,000 products does not fit an
    // int.
    const qint64 perProduct = opt.boxesPerProduct > 0 ? opt.boxesPerProduct : kBoxesPerProduct;
    plant.boxes = opt.boxes > 0 ? opt.boxes : perProduct * plant.products;
    // The per-product figure has not been held against the limit yet: 200 boxes for 1,000,000
    // products make 200,000,000 and throw here.
    if (plant.boxes > kMaxBoxes)
        throw std::invalid_argument("the plant takes 0 to 100,000,000 counted boxes");
    return plant;
}

void writeDemo(DemoSink &sink, const DemoOptions &opt)
{
    // Worked out first, so bad options throw before the sink gets a row.
    const DemoPlant plant = demoPlant(opt);
    DemoWriter writer(sink, opt.seed);
    // Running before the plant, this gives the same small rows for a seed whatever the size.
    writer.writeSmall();
    if (plant.products > 0)
        writer.writePlant(plant);
    // Reached after the last row; an exception on the way skips it.
    sink.finish();
}

} // namespace server
