// Compiled as a file of the window kit would be: it names an editor header, which
// must not be found from the kit's floor.
#include "Memo.h"

int ProbeEditorHeader() { return sizeof(TMemo) > 0 ? 1 : 0; }
