// The channel transfers of the memory page. Placeholders until the transfers are built: the
// buttons exist and respect the busy lock.

#include "memedit/core/Form1.h"

namespace memedit {

struct Form1::TransferWork {};

void Form1::TransferWorkDeleter::operator()(TransferWork *work) const {
  delete work;
}

void Form1::READ_Botton_Click() {
  if (TusinState != 0)
    return;
}

void Form1::WRITE_Botton_Click() {
  if (TusinState != 0)
    return;
}

void Form1::MEM_ONE_READ_Click() {
  if (TusinState != 0)
    return;
}

void Form1::MEM_ONE_WRITE_Click() {
  if (TusinState != 0)
    return;
}

void Form1::ClearUnusedRows() {}

void Form1::SendPassListFirst() {}

void Form1::SendPassListBlock(int) {}

} // namespace memedit
