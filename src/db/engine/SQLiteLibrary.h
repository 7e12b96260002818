// SQLite as the program sets it up, once, before its first connection
// opens: every connection (a database file, the import's in-memory source
// table, the start-up's file check) calls configure() first.
//
// The program never asks SQLite how much memory it holds, so SQLite keeps
// no memory statistics: with them every allocation takes a lock shared by
// all connections, a cost paid on each row a long import writes. A setting
// SQLite refuses (the library already started by another user of it in the
// process) changes nothing: the library works as it did.
#pragma once

namespace sqlitelibrary {

void configure();

}  // namespace sqlitelibrary
