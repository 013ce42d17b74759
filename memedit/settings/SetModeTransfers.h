#pragma once
// The set-mode transfers: the read (identification, the three image blocks, the write-protect
// byte, the three DTMF frames) and the write (identification, the three image blocks read
// again for their pass-through bytes, the three blocks written, the three DTMF frames), and
// the DTMF frame's own read and write. Everything a read receives is checked before any box
// changes, and a write checks every box it takes a byte from before it sends anything.

namespace memedit {

class Form1;

enum class DtmfOnRead { Show, Leave };

void runSetModeRead(Form1 &f, DtmfOnRead dtmf);
void runSetModeWrite(Form1 &f);
void runDtmfRead(Form1 &f);
void runDtmfWrite(Form1 &f);
// True while a transfer of the main window holds the busy lock.
bool transferRunning(const Form1 &f);

} // namespace memedit
