#pragma once

#include <QString>

namespace bench {

// The growth rows: copies of the demo lab database grown to 10, 100 and
// 1000 times its history (sampledesk-labdb grow), and every station
// operation on each, interleaved round by round and printed as ratios to
// the demo's own size (1x): the rack query, the rack load (rack, GET and
// each sample's results), the queue list, the priority icons, the search by
// lab number, the board's refresh and a process's first connection (its
// start-up check). Then
// the real program's start, login and rack painted on the 1x and the 1000x
// file. The files are made in `folder`; with `keep` they are taken from
// there when present and left there when made, since a 1000x file takes a
// while to grow. False when a file could not be made or an operation
// answered differently on a grown file.
bool printGrowthFigures(const QString &folder, const QString &keep, int rounds);

// The longest stretch the window thread is busy (away from its event loop,
// where the screen paints and timers fire) during a login, a rack load and
// a rack save, on the demo file (1x), a copy grown 1000 times (kept in
// `keep` as above) and, when `serverConnection` is given, the lab database
// on a server: p50 and max over `rounds`, against 16 ms. False when an
// operation said something went wrong.
bool printWindowBusyFigures(const QString &folder, const QString &keep, const QString &serverConnection, int rounds);

} // namespace bench
