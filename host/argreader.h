#pragma once

#include "commands.h"

#include <QStringList>

// Walks a subcommand's arguments: options as "--name value" or "--name=value",
// flags as "--name", anything else positional.
class ArgReader
{
public:
    explicit ArgReader(const QStringList &arguments) : m_args(arguments) {}

    // True when "--help" or "-h" is among the arguments.
    static bool asksForHelp(const QStringList &arguments);

    bool atEnd() const { return m_index >= m_args.size(); }
    // The next argument; options come back without their inline value.
    QString next();
    bool isOption() const { return m_current.startsWith(QStringLiteral("--")); }
    // The value of the option just read, from "=value" or the next argument.
    QString value();

private:
    QStringList m_args;
    int m_index = 0;
    QString m_current;
    QString m_inlineValue;
    bool m_hasInline = false;
};
