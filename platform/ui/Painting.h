#pragma once
// How the programs paint: set up once, right after the application object exists.
//
// Qt's raster painter hands a fill of more than about a hundred spans (a progress bar's
// outline is one) to the global thread pool, split over one thread per processor, and waits
// for them. For the small widgets the programs repaint while a transfer runs, waking eight
// threads costs more processor time than the fill itself, several times per exchange with
// the radio. One helper thread does the same work with a single hand-over.

namespace platform {

// Needs the application object.
void setUpPainting();

} // namespace platform
