#pragma once

// The data of this program's drags handed to another program on an X
// display, whatever its size. Qt's drag source answers another program's
// request for a format with one X request; a format past the display's
// largest request (16 MB on common servers) breaks the connection, and the
// program ends. Its clipboard sends such data in steps, the incremental
// transfer every X program reads. The server sees the requests for the
// drag's data before Qt does and sends a format too large for one request
// in the same steps. Each reader gets the data of the drag it reads, found
// by the time it asks with, whatever other drops are alive or were left
// by a reader that failed.
//
// A move to another program takes the text out of its editor only once
// that program says it took the drop as a move: Qt's drag returns with
// the other program's last answer before that program has read anything,
// and its editors would take the text out even when the drop is refused
// or never read. The drag returns as a copy there, and the server takes
// the moved text out (an Undo step of its own) when the other program's
// word comes. It serves every drag of the program, Qt's own widgets'
// included. On other platforms it is not installed and costs nothing.

namespace zel {

// Installs the server on the running application, once; false where the
// display is not X11.
bool InstallDragSelectionServer();

}  // namespace zel
