#pragma once

#include "Samples.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace sd {

// The sequence file an autosampler instrument reads for a batch: one line
// per filled position in position order (position, sample id, sample type,
// weight) under a header line; CSV with CR LF line ends and quotes where a
// value needs them, UTF-8 without a byte-order mark. One file per batch,
// named from the batch name.
namespace sequencefile {

inline constexpr int MaxNameLength = 200;

// What writing the file came to. `fileName` is the bare name (what the
// batch log is closed with), `path` the whole one; `why` says what stopped
// a refused file.
struct Result
{
    enum class Kind { Written, Kept, Refused };
    Kind kind = Kind::Refused;
    QString fileName;
    QString path;
    QString why;

    explicit operator bool() const { return kind != Kind::Refused; }
};

// The file name for a batch name: letters, digits, "-" and "_" as they
// are, every other character (path separators and dots included) as "%"
// and the two hex digits of each of its UTF-8 bytes, then ".csv". Distinct
// batch names give distinct names; no name can leave the folder. Empty for
// a blank batch name or one too long to name a file.
QString fileNameFor(const QString &batchName);

// The file's bytes for the positions of a batch; positions without a
// sample id are left out.
QByteArray contents(const QList<Samples> &positions);

// Writes the batch's file into `folder` whole and durably (DurableFile):
// when it returns Written the file is on the disk under its name; when it
// refuses, what stood there before is unchanged. A file already there for
// the same batch with the same lines is kept as it is (Kept); with other
// lines it is replaced, so a batch never has two files. A missing, full or
// unwritable folder, a link, folder or device under the file's name, a
// batch without a name or without samples is refused with the reason.
Result write(const QString &folder, const QString &batchName, const QList<Samples> &positions);

} // namespace sequencefile

} // namespace sd
