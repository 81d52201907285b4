#pragma once

#include "station/StationContext.h"
#include "support/QtPrinters.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sd::test {

// A fresh embedded lab database with the demo data, in a temporary folder.
// The first one of a test program is created from scratch; later ones copy
// it, which is much faster than hashing the demo passwords again.
class LabDbFile
{
public:
    LabDbFile();
    QString path() const { return m_path; }
    QString connectionString() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// The first column of every row of a statement's result, as text.
QStringList firstColumn(Database &db, const QString &sql);

// A test with its own station context on a fresh embedded lab database.
// Every message box the station shows is recorded in `messages` and closed.
class LabDbTest : public ::testing::Test
{
protected:
    LabDbTest();

    // Runs a statement on the test's database through the station's own
    // access and returns the first column of every row, as text.
    QStringList column(const QString &sql);

    LabDbFile labDb;
    StationContext station;
    QStringList messages;
};

} // namespace sd::test
