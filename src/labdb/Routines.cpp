/*
 * Loads the program's built-in routines from SQL files in the Qt resources, parses each file's
 * header comment lines into a Routine, and binds call arguments to a routine's parameters. Binding
 * places positional and named arguments, falls back to each parameter's default and converts each
 * value to the declared type through convert(). Failures are reported as SQL Server-style messages
 * with state 42000. expandFunction() ties these steps together for table-valued functions: it
 * looks the routine up in builtIn(), binds the literals by position and substitutes the bound
 * values into the body.
 */
#include "Routines.h"

#include "db/SqlText.h"
#include "db/Values.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace sd::labdb {

namespace {

// The SQL state attached to every message this file reports.
const QString State = QStringLiteral("42000");

// Converts a bound value to a parameter's declared type: int and smallint give a qint64 within the
// type's range, float gives a double, and any other type gives text. A null value stays a null
// QVariant. Nullopt means a message was appended to errors.
std::optional<QVariant> convert(const QVariant &value, const QString &type, ProviderMessages &errors)
{
    if (isNull(value))
        return QVariant();
    const bool isText = value.typeId() == QMetaType::QString;
    if (type == QLatin1String("int") || type == QLatin1String("smallint")) {
        qint64 number = 0;
        bool ok = true;
        if (isText) {
            number = value.toString().trimmed().toLongLong(&ok);
        } else if (value.typeId() == QMetaType::Double) {
            const double d = value.toDouble();
            // A double beyond about ±9.2e18 would not fit a qint64, so it is rejected before
            // truncation; the narrower int and smallint range check follows.
            ok = std::isfinite(d) && std::abs(d) < 9.2e18;
            number = qint64(d); // T-SQL truncates a numeric towards zero
        } else {
            // Other types are converted without a success check, so a value QVariant cannot
            // convert becomes 0.
            number = value.toLongLong();
        }
        if (!ok) {
            errors.append({8114, QStringLiteral("Error converting data type varchar to %1.").arg(type), State});
            return std::nullopt;
        }
        // The lower bound is -limit - 1, as in two's complement: smallint takes -32768 to 32767,
        // so 40000 gives error 220 with value = 40000.
        const qint64 limit = type == QLatin1String("smallint") ? 32767 : 2147483647;
        if (number > limit || number < -limit - 1) {
            errors.append({220, QStringLiteral("Arithmetic overflow error for data type %1, value = %2.")
                                    .arg(type)
                                    .arg(number),
                           State});
            return std::nullopt;
        }
        return QVariant(number);
    }
    if (type == QLatin1String("float")) {
        bool ok = true;
        // Text that does not parse as a number fails; a non-text value is converted by QVariant
        // without a check.
        const double number = isText ? value.toString().trimmed().toDouble(&ok) : value.toDouble();
        if (!ok) {
            errors.append({8114, QStringLiteral("Error converting data type varchar to float."), State});
            return std::nullopt;
        }
        return QVariant(number);
    }
    // Any other declared type, text included, yields a string.
    return isText ? value : QVariant(value.toString());
}

} // namespace

const Routines &Routines::builtIn()
{
    // The lambda runs once, on first use, and its result is then shared by every caller for the
    // rest of the program.
    static const Routines routines = [] {
        Routines loaded;
        const QDir dir(QStringLiteral(":/labdb/routines"));
        // Files are read in name order; a later file whose key repeats an earlier one replaces it
        // in the hash.
        for (const QString &file : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(file));
            f.open(QIODevice::ReadOnly);
            QString error;
            std::optional<Routine> routine = parse(QString::fromUtf8(f.readAll()), &error);
            // A built-in routine file that does not parse ends the program.
            if (!routine)
                qFatal("embedded lab database: %s: %s", qPrintable(file), qPrintable(error));
            loaded.m_routines.insert(routine->key, *routine);
        }
        return loaded;
    }();
    return routines;
}

// The header is the run of lines from the top that start with --; the first other line, even a
// blank one, ends it, and every line from there on forms the body. Unknown directive words are
// ignored, and a repeated procedure or function line replaces the kind and the name.
std::optional<Routine> Routines::parse(const QString &text, QString *error)
{
    Routine routine;
    QStringList body;
    bool inHeader = true;
    for (const QString &line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (inHeader && trimmed.startsWith(QLatin1String("--"))) {
            const QString directive = trimmed.mid(2).trimmed();
            const qsizetype space = directive.indexOf(u' ');
            // The directive's first word selects what it declares: for "-- param @n int = 5" the
            // word is param and the rest is "@n int = 5".
            const QString word = directive.left(space < 0 ? directive.size() : space);
            const QString rest = space < 0 ? QString() : directive.mid(space + 1).trimmed();
            if (word == QLatin1String("procedure") || word == QLatin1String("function")) {
                routine.kind = word == QLatin1String("function") ? Routine::Kind::Function : Routine::Kind::Procedure;
                routine.key = objectKey(rest);
                // The display name is the part after the last dot, e.g. validate_password for
                // lab.dbo.validate_password.
                routine.displayName = rest.section(u'.', -1);
                if (routine.key.isEmpty()) {
                    *error = QStringLiteral("bad name %1").arg(rest);
                    return std::nullopt;
                }
            } else if (word == QLatin1String("param")) {
                Parameter parameter;
                const qsizetype eq = rest.indexOf(u'=');
                // The text before any '=' must be exactly a name and a type, e.g. "@source text";
                // simplified() collapses extra spaces so the split yields two words.
                const QStringList declaration = rest.left(eq < 0 ? rest.size() : eq).simplified().split(u' ');
                if (declaration.size() != 2 || !declaration[0].startsWith(u'@')) {
                    *error = QStringLiteral("bad parameter %1").arg(rest);
                    return std::nullopt;
                }
                parameter.name = declaration[0].mid(1);
                parameter.type = declaration[1].toLower();
                if (eq >= 0) {
                    qsizetype pos = eq + 1;
                    ProviderMessages errors;
                    // The default is parsed as a literal starting just after the '='. The messages
                    // from a failed parse are dropped, and only one error string is reported.
                    parameter.defaultValue = parseLiteral(rest, pos, errors);
                    if (!parameter.defaultValue) {
                        *error = QStringLiteral("bad default %1").arg(rest);
                        return std::nullopt;
                    }
                }
                routine.parameters.append(parameter);
            } else if (word == QLatin1String("readonly")) {
                routine.readOnly = true;
            } else if (word == QLatin1String("nowait")) {
                routine.noWait = true;
            }
            continue;
        }
        inHeader = false;
        body.append(line);
    }
    // A file without a procedure or function line has no key and is rejected.
    if (routine.key.isEmpty()) {
        *error = QStringLiteral("no procedure or function line");
        return std::nullopt;
    }
    routine.body = body.join(u'\n').trimmed();
    // A function's body is inlined as a sub-query, where a closing
    // semicolon would end the outer statement.
    while (routine.kind == Routine::Kind::Function && routine.body.endsWith(u';'))
        routine.body = routine.body.chopped(1).trimmed();
    return routine;
}

const Routine *Routines::find(const QString &key) const
{
    const auto it = m_routines.constFind(key);
    // The pointer refers into m_routines and stays valid only while this object is unchanged.
    return it == m_routines.cend() ? nullptr : &*it;
}

QList<const Routine *> Routines::all() const
{
    QList<const Routine *> list;
    // The order follows the hash's iteration, not the order of the files.
    for (const Routine &routine : m_routines)
        list.append(&routine);
    return list;
}

std::optional<QString> Routines::expandFunction(const QString &key, const QList<Literal> &args,
                                               ProviderMessages &errors)
{
    // Only built-in functions expand; a procedure with the same key gives nullopt and adds no
    // message.
    const Routine *routine = builtIn().find(key);
    if (!routine || routine->kind != Routine::Kind::Function)
        return std::nullopt;
    QList<Argument> arguments;
    for (const Literal &literal : args)
        arguments.append({QString(), literal});
    const std::optional<BoundValues> values = bind(*routine, arguments, errors);
    if (!values)
        return std::nullopt;
    return substituteParameters(routine->body, *values);
}

std::optional<BoundValues> Routines::bind(const Routine &routine, const QList<Argument> &arguments,
                                          ProviderMessages &errors)
{
    const qsizetype count = routine.parameters.size();
    // One slot for each declared parameter, filled as the arguments are placed.
    QList<std::optional<Literal>> given(count);
    qsizetype position = 0;
    for (const Argument &argument : arguments) {
        qsizetype index = -1;
        if (argument.name.isEmpty()) {
            // The next slot is counted only over positional arguments, so a named argument does
            // not move it.
            index = position++;
            if (index >= count) {
                errors.append({8144,
                               QStringLiteral("Procedure or function %1 has too many arguments specified.")
                                   .arg(routine.displayName),
                               State});
                return std::nullopt;
            }
        } else {
            for (qsizetype i = 0; i < count; ++i)
                if (routine.parameters[i].name.compare(argument.name, Qt::CaseInsensitive) == 0)
                    index = i;
            if (index < 0) {
                errors.append({8145,
                               QStringLiteral("@%1 is not a parameter for procedure %2.")
                                   .arg(argument.name, routine.displayName),
                               State});
                return std::nullopt;
            }
            // A name that reaches a slot already filled, whether by name or by an earlier
            // positional argument, gives error 8143.
            if (given[index]) {
                errors.append({8143,
                               QStringLiteral("Parameter '@%1' was supplied multiple times.")
                                   .arg(routine.parameters[index].name),
                               State});
                return std::nullopt;
            }
        }
        given[index] = argument.literal;
    }

    BoundValues values;
    for (qsizetype i = 0; i < count; ++i) {
        const Parameter &parameter = routine.parameters[i];
        std::optional<Literal> literal = given[i];
        // An argument given as DEFAULT counts as missing, so the declared default applies; without
        // a default, error 201 follows.
        if (!literal || literal->isDefault)
            literal = parameter.defaultValue;
        if (!literal) {
            errors.append({201,
                           QStringLiteral("Procedure or function '%1' expects parameter '@%2', which was not "
                                          "supplied.")
                               .arg(routine.displayName, parameter.name),
                           State});
            return std::nullopt;
        }
        // Values are converted in declaration order, and the first failure stops the binding.
        const std::optional<QVariant> value = convert(literal->value, parameter.type, errors);
        if (!value)
            return std::nullopt;
        // Values keep the declaration order and the declared names, whatever order the arguments
        // came in.
        values.append({parameter.name, *value});
    }
    return values;
}

} // namespace sd::labdb
