#pragma once

#include "db/fieldtype.h"

#include <QByteArray>
#include <QDateTime>
#include <QVariant>

namespace db::postgres {

// Values between the platform and PostgreSQL's text format. Numbers travel
// as NUMERIC, so that the server computes on the decimal the caller meant;
// date-times as TIMESTAMP text without a zone, read and written as the wall
// clock shows them, in whole seconds.
namespace value {

// Type OIDs of the server's built-in types (fixed by the server's catalogue).
enum Oid : unsigned
{
    Unknown = 0,
    Bool = 16,
    Char = 18,
    Name = 19,
    Int8 = 20,
    Int2 = 21,
    Int4 = 23,
    Text = 25,
    Oid_ = 26,
    Float4 = 700,
    Float8 = 701,
    UnknownLiteral = 705,
    Bpchar = 1042,
    Varchar = 1043,
    Date = 1082,
    Timestamp = 1114,
    TimestampTz = 1184,
    Numeric = 1700,
};

struct Encoded
{
    unsigned type = Unknown;
    QByteArray text;
    bool null = true;
};

// A bound value: NULL (also the empty string, as the server stores none),
// a number as NUMERIC text, a string as text of a type the server infers, a
// date-time as TIMESTAMP text. Throws std::invalid_argument for a value of no
// such kind or a number that is not finite.
Encoded encode(const QVariant &value);

// The platform's type of a result column of type `oid`.
FieldType fieldType(unsigned oid);

// A result value in the server's text format as a field of `type`. An empty
// string is NULL. Throws std::invalid_argument when the text is no value of
// that type.
QVariant decode(const QByteArray &text, FieldType type);

// `YYYY-MM-DD[ HH:MM:SS[.fraction]][offset][ BC]` as the server writes it
// with DateStyle ISO, to the nearest second; an offset is dropped (the wall
// clock as written). Invalid for anything else ("infinity" included).
QDateTime parseTimestamp(const QByteArray &text);
QByteArray formatTimestamp(const QDateTime &wallClock);

} // namespace value
} // namespace db::postgres
