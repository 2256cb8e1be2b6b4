// How the program's run ends. 退出 and the main window's close leave the
// event loop; so do SIGTERM, SIGHUP and SIGINT, from whatever loop is
// running (a modal window's, a typed query's wait). Then the typed-query
// worker ends and the program's database closes last (on SQLite the close
// writes the -wal into the file and removes it). A display that goes away
// (Qt ends the process when its X connection breaks) has the worker ended
// and the database closed the same way before the process ends.
#pragma once

namespace app {

// Right after the application object is made: from then on the signals and
// a lost display end the program as above.
void WatchProgramEnds();

// Runs the application's event loop until the program ends, then closes its
// database; the status main() returns (128 plus the signal's number when a
// signal ended it).
int RunUntilEnded();

} // namespace app
