#pragma once

#include "ProviderMessage.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace sd {

// The columns of a result, found by name case-insensitively (the first of
// equal names wins). Built once per result shape: a back end that runs the
// same statement again may hand the same index to every result.
class ColumnIndex
{
public:
    explicit ColumnIndex(QStringList names);

    const QStringList &names() const { return m_names; }
    // The column's position, or -1 when no column has that name.
    int indexOf(const QString &name) const;

private:
    QStringList m_names;
    QHash<QString, int> m_lowerCase; // lower-case name -> position
};

// The forward-only rows of one statement's result. A null column value is
// an invalid QVariant (QVariant::isValid() is false).
class Cursor
{
public:
    virtual ~Cursor() = default;

    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    // Moves to the next row; false when there is none (the first call moves
    // to the first row).
    virtual bool fetch() = 0;
    virtual QVariant value(int column) const = 0;
    // The result's columns as a shared index, or null when the reader is to
    // build its own from columnName().
    virtual std::shared_ptr<const ColumnIndex> columnIndex() const { return nullptr; }
    // Whether reading the rows, or the results the statement answered after
    // them, failed: the statement then failed, and the connection's errors()
    // hold the provider's messages. A server may raise an error after a
    // select or a row count, so the end of the rows is not the end of it.
    virtual bool failed() const { return false; }
    // Reads through whatever the statement still has to answer after the
    // rows read so far; false when an error was found there.
    virtual bool finish() { return !failed(); }
};

// How one statement ended: either it ran (possibly leaving provider
// messages), or the client raised a failure.
enum class ExecOutcome { Completed, Failed };

// A time-out of -1 leaves the client's default in place; 0 is no limit.
// connectSeconds bounds opening (the login), commandSeconds every statement,
// lock waits included.
struct Timeouts
{
    int connectSeconds = -1;
    int commandSeconds = -1;
};

// One database connection. Each back end (ODBC, the embedded lab database)
// implements it; Database chooses one per call through a factory.
class Connection
{
public:
    virtual ~Connection() = default;

    // Opens the connection; on failure errors() holds what the client said.
    virtual bool open(const QString &connectionString, const Timeouts &timeouts) = 0;
    // Runs one statement. On Completed, *rows receives the first result's
    // rows, or stays empty when the statement returned none.
    virtual ExecOutcome execute(const QString &sql, std::unique_ptr<Cursor> *rows) = 0;
    // Provider messages of the last open() or execute(), in provider order.
    virtual const ProviderMessages &errors() const = 0;
    // Why the last open() failed, in words the technician may be shown:
    // they never quote the connection string. Empty when the back end's
    // own messages could quote it.
    virtual QString openFailureReason() const { return {}; }
    // Called from another thread while open() or execute() runs on the
    // database thread: stops it as soon as the client allows (the call then
    // fails) and fails any open() or execute() that follows. A back end
    // whose client cannot be stopped lets the call run to its time-out.
    virtual void cancel() {}
};

using ConnectionFactory = std::function<std::unique_ptr<Connection>(const QString &connectionString)>;

} // namespace sd
