/*
** Arithmetic of the server's NUMBER type on SQLite.
**
** SQLite computes in binary floating point and in integers (10/4 is 2); the
** server computes in decimal. Each operand stands for the decimal of its
** shortest round-trip form (a stored 18.292 is 18.292), the operation is done
** exactly on those decimals, and the result is the double nearest to the exact
** decimal. So 18.292 + 18.095 + 17.753 + 17.758 + 18.187 + 18.240 gives the
** double nearest 108.325 rather than 108.32499999999999.
**
**   ORA_ADD(a, b), ORA_SUB(a, b), ORA_MUL(a, b), ORA_DIV(a, b)
**                       a + b, a - b, a * b, a / b; the translator writes the
**                       operators as these calls. A quotient that does not end
**                       is rounded to 36 significant digits.
**   ORA_SUM(x), ORA_AVG(x)   SUM and AVG; NULLs are left out, no rows give NULL
**   ROUND(x [, d])      half away from zero on the decimal ('ROUND(1.005, 2)' is 1.01)
**   MOD(a, b)           remainder with the sign of a; MOD(a, 0) is a
**
** NULL operands give NULL. Text is read as a number ("ORA-01722: invalid number"
** when it is none). Two integer operands give an integer where the exact result
** is one; everything else gives a floating-point value. A result that needs more
** than 38 digits fails with ORA-01426 rather than being rounded silently.
**
** Stored weights, prices and day numbers have few decimals. Such operands are
** taken as a 64-bit integer times a power of ten and added, subtracted,
** multiplied and summed in integers, the decimal's own arithmetic being the way
** for everything else; the result is the same value either way.
*/
#include "ext_p.h"

#include "numeric/decimal.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace server::ext {

namespace {

using numeric::Decimal;

void resultError(sqlite3_context *ctx, const std::string &message)
{
    sqlite3_result_error(ctx, message.data(), int(message.size()));
}

void overflow(sqlite3_context *ctx, const char *what)
{
    resultError(ctx,
                std::string("ORA-01426: numeric overflow: ") + what + " needs more than 38 digits");
}

// The operand's decimal; empty after reporting the error to `ctx`.
std::optional<Decimal> operand(sqlite3_context *ctx, sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return Decimal::fromInteger(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        if (std::optional<Decimal> d = Decimal::fromDouble(sqlite3_value_double(v)))
            return d;
        resultError(ctx, "ORA-01426: numeric overflow: not a finite number");
        return std::nullopt;
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
        if (std::optional<Decimal> d =
                Decimal::parse(std::string_view(text, std::size_t(sqlite3_value_bytes(v)))))
            return d;
        break;
    }
    default:
        break;
    }
    resultError(ctx, "ORA-01722: invalid number");
    return std::nullopt;
}

// A decimal with few digits, `units` times 10^-scale: the fast form of an
// operand or a result.
struct Scaled
{
    std::int64_t units = 0;
    int scale = 0;
};

constexpr int kMaxScale = 9;
constexpr std::int64_t kPowers[] = {1,      10,      100,      1000,      10000,
                                    100000, 1000000, 10000000, 100000000, 1000000000};
constexpr double kDoublePowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// Doubles below 2^48 lie far closer together than 10^-9, so at most one
// r / 10^k reads back as the value for each k, and the first k with one is the
// value's shortest form: the decimal Decimal::fromDouble gives it, which asks
// the same questions in the same order.
constexpr double kScaledLimit = 281474976710656.0; // 2^48

// The operand in fast form, or nothing where it has none (more than nine
// decimals, too large, text, NULL): then the decimal's arithmetic does it.
std::optional<Scaled> scaled(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return Scaled{sqlite3_value_int64(v), 0};
    case SQLITE_FLOAT: {
        const double value = sqlite3_value_double(v);
        if (!(std::fabs(value) < kScaledLimit))
            return std::nullopt;
        if (value == std::trunc(value))
            return Scaled{std::int64_t(value), 0};
        for (int k = 1; k <= kMaxScale; ++k) {
            const double r = std::nearbyint(value * kDoublePowers[k]);
            if (std::fabs(r) >= kScaledLimit)
                return std::nullopt;
            if (r / kDoublePowers[k] == value)
                return Scaled{std::int64_t(r), k};
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// `value` brought to `scale` (not below its own), or nothing on overflow.
std::optional<std::int64_t> atScale(const Scaled &value, int scale)
{
    std::int64_t units = 0;
    if (__builtin_mul_overflow(value.units, kPowers[scale - value.scale], &units))
        return std::nullopt;
    return units;
}

std::optional<Scaled> scaledSum(const Scaled &a, const Scaled &b, bool subtract)
{
    const int scale = std::max(a.scale, b.scale);
    const std::optional<std::int64_t> x = atScale(a, scale);
    const std::optional<std::int64_t> y = atScale(b, scale);
    std::int64_t units = 0;
    if (!x || !y ||
        (subtract ? __builtin_sub_overflow(*x, *y, &units)
                  : __builtin_add_overflow(*x, *y, &units)))
        return std::nullopt;
    return Scaled{units, scale};
}

std::optional<Scaled> scaledProduct(const Scaled &a, const Scaled &b)
{
    std::int64_t units = 0;
    if (a.scale + b.scale > kMaxScale || __builtin_mul_overflow(a.units, b.units, &units))
        return std::nullopt;
    return Scaled{units, a.scale + b.scale};
}

// The exact value as a decimal (19 digits at most: always one).
Decimal toDecimal(const Scaled &value)
{
    const std::string text = std::to_string(value.units) + "e-" + std::to_string(value.scale);
    return *Decimal::parse(text);
}

// Sets the result as resultDecimal() would for the same value; false where the
// double cannot be had in one correctly rounded division (the caller then
// goes the decimal's way).
bool resultScaled(sqlite3_context *ctx, const Scaled &value, bool asInteger)
{
    if (asInteger && value.scale == 0) {
        sqlite3_result_int64(ctx, value.units);
        return true;
    }
    constexpr std::int64_t kExactLimit = std::int64_t(1) << 53;
    if (value.units > kExactLimit || value.units < -kExactLimit)
        return false;
    sqlite3_result_double(ctx, double(value.units) / kDoublePowers[value.scale]);
    return true;
}

void resultDecimal(sqlite3_context *ctx, const Decimal &value, bool asInteger)
{
    if (asInteger && value.isInt64())
        sqlite3_result_int64(ctx, sqlite3_int64(value.toInt64()));
    else
        sqlite3_result_double(ctx, value.toDouble());
}

bool bothIntegers(sqlite3_value **argv)
{
    return sqlite3_value_type(argv[0]) == SQLITE_INTEGER &&
           sqlite3_value_type(argv[1]) == SQLITE_INTEGER;
}

enum class Op
{
    Add,
    Subtract,
    Multiply,
    Divide,
    Remainder
};

template <Op op> void binaryFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if constexpr (op == Op::Add || op == Op::Subtract || op == Op::Multiply) {
        const std::optional<Scaled> x = scaled(argv[0]);
        const std::optional<Scaled> y = x ? scaled(argv[1]) : std::nullopt;
        if (y) {
            const std::optional<Scaled> result =
                op == Op::Multiply ? scaledProduct(*x, *y) : scaledSum(*x, *y, op == Op::Subtract);
            if (result && resultScaled(ctx, *result, bothIntegers(argv)))
                return;
        }
    }
    const std::optional<Decimal> a = operand(ctx, argv[0]);
    if (!a)
        return;
    const std::optional<Decimal> b = operand(ctx, argv[1]);
    if (!b)
        return;
    std::optional<Decimal> result;
    const char *name = "";
    switch (op) {
    case Op::Add:
        result = *a + *b;
        name = "addition";
        break;
    case Op::Subtract:
        result = *a - *b;
        name = "subtraction";
        break;
    case Op::Multiply:
        result = *a * *b;
        name = "multiplication";
        break;
    case Op::Divide:
        if (b->isZero()) {
            resultError(ctx, "ORA-01476: divisor is equal to zero");
            return;
        }
        result = *a / *b;
        name = "division";
        break;
    case Op::Remainder:
        result = a->remainder(*b);
        name = "MOD";
        break;
    }
    if (!result) {
        overflow(ctx, name);
        return;
    }
    resultDecimal(ctx, *result, bothIntegers(argv));
}

void roundFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    const std::optional<Decimal> value = operand(ctx, argv[0]);
    if (!value)
        return;
    int places = 0;
    if (argc == 2) {
        const std::optional<Decimal> digits = operand(ctx, argv[1]);
        if (!digits)
            return;
        // The server takes the places as an integer, dropping any fraction.
        const std::optional<Decimal> whole = digits->truncated(0);
        if (!whole || !whole->isInt64() || whole->toInt64() < -1000 || whole->toInt64() > 1000) {
            resultError(ctx, "ORA-01428: argument is out of range (ROUND places)");
            return;
        }
        places = int(whole->toInt64());
    }
    const std::optional<Decimal> result = value->rounded(places);
    if (!result) {
        overflow(ctx, "ROUND");
        return;
    }
    resultDecimal(ctx, *result, sqlite3_value_type(argv[0]) == SQLITE_INTEGER);
}

// Aggregate state in the memory SQLite hands over, zeroed and aligned only to
// 8 bytes: the sum is copied in and out, as its 128-bit coefficient needs 16.
// The sum is kept in fast form (`fast`) until a value or the total has none,
// and as a decimal from then on.
struct Accumulator
{
    bool failed;
    bool allIntegers;
    bool decimal; // the sum is in `sum`, not in `fast`
    sqlite3_int64 count;
    Scaled fast;
    unsigned char sum[sizeof(Decimal)];

    Decimal total() const
    {
        if (count == 0)
            return Decimal();
        if (!decimal)
            return toDecimal(fast);
        Decimal value;
        std::memcpy(static_cast<void *>(&value), sum, sizeof value);
        return value;
    }
    void setTotal(const Decimal &value)
    {
        std::memcpy(sum, static_cast<const void *>(&value), sizeof value);
        decimal = true;
    }
};
static_assert(std::is_trivially_copyable_v<Decimal>);

void sumStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    auto *state =
        static_cast<Accumulator *>(sqlite3_aggregate_context(ctx, int(sizeof(Accumulator))));
    if (!state) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (state->failed)
        return;
    if (state->count == 0)
        state->allIntegers = true;
    if (!state->decimal) {
        if (const std::optional<Scaled> value = scaled(argv[0])) {
            if (const std::optional<Scaled> sum = scaledSum(state->fast, *value, false)) {
                state->fast = *sum;
                ++state->count;
                state->allIntegers =
                    state->allIntegers && sqlite3_value_type(argv[0]) == SQLITE_INTEGER;
                return;
            }
        }
    }
    const std::optional<Decimal> value = operand(ctx, argv[0]);
    if (!value) {
        state->failed = true;
        return;
    }
    const std::optional<Decimal> sum = state->total() + *value;
    if (!sum) {
        state->failed = true;
        overflow(ctx, "SUM");
        return;
    }
    state->setTotal(*sum);
    ++state->count;
    state->allIntegers = state->allIntegers && sqlite3_value_type(argv[0]) == SQLITE_INTEGER;
}

const Accumulator *finalState(sqlite3_context *ctx)
{
    return static_cast<const Accumulator *>(sqlite3_aggregate_context(ctx, 0));
}

void sumFinal(sqlite3_context *ctx)
{
    const Accumulator *state = finalState(ctx);
    if (!state || state->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (state->failed)
        return;
    if (!state->decimal && resultScaled(ctx, state->fast, state->allIntegers))
        return;
    resultDecimal(ctx, state->total(), state->allIntegers);
}

void avgFinal(sqlite3_context *ctx)
{
    const Accumulator *state = finalState(ctx);
    if (!state || state->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (state->failed)
        return;
    const std::optional<Decimal> average =
        state->total() / Decimal::fromInteger(std::int64_t(state->count));
    if (!average) {
        overflow(ctx, "AVG");
        return;
    }
    resultDecimal(ctx, *average, false);
}

const Function kFunctions[] = {
    {"ORA_ADD", 2, kPure, binaryFunc<Op::Add>},
    {"ORA_SUB", 2, kPure, binaryFunc<Op::Subtract>},
    {"ORA_MUL", 2, kPure, binaryFunc<Op::Multiply>},
    {"ORA_DIV", 2, kPure, binaryFunc<Op::Divide>},
    {"MOD", 2, kPure, binaryFunc<Op::Remainder>},
    {"ROUND", 1, kPure, roundFunc},
    {"ROUND", 2, kPure, roundFunc},
    {"ORA_SUM", 1, kPure, nullptr, sumStep, sumFinal},
    {"ORA_AVG", 1, kPure, nullptr, sumStep, avgFinal},
};

} // namespace

int registerNumber(sqlite3 *db, Session *, const char **failedName)
{
    return registerFunctions(db, kFunctions, nullptr, failedName);
}

} // namespace server::ext
