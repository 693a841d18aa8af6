// The splitter stack of the BSP builder: Pop, which tells the user about an
// empty stack.
#include "geometry/BSP.h"
#include "platform/Services.h"

void BSPFacelist::Pop() {
    if (top == kBSPNone) {
        ShowError("Popped a NULL stack", "BSPFacelist::Pop()");
        return;
    }
    top = tree_.Below(top);
    --count;
}
