#pragma once

#include <QLocale>
#include <QString>

#include "support/QtPrinters.h"


namespace sd::test {

// Puts the station under a regional number format for one scope.
class LocaleScope
{
public:
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }
    LocaleScope(const LocaleScope &) = delete;
    LocaleScope &operator=(const LocaleScope &) = delete;

private:
    QLocale m_previous;
};

inline QLocale decimalPoint()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

inline QLocale decimalComma()
{
    return QLocale(QLocale::German, QLocale::Germany);
}

} // namespace sd::test
