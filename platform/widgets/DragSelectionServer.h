#pragma once

// The data of this program's drags handed to another program on an X
// display, whatever its size. Qt's drag source answers another program's
// request for a format with one X request; a format past the display's
// largest request (16 MB on common servers) breaks the connection, and the
// program ends. Its clipboard sends such data in steps, the incremental
// transfer every X program reads. The server sees the requests for the
// drag's data before Qt does and sends a format too large for one request
// in the same steps; the rest it leaves to Qt. It serves every drag of the
// program, Qt's own widgets' included. On other platforms it is not
// installed and costs nothing.

namespace zel {

// Installs the server on the running application, once; false where the
// display is not X11.
bool InstallDragSelectionServer();

}  // namespace zel
