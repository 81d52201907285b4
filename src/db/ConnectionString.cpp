#include "ConnectionString.h"

namespace sd {

QString connectionAttribute(const QString &connectionString, const QString &key)
{
    qsizetype i = 0;
    const qsizetype n = connectionString.size();
    while (i < n) {
        const qsizetype eq = connectionString.indexOf(u'=', i);
        if (eq < 0)
            break;
        const QString name = connectionString.mid(i, eq - i).trimmed();
        qsizetype j = eq + 1;
        while (j < n && connectionString.at(j) == u' ')
            ++j;
        QString value;
        if (j < n && connectionString.at(j) == u'{') {
            const qsizetype close = connectionString.indexOf(u'}', j + 1);
            const qsizetype end = close < 0 ? n : close;
            value = connectionString.mid(j + 1, end - j - 1);
            j = connectionString.indexOf(u';', end);
            j = j < 0 ? n : j;
        } else {
            const qsizetype semi = connectionString.indexOf(u';', j);
            const qsizetype end = semi < 0 ? n : semi;
            value = connectionString.mid(j, end - j).trimmed();
            j = end;
        }
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value.isNull() ? QStringLiteral("") : value;
        i = j + 1;
    }
    return {};
}

} // namespace sd
