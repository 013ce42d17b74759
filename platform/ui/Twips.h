#pragma once
// Window geometry of the programs is given in twips (1/1,440 inch).

namespace platform {

int twipsToPixelsX(int twips);
int twipsToPixelsY(int twips);
int pixelsToTwipsX(int pixels);
int pixelsToTwipsY(int pixels);

} // namespace platform
