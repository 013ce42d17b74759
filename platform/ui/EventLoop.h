#pragma once
// The event loop the program's windows run on.
//
// A transfer turns the event loop a few times per exchange with the radio (the frame's send
// event, the end of the sleep for the reply), so what each turn costs counts against the time the
// processor spends per exchange. Qt's loop for Unix polls the same descriptors as the GLib loop,
// without the locks and the walk over every source that GLib adds to each turn; nothing of the
// programs needs GLib's loop. A variable of the same name set in the environment is kept.
//
// Call before the application object is made: the loop is chosen then.

namespace platform {

void chooseEventLoop();

} // namespace platform
