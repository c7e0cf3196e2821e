#pragma once

#include "db/dialect.h"

namespace db {

// The dialect of a target that reads the server's SQL itself: every piece as
// written, comments and white space included, so that a text leaves the
// translator unchanged apart from a trailing semicolon after a plain
// statement. Parameters stay `:name`; blocks go whole; SET ROLE goes as
// written (the password stays out of the translation cache).
class PassThroughDialect final : public Dialect
{
public:
    QString separator(const QString &gap) const override;
    QString nameSeparator(const QString &gap) const override;
    QString parting() const override;
    QString word(const QString &written) const override;
    QString stringLiteral(const QString &written) const override;
    QString parameter(const QString &written, int index) const override;
    QString synonym(const QString &written) const override;

    QString objectName(const QStringList &parts) const override;
    QString serverText(const QString &text) const override;
    QString objectReference(const QStringList &parts, const QString &written) const override;
    QString callWithoutArguments(const QString &routine) const override;
    QString implicitColumnAlias(const QString &serverName) const override;
    QString assignedColumn(const QString &qualified, const QString &column) const override;
    QString tableAlias(const QString &as, const QString &alias) const override;

    Wrapping arithmetic(Arithmetic operation, const QString &left, const QString &op,
                        const QString &right) const override;
    Wrapping concatenation(const QString &left, const QStringList &operands,
                           const QStringList &operators) const override;
    QString function(const QString &name, const QString &written) const override;
    QString pseudoColumn(const QString &name, const QString &written) const override;

    QString dummyTable(const QString &alias, const QString &written) const override;
    QString tableFunction(const QString &table, const QString &open, const QString &call,
                          const QString &close) const override;
    QString parenthesisedMember(const QString &open, const QString &query,
                                const QString &close) const override;
    QString defaultNullOrdering(bool descending) const override;
    QString deleteWithoutFrom() const override;
    QString procedureCall(const QString &keyword, const QString &routine,
                          const QString &arguments) const override;
    bool runsBlocks() const override;
    QString setRole(const QString &role, const QString &passwordParameter) const override;
};

} // namespace db
