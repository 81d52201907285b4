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
            qsizetype k = j + 1;
            for (; k < n; ++k) {
                if (connectionString.at(k) != u'}') {
                    value += connectionString.at(k);
                } else if (k + 1 < n && connectionString.at(k + 1) == u'}') {
                    value += u'}';
                    ++k;
                } else {
                    break;
                }
            }
            j = connectionString.indexOf(u';', k);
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

QString bracedValue(const QString &value)
{
    QString doubled = value;
    doubled.replace(u'}', QStringLiteral("}}"));
    return u'{' + doubled + u'}';
}

} // namespace sd
